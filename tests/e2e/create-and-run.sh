#!/usr/bin/env bash
# A folder written by "create" runs as it is: its page reaches the bridge and logs through it,
# and the page module's declarations sit beside it; create names the next step.
# An identifier that is no application id is a usage error of one line, and nothing is written.
# create-and-run.sh LAUNCHER
set -euo pipefail
launcher=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
made=$("$launcher" create "$dir/app" --id org.tavolin.e2e.created --name "Created App" 2>&1) || { echo "$made"; exit 1; }
grep -q "^next: tavolin run $dir/app --dev" <<<"$made" || { echo "create named no next step: $made"; exit 1; }
# The host and the page module it writes carry one version.
module=$(grep -o "version: '[^']*'" "$dir/app/www/tavolin.js")
[ "$("$launcher" --version)" = "tavolin ${module:10:-1}" ] \
  || { echo "the launcher says $("$launcher" --version), its page module $module"; exit 1; }
# The page module comes with its declarations, for editors and TypeScript.
grep -q "^declare namespace Tavolin" "$dir/app/www/tavolin.d.ts" \
  || { echo "create wrote no declarations of the page module"; exit 1; }
log=$("$launcher" run "$dir/app" --headless --timeout 20 2>&1)
grep -q "^LOG: Created App is ready$" <<<"$log" || { echo "$log"; exit 1; }
# A start is quiet: lines that only report a default need --verbose.
if grep -Eq '(The preference key|\[TVLTimer\]|Using the WebKitGTK web view)' <<<"$log"; then echo "$log"; exit 1; fi

status=0
refused=$("$launcher" create "$dir/bad" --id "not an id!" --name Bad 2>&1) || status=$?
[ "$status" -eq 64 ] || { echo "create of an identifier that is no application id: exit $status, not 64"; exit 1; }
[ "$(wc -l <<<"$refused")" -eq 1 ] && grep -q '^ERROR: tavolin: "not an id!" is not a valid application id' <<<"$refused" \
  || { echo "unexpected refusal: $refused"; exit 1; }
[ ! -e "$dir/bad" ] || { echo "create wrote a folder for a refused identifier"; exit 1; }
