#!/usr/bin/env bash
# Runs the launcher with AddressSanitizer's leak check preloaded, on a page that leaves panels
# open so that the run quits over them, and fails when memory that the host's own code
# allocated was never freed. The system libraries keep caches to the end (fontconfig's, for
# one): a leak counts as the host's when the first frame past the sanitizer and the standard
# library is the host's code.
# leak-at-quit.sh LIBASAN LAUNCHER APP_DIR
set -uo pipefail
asan=$1 launcher=$2 app=$3
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The web processes inherit the check and write reports of their own; the launcher's counts.
LD_PRELOAD=$asan ASAN_OPTIONS=detect_leaks=1:exitcode=0:log_path=$logs/leaks \
  "$launcher" run "$app" --headless --self-test --timeout 60 &
launcher_pid=$!
wait $launcher_pid
status=$?
[ $status -eq 0 ] || { echo "the run ended with $status, not 0"; exit 1; }
report=$logs/leaks.$launcher_pid
[ -f "$report" ] || { echo "the leak check wrote no report"; exit 1; }

sites=$(awk '
  /leak of/ { leak = 1; placed = 0; next }
  leak && !placed && /^ *#[0-9]+ / {
    if ($0 ~ /libasan|asan_|operator new| in (void )?std::| in __gnu_cxx::/) next
    placed = 1
    if ($0 ~ / in tvl::/) print
  }
  /^$/ { leak = 0 }' "$report")
if [ -n "$sites" ]; then
  echo "the host's own memory was left at quit, allocated at:"
  echo "$sites"
  exit 1
fi
echo "nothing of the host's own was left at quit"
