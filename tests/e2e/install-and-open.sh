#!/usr/bin/env bash
# "install" writes a desktop entry and an icon that the desktop's own tools accept: the entry
# validates, claims the app's URL scheme, and the generic xdg-open starts the app with the URL.
# "uninstall" takes the entry, its claim and the icon away again.
# install-and-open.sh LAUNCHER APP_DIR   (the app reports the URL it was opened with)
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi
launcher=$1
home=$(mktemp -d)
opened=""
# xdg-open runs the app in the foreground; the app goes by its folder, which is this run's own.
stop() {
  [ -z "$opened" ] || kill "$opened" 2>/dev/null || true
  pkill -f -- "run $home/app" 2>/dev/null || true
}
trap 'stop; rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CURRENT_DESKTOP=""
# A copy under an identifier of its own, so that no other test's run of the folder takes the URL,
# and with a scheme of letters only, the only ones the generic xdg-open takes for a scheme.
id=org.tavolin.e2e.installed scheme=tavolin-installed
app="$home/app"
cp -r "$2" "$app"
sed -i "s/org.tavolin.e2e.handover/$id/; s/e2e-handover/$scheme/" "$app/Info.json"
sed -i "s/e2e-handover/$scheme/" "$app/www/index.html"
entry="$XDG_DATA_HOME/applications/$id.desktop"

"$launcher" install "$app"
desktop-file-validate "$entry"
grep -qx "Icon=$id" "$entry" || { cat "$entry"; exit 1; }
[ -n "$(find "$XDG_DATA_HOME/icons" -name "$id.png")" ] || { echo "no icon installed"; exit 1; }
[ "$(xdg-mime query default x-scheme-handler/$scheme)" = "$id.desktop" ]

xdg-open "$scheme://opened/path?q=1" >"$home/run.log" 2>&1 &
opened=$!
for _ in $(seq 150); do
  grep -q "SELF-TEST: " "$home/run.log" && break
  sleep 0.2
done
grep -q "SELF-TEST: PASS opened $scheme://opened/path?q=1" "$home/run.log" || { cat "$home/run.log"; exit 1; }
stop

"$launcher" uninstall "$app"
[ ! -e "$entry" ] || { echo "uninstall left $entry"; exit 1; }
[ -z "$(find "$XDG_DATA_HOME/icons" -name "$id.png")" ] || { echo "uninstall left the icon"; exit 1; }
[ -z "$(xdg-mime query default x-scheme-handler/$scheme)" ] || { echo "the scheme is still claimed"; exit 1; }
