#!/usr/bin/env bash
# The page's console lines, uncaught errors, unhandled rejections and failed loads reach the
# terminal with their level, unless the LogPageConsole preference turns them off. Neither they
# nor the Console service's lines carry a control character to the terminal, and a long text is
# cut.
# console-lines.sh LAUNCHER APP_DIR
set -euo pipefail
launcher=$1 app=$2
page='app://localhost/index.html:[0-9]+:[0-9]+'
expected=(
  '^LOG: plain \{"a":1\} \[1,2\]  \[31mred$'
  '^WARN: careful$'
  "^ERROR: Error: logged error \($page\)$"
  "^ERROR: Unhandled rejection: Error: nobody caught \($page\)$"
  "^ERROR: Uncaught TypeError: null is not an object .*\($page\)$"
  '^ERROR: Failed to load app://localhost/missing.png: status 404$'
  '^WARN \[2J:  \]0;TITLE  \]52;c;aGk=  forged$'
  '^LOG: y{3995}…$'
)
out=$("$launcher" run "$app" --headless --self-test --timeout 30 2>&1) || { echo "$out"; exit 1; }
for line in "${expected[@]}"; do
  grep -Eq -- "$line" <<<"$out" || { echo "$out"; echo "missing: $line" >&2; exit 1; }
done
if grep -q "Error: handled" <<<"$out"; then echo "$out"; echo "a handled rejection was reported" >&2; exit 1; fi
if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]\\|\xc2[\x80-\x9f]' <<<"$out"; then
  echo "$out" | cat -v; echo "a control character reached the terminal" >&2; exit 1
fi
if awk 'length($0) > 4100 { found = 1 } END { exit !found }' <<<"$out"; then
  echo "a line longer than the cap reached the terminal" >&2; exit 1
fi

quiet=$(mktemp -d)
trap 'rm -rf "$quiet"' EXIT
cp -r "$app" "$quiet/app"
sed -i 's|<content src="index.html" />|&<preference name="LogPageConsole" value="false" />|' "$quiet/app/config.xml"
out=$("$launcher" run "$quiet/app" --headless --self-test --timeout 30 2>&1) || { echo "$out"; exit 1; }
if grep -Eq '^(LOG: plain|WARN: careful|ERROR: (Error|Uncaught|Unhandled|Failed to load))' <<<"$out"; then echo "$out"; echo "console lines despite LogPageConsole false" >&2; exit 1; fi
