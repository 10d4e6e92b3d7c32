#!/usr/bin/env bash
# Runs a command and checks its exit status and a line of what it printed.
# expect-run.sh STATUS LINE_REGEX COMMAND...
set -uo pipefail
status=$1 line=$2
shift 2
output=$("$@" 2>&1)
actual=$?
if [ "$actual" -ne "$status" ] || ! grep -Eq -- "$line" <<<"$output"; then
  echo "$output"
  echo "expected exit $status and a line matching: $line; got exit $actual" >&2
  exit 1
fi
