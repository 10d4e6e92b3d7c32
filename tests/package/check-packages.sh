#!/usr/bin/env bash
# Builds the host's Debian packages (tavolin, tavolin-dev), the showcase's and the Notes
# example's, with its service module built against the host installed under a prefix; checks
# what they hold and that lintian finds no error in them, then runs the self-tests of the
# showcase and of Notes from the extracted application packages.
# check-packages.sh CMAKE CPACK BUILD_DIR SHOWCASE_DIR NOTES_DIR
set -euo pipefail
cmake=$1 cpack=$2 build=$3 showcase=$4 notes=$5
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
dpkg-deb --field "$host_deb" Provides | grep -q "^tavolin-sdk-abi-[0-9]"
lintian --fail-on error "$host_deb"
dev_deb=$(ls "$work"/host-package/tavolin-dev_*.deb)
contains "$dev_deb" ./usr/include/tavolin/runtime/TVLPlugin.h ./usr/include/tavolin/runtime/TVLModule.h \
  ./usr/include/tavolin/platform/RunLoop.h ./usr/lib/cmake/Tavolin/TavolinConfig.cmake \
  ./usr/share/doc/tavolin-dev/copyright
dpkg-deb --field "$dev_deb" Depends | grep -q "^tavolin (= "
lintian --fail-on error "$dev_deb"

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

# An application with a service module of its own: a package of this architecture that needs
# a host of the module's SDK ABI and the libraries the module links.
cp -r "$notes" "$work/notes-app"
rm -rf "$work/notes-app/plugins"
if DEBEMAIL=packages@example.com "$work/host/bin/tavolin" package "$work/notes-app" --out "$work/unbuilt" \
  2>"$work/unbuilt.log" || ! grep -q "names the service module plugins/libnotes.so" "$work/unbuilt.log"; then
  echo "an application whose module is not built was packaged" >&2
  cat "$work/unbuilt.log" >&2
  exit 1
fi
"$cmake" -S "$work/notes-app/service" -B "$work/notes-build" -DCMAKE_PREFIX_PATH="$work/host" >/dev/null
"$cmake" --build "$work/notes-build" >/dev/null
DEBEMAIL=packages@example.com DEBFULLNAME="Package Check" \
  "$work/host/bin/tavolin" package "$work/notes-app" --out "$work/notes-app-package"
notes_app_deb=$(ls "$work"/notes-app-package/org.tavolin.notes_1.0.0_*.deb)
contains "$notes_app_deb" ./usr/lib/org.tavolin.notes/plugins/libnotes.so ./usr/lib/org.tavolin.notes/www/index.html
dpkg-deb --field "$notes_app_deb" Architecture | grep -qvx all
dpkg-deb --field "$notes_app_deb" Depends | grep -q "^tavolin (>= .*), tavolin-sdk-abi-[0-9]*, libc6"
lintian --fail-on error "$notes_app_deb"
dpkg-deb -x "$notes_app_deb" "$work/notes-root"
"$work/host/bin/tavolin" run "$work/notes-root/usr/lib/org.tavolin.notes" --headless --self-test --timeout 60 \
  >"$work/notes-run.log" 2>&1 || { cat "$work/notes-run.log"; exit 1; }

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
