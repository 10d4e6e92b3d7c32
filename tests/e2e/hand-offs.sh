#!/usr/bin/env bash
# Hand-offs to the desktop answer what happened: a browser that takes a link, a text-message
# application that cannot start, and no application at all for the store's scheme.
# hand-offs.sh LAUNCHER APP_DIR
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi
launcher=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CURRENT_DESKTOP=""
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\n' "$home" >"$home/browser"
chmod +x "$home/browser"
cat >"$XDG_DATA_HOME/applications/org.tavolin.e2e.Browser.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Browser
Exec=$home/browser %u
MimeType=x-scheme-handler/https;
ENTRY
# Started through D-Bus, which has no such service: the start fails.
cat >"$XDG_DATA_HOME/applications/org.tavolin.e2e.Messages.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Messages
Exec=true %u
DBusActivatable=true
MimeType=x-scheme-handler/sms;
ENTRY
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<ENTRY
[Default Applications]
x-scheme-handler/https=org.tavolin.e2e.Browser.desktop
x-scheme-handler/sms=org.tavolin.e2e.Messages.desktop
ENTRY

log=$("$launcher" run "$2" --headless --self-test --timeout 60 2>&1) || { echo "$log"; exit 1; }
grep -q "^LOG: SELF-TEST: PASS" <<<"$log" || { echo "$log"; exit 1; }
grep -q "class TVLDevise (pluginName: Device) does not exist" <<<"$log" || { echo "$log"; exit 1; }
for _ in $(seq 50); do [ -s "$home/opened.txt" ] && break; sleep 0.1; done
grep -qx "https://twitter.com/intent/tweet?text=Hi%20there&url=https://example.org/post" "$home/opened.txt" \
  || { echo "the browser was handed: $(cat "$home/opened.txt" 2>/dev/null)"; exit 1; }
