#!/usr/bin/env bash
# The build refuses an include that crosses a layer arrow: a layer's source, with such an include
# planted in it, does not compile with its target's flags, for want of the header.
# planted-build.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compile command of one source, as the build runs it.
command_of() {
  awk -v file="\"file\": \"$src/$1\"" '
    /"command":/ { command = $0 }
    index($0, file) { print command; exit }' "$build/compile_commands.json" |
    sed -e 's/^ *"command": "//' -e 's/",$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

# compiles FILE INCLUDE: FILE's copy with INCLUDE on its first line, checked with FILE's flags.
compiles() {
  local copy="$work/$(basename "$1")" command
  command=$(command_of "$1")
  [ -n "$command" ] || { echo "no compile command for $1" >&2; exit 2; }
  { [ -z "$2" ] || echo "#include \"$2\""; cat "$src/$1"; } >"$copy"
  command=${command%% -o *}
  (cd "$build" && eval "$command -fsyntax-only $copy") 2>"$work/errors"
}

# The flags themselves work: the source compiles as it is.
compiles plugins/toast/Toast.cpp "" || { cat "$work/errors" >&2; exit 1; }

cases=(
  "plugins/toast/Toast.cpp web/TVLAllowList.h"
  "plugins/toast/Toast.cpp app/LaunchOptions.h"
  "web/TVLAllowList.cpp plugins/database/SQLitePlugin.h"
  "runtime/TVLLog.cpp plugins/toast/Toast.h"
  "runtime/TVLLog.cpp web/TVLWebViewEngine.h"
  "platform/URL.cpp runtime/TVLLog.h"
)
for entry in "${cases[@]}"; do
  read -r file include <<<"$entry"
  if compiles "$file" "$include"; then
    echo "$file compiled with \"$include\" planted in it" >&2
    exit 1
  fi
  grep -qF "$include: No such file or directory" "$work/errors" ||
    { echo "$file with \"$include\" failed for another reason:" >&2; cat "$work/errors" >&2; exit 1; }
done
