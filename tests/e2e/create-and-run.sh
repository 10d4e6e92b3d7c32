#!/usr/bin/env bash
# A folder written by "create" runs as it is: its page reaches the bridge and logs through it.
# create-and-run.sh LAUNCHER
set -euo pipefail
launcher=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$launcher" create "$dir/app" --id org.tavolin.e2e.created --name "Created App"
log=$("$launcher" run "$dir/app" --headless --timeout 20 2>&1)
grep -q "^LOG: Created App is ready$" <<<"$log" || { echo "$log"; exit 1; }
# A start is quiet: lines that only report a default need --verbose.
if grep -Eq '^(The preference key|\[TVLTimer\]|Using WKWebView)' <<<"$log"; then echo "$log"; exit 1; fi
