#!/usr/bin/env bash
# A --dev-url run started before its dev server waits for it, and then runs the server's page.
# dev-url-wait.sh LAUNCHER APP_DIR DEV_SERVER
set -euo pipefail
launcher=$1 app=$2 devserver=$3
site=$(mktemp -d) log=$(mktemp)
server=
trap '[ -z "$server" ] || kill "$server"; rm -rf "$site" "$log"' EXIT
cat >"$site/index.html" <<'PAGE'
<!doctype html><meta charset="utf-8"><title>Dev server</title>
<script>console.log('SELF-TEST: PASS the dev server page ran');</script>
PAGE
port=$("$devserver" --unused-port)
url="http://127.0.0.1:$port/"
"$launcher" run "$app" --dev-url "$url" --headless --self-test --timeout 40 >"$log" 2>&1 &
run=$!
for _ in $(seq 100); do grep -q "^INFO: tavolin: waiting for $url" "$log" && break; sleep 0.1; done
"$devserver" "$port" "$site/index.html" &
server=$!
status=0
wait "$run" || status=$?
grep -q "^INFO: tavolin: waiting for $url (the dev server does not answer yet)$" "$log" || status=1
[ "$(grep -c "waiting for" "$log")" -eq 1 ] || status=1
[ "$status" -eq 0 ] || cat "$log"
exit "$status"
