#!/usr/bin/env bash
# Runs a command and checks its exit status and lines of what it printed; a pattern that starts
# with "!" names lines that must not be printed, one that starts with "=" one that every line
# must match.
# expect-run.sh STATUS LINE_REGEX... -- COMMAND...
set -uo pipefail
status=$1
shift
lines=()
while [ "$1" != "--" ]; do lines+=("$1"); shift; done
shift
output=$("$@" 2>&1)
actual=$?
missing=()
for line in "${lines[@]}"; do
  if [[ $line == !* ]]; then
    grep -Eq -- "${line:1}" <<<"$output" && missing+=("$line")
  elif [[ $line == =* ]]; then
    grep -Evq -- "${line:1}" <<<"$output" && missing+=("$line")
  else
    grep -Eq -- "$line" <<<"$output" || missing+=("$line")
  fi
done
if [ "$actual" -ne "$status" ] || [ ${#missing[@]} -gt 0 ]; then
  echo "$output"
  echo "expected exit $status, got $actual; lines missing or unwanted: ${missing[*]}" >&2
  exit 1
fi
