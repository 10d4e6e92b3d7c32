#!/usr/bin/env bash
# The launcher ends while its page keeps the web process busy: by its --timeout, by SIGTERM or
# by SIGINT. Each run must end with the status it documents and leave no web process behind.
# busy-exit.sh LAUNCHER APP_DIR
set -uo pipefail
launcher=$1 app=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# The web processes below PID, which run in a sandbox of their own beneath it.
webProcesses() {
  local pid=$1 child
  for child in $(pgrep -P "$pid"); do
    [[ $(cat /proc/"$child"/comm 2>/dev/null) == WebKitWebProces* ]] && echo "$child"
    webProcesses "$child"
  done
}

# run HOW EXPECTED_STATUS [SIGNAL]
run() {
  local how=$1 expected=$2 signal=${3:-}
  local seconds=6
  [ -n "$signal" ] && seconds=60
  "$launcher" run "$app" --headless --timeout $seconds >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q 'busy from now on' "$out" && break; sleep 0.1; done
  sleep 1
  local web
  web=$(webProcesses $pid)
  [ -n "$signal" ] && kill -"$signal" $pid
  wait $pid
  local status=$?
  sleep 1
  local left=""
  for each in $web; do [ -e /proc/"$each" ] && left+="$each "; done
  if [ -z "$web" ] || [ $status -ne "$expected" ] || [ -n "$left" ]; then
    echo "$how: exit $status (expected $expected), web processes ${web:-none found}, left running: ${left:-none}"
    cat "$out"
    kill -9 $left 2>/dev/null
    failures=$((failures + 1))
  else
    echo "$how: exit $status, web process gone"
  fi
}

run timeout 0
run SIGTERM 143 TERM
run SIGINT 130 INT
exit $failures
