#!/usr/bin/env bash
# Builds the host's Debian package and the showcase's, checks what they hold and that lintian
# finds no error in them, then runs the showcase's self-test from the extracted application
# package with the host installed under a prefix.
# check-packages.sh CMAKE CPACK BUILD_DIR SHOWCASE_DIR
set -euo pipefail
cmake=$1 cpack=$2 build=$3 showcase=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The showcase's data, defaults and temporary files stay apart from other runs of it.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache

contains() {  # contains DEB PATH...
  local listing deb=$1
  shift
  listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for path in "$@"; do
    grep -qx -- "$path" <<<"$listing" || { echo "$deb lacks $path" >&2; exit 1; }
  done
}

"$cmake" --install "$build" --prefix "$work/host" >/dev/null
(cd "$build" && "$cpack" -G DEB -B "$work/host-package" >/dev/null)
host_deb=$(ls "$work"/host-package/tavolin_*.deb)
contains "$host_deb" ./usr/bin/tavolin ./usr/lib/tavolin/web-process/tavolin-web-process.so \
  ./usr/share/tavolin/tavolin.js ./usr/share/tavolin/tavolin.d.ts ./usr/share/doc/tavolin/copyright ./usr/share/doc/tavolin/changelog.gz
dpkg-deb --field "$host_deb" Depends | grep -q "libwebkitgtk-6.0-4"
lintian --fail-on error "$host_deb"

DEBEMAIL=packages@example.com DEBFULLNAME="Package Check" \
  "$work/host/bin/tavolin" package "$showcase" --out "$work/app-package"
app_deb=$work/app-package/org.tavolin.showcase_1.0.0_all.deb
app=./usr/share/org.tavolin.showcase
contains "$app_deb" "$app/config.xml" "$app/Info.json" "$app/www/index.html" "$app/www/tavolin.js" \
  ./usr/share/applications/org.tavolin.showcase.desktop \
  ./usr/share/icons/hicolor/256x256/apps/org.tavolin.showcase.png \
  ./usr/share/doc/org.tavolin.showcase/copyright ./usr/share/doc/org.tavolin.showcase/changelog.gz
dpkg-deb --field "$app_deb" Depends | grep -q "^tavolin (>= "
lintian --fail-on error "$app_deb"

# A one-word name, in a folder that also holds the sources and packages of its build.
"$work/host/bin/tavolin" create "$work/notes" --id org.example.notes --name Notes 2>/dev/null
mkdir -p "$work/notes/node_modules/tool" "$work/notes/src"
touch "$work/notes/node_modules/tool/index.js" "$work/notes/src/main.ts" "$work/notes/package.json"
DEBEMAIL=packages@example.com DEBFULLNAME="Package Check" \
  "$work/host/bin/tavolin" package "$work/notes" --out "$work/notes-package"
notes_deb=$work/notes-package/org.example.notes_1.0.0_all.deb
contains "$notes_deb" ./usr/share/org.example.notes/www/index.html \
  ./usr/share/org.example.notes/TVLNotification.bundle/beep.wav
if dpkg-deb --contents "$notes_deb" | grep -E "node_modules|/src/|package.json"; then
  echo "$notes_deb holds what only the build uses" >&2
  exit 1
fi
lintian --fail-on error "$notes_deb"

dpkg-deb -x "$app_deb" "$work/root"
TAVOLIN_PANEL_ANSWERS="OK;One;OK=Ann" "$work/host/bin/tavolin" run "$work/root/usr/share/org.tavolin.showcase" \
  --headless --self-test --timeout 100 >"$work/run.log" 2>&1 || { cat "$work/run.log"; exit 1; }
# Pages run without the web-process module too, so its absence must fail the check itself.
if grep -q "web-process module" "$work/run.log"; then cat "$work/run.log"; exit 1; fi
