#!/usr/bin/env bash
# A --dev run reloads its page when a file under www/ changes.
# dev-reload.sh LAUNCHER APP_DIR
set -euo pipefail
launcher=$1 app=$2
log=$(mktemp)
trap 'rm -f "$log" "$app/www/touched.css"' EXIT
"$launcher" run "$app" --dev --headless --self-test --timeout 40 >"$log" 2>&1 &
run=$!
for _ in $(seq 150); do grep -q "^LOG: dev page loaded$" "$log" && break; sleep 0.2; done
grep -q "^LOG: dev page loaded$" "$log" || { cat "$log"; echo "the first load did not report" >&2; exit 1; }
echo "body { color: teal; }" >"$app/www/touched.css"
status=0
wait "$run" || status=$?
grep -q "^tavolin: touched.css changed; reloading the page$" "$log" || status=1
[ "$status" -eq 0 ] || cat "$log"
exit "$status"
