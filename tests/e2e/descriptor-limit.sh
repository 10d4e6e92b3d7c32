#!/usr/bin/env bash
# Runs the launcher's self-test of an application folder with the process's descriptor limit
# set to N; the launcher must end by itself with the page's verdict, not by a signal.
# descriptor-limit.sh N LAUNCHER APP_DIR
set -uo pipefail
limit=$1 launcher=$2 app=$3
output=$(bash -c 'ulimit -n "$0" && exec "$@"' "$limit" "$launcher" run "$app" --headless --self-test --timeout 280 2>&1)
status=$?
echo "$output" | grep -E '^(LOG: )?(check |SELF-TEST|tavolin: )' 
if [ $status -ne 0 ]; then
  echo "$output" | tail -20
  echo "with the descriptor limit at $limit the run ended with $status" >&2
  exit 1
fi
