#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the Notes example's service and two faulty
# modules against that prefix alone, and runs the installed launcher on the example and on an
# app whose modules are wrong in every way the host must survive.
# service-modules.sh CMAKE BUILD_DIR SOURCE_DIR MODULES_APP
set -euo pipefail
cmake=$1 build=$2 source=$3 app=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
# Copies, so that nothing the builds see is inside the host's tree.
cp -r "$source/examples/notes" "$work/notes"
rm -rf "$work/notes/plugins"
cp -r "$source/tests/e2e/sdk" "$work/checks"
"$cmake" -S "$work/checks" -B "$work/modules" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DNOTES_SERVICE="$work/notes/service" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
"$cmake" --build "$work/modules" >/dev/null
if grep -F -e "$source" -e "$(realpath "$build")" "$work/modules/compile_commands.json"; then
  echo "the modules were built with a path into the host's tree" >&2
  exit 1
fi

run() {  # run APP LOG
  "$work/prefix/bin/tavolin" run "$1" --headless --self-test --timeout 60 >"$2" 2>&1 || { cat "$2"; exit 1; }
  grep -q "SELF-TEST: PASS" "$2" || { cat "$2"; exit 1; }
}
run "$work/notes" "$work/notes.log"

cp -r "$app" "$work/app"
mkdir -p "$work/app/plugins" "$work/elsewhere"
cp "$work/modules/libwrongabi.so" "$work/modules/libclash.so" "$work/notes/plugins/libnotes.so" "$work/app/plugins/"
cp "$work/notes/plugins/libnotes.so" "$work/elsewhere/"
ln -s "$work/elsewhere/libnotes.so" "$work/app/plugins/linked.so"
echo "not a module" >"$work/app/plugins/libbroken.so"
run "$work/app" "$work/app.log"
# One line for each, naming the module and the service.
for line in 'libwrongabi.so was built for SDK ABI 99, and this host has SDK ABI 1' 'libmissing.so does not exist' \
  'libbroken.so cannot be loaded' 'libclash.so offers the class Toast, which the host has already' \
  'elsewhere/libnotes.so is refused' 'linked.so is refused'; do
  count=$(grep -c "^ERROR: service module .*$line.*(service \"" "$work/app.log" || true)
  [ "$count" = 1 ] || { cat "$work/app.log"; echo "expected one line with \"$line\", got $count" >&2; exit 1; }
done
