#!/usr/bin/env bash
# The launcher ends while its page keeps the web process busy: by its --timeout, by SIGTERM or
# by SIGINT. Each run must end with the status it documents and leave no web process behind.
# busy-exit.sh LAUNCHER APP_DIR
set -uo pipefail
launcher=$1 app=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# Web processes inherit the run's environment: the marker tells this run's from others'.
export TAVOLIN_BUSY_EXIT_RUN="run-$$-$RANDOM"
webProcesses() {
  local each
  for each in /proc/[0-9]*; do
    [[ $(cat "$each"/comm 2>/dev/null) == WebKitWebProces* ]] || continue
    tr '\0' '\n' <"$each"/environ 2>/dev/null | grep -qx "TAVOLIN_BUSY_EXIT_RUN=$TAVOLIN_BUSY_EXIT_RUN" &&
      echo "${each#/proc/}"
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
  web=$(webProcesses)
  [ -n "$signal" ] && kill -"$signal" $pid
  wait $pid
  local status=$?
  sleep 1
  local left
  left=$(webProcesses | tr '\n' ' ')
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
