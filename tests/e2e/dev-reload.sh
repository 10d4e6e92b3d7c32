#!/usr/bin/env bash
# A --dev run reloads its page when a file under www/ changes: a new file written in place, or a
# page saved as editors save it, through a hidden temporary file renamed over it. The reloaded
# page takes over the database the first one opened.
# dev-reload.sh LAUNCHER APP_DIR write|rename
set -euo pipefail
launcher=$1 app=$2 how=$3
log=$(mktemp)
style=$(cat "$app/www/style.css")
trap 'rm -f "$log" "$app/www/touched.css"; printf "%s\n" "$style" >"$app/www/style.css"' EXIT
"$launcher" run "$app" --dev --headless --self-test --timeout 40 >"$log" 2>&1 &
run=$!
for _ in $(seq 150); do grep -q "^LOG: dev page loaded$" "$log" && break; sleep 0.2; done
grep -q "^LOG: dev page loaded$" "$log" || { cat "$log"; echo "the first load did not report" >&2; exit 1; }
case $how in
  write) changed=touched.css; echo "body { color: teal; }" >"$app/www/touched.css" ;;
  rename) changed=style.css; echo "body { color: navy; }" | gio save "$app/www/style.css" ;;
esac
status=0
wait "$run" || status=$?
grep -q "^INFO: tavolin: $changed changed; reloading the page$" "$log" || status=1
# The reloaded page opening its database again is no error.
if grep -q "database already open" "$log"; then status=1; fi
[ "$status" -eq 0 ] || cat "$log"
exit "$status"
