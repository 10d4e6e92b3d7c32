#!/usr/bin/env bash
# Runs beside a running instance of an application: a self-test of the same folder, and a run of
# another folder with the same identifier, are instances of their own and run their own page.
# own-instance.sh LAUNCHER APP_DIR
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi
launcher=$1 app=$2
copy=$(mktemp -d)
"$launcher" run "$app" --headless --timeout 60 >/dev/null 2>&1 &
first=$!
trap 'kill "$first" 2>/dev/null || true; rm -rf "$copy"' EXIT
cp -r "$app" "$copy/app"
for _ in $(seq 100); do
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.tavolin.e2e.instance | grep -q true && break
  sleep 0.2
done

# A hand-over exits 0 too: each run must show its own page's verdict.
out=$("$launcher" run "$app" --headless --self-test --timeout 30 2>&1) || { echo "$out"; exit 1; }
grep -q "SELF-TEST: PASS ran its own page" <<<"$out" || { echo "$out"; exit 1; }
if grep -q "handed over" <<<"$out"; then echo "$out"; exit 1; fi

out=$("$launcher" run "$copy/app" --headless --self-test --timeout 30 2>&1) || { echo "$out"; exit 1; }
grep -q "already runs from $app; this run is an instance of its own" <<<"$out" || { echo "$out"; exit 1; }
grep -q "SELF-TEST: PASS ran its own page" <<<"$out" || { echo "$out"; exit 1; }
