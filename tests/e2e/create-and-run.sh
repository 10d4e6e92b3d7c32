#!/usr/bin/env bash
# A folder written by "create" runs as it is: its page reaches the bridge and logs through it,
# and the page module's declarations sit beside it.
# An identifier that is no application id is refused with one line, and nothing is written.
# create-and-run.sh LAUNCHER
set -euo pipefail
launcher=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$launcher" create "$dir/app" --id org.tavolin.e2e.created --name "Created App"
# The page module comes with its declarations, for editors and TypeScript.
grep -q "^declare namespace Tavolin" "$dir/app/www/tavolin.d.ts" \
  || { echo "create wrote no declarations of the page module"; exit 1; }
log=$("$launcher" run "$dir/app" --headless --timeout 20 2>&1)
grep -q "^LOG: Created App is ready$" <<<"$log" || { echo "$log"; exit 1; }
# A start is quiet: lines that only report a default need --verbose.
if grep -Eq '(The preference key|\[TVLTimer\]|Using the WebKitGTK web view)' <<<"$log"; then echo "$log"; exit 1; fi

if refused=$("$launcher" create "$dir/bad" --id "not an id!" --name Bad 2>&1); then
  echo "create accepted an identifier that is no application id"; exit 1
fi
[ "$(wc -l <<<"$refused")" -eq 1 ] && grep -q '^tavolin: "not an id!" is not a valid application id' <<<"$refused" \
  || { echo "unexpected refusal: $refused"; exit 1; }
[ ! -e "$dir/bad" ] || { echo "create wrote a folder for a refused identifier"; exit 1; }
