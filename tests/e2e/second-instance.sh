#!/usr/bin/env bash
# A second run of an application hands its URL to the first, whose page receives it; a handed
# text that is no URL reaches the page not at all (the page's verdict is on the first it gets).
# second-instance.sh LAUNCHER APP_DIR
set -euo pipefail
# Both runs must meet on one session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi
launcher=$1 app=$2
"$launcher" run "$app" --headless --self-test --timeout 60 &
first=$!
# The first instance owns the application's name on the bus once its page runs.
sleep 4
"$launcher" run "$app" --open "not a url"
"$launcher" run "$app" --open "e2e-handover://opened/path?q=1"
wait "$first"
