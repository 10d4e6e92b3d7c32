#!/usr/bin/env bash
# The layer check fails on a copy of the sources with forbidden includes planted in it, and
# names each of them.
# planted-include.sh CHECK SOURCE_DIR
set -euo pipefail
check=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src" "$work/src"

plant() {  # plant FILE INCLUDE
  sed -i "1i #include $2" "$work/src/$1"
}
plant runtime/TVLLog.cpp '"SimPlatform.h"'
plant runtime/TVLLog.cpp '<glib.h>'
plant web/TVLWebViewEngine.cpp '"platform/linux/LinuxWebView.h"'
plant plugins/toast/Toast.cpp '<unistd.h>'
plant platform/WebView.h '"GRef.h"'
plant platform/sim/SimWebView.cpp '"LinuxWebView.h"'
# Services outside the host build against the SDK's headers with none of these.
plant runtime/TVLPluginResult.h '<simdjson.h>'
plant runtime/TVLPlugin.h '"platform/WebView.h"'
plant runtime/TVLCommandDelegate.h '<webkit/webkit.h>'
plant runtime/TVLSettings.h '"LinuxWebView.h"'
plant plugins/database/SQLitePlugin.cpp '<simdjson.h>'
plant plugins/database/SQLitePlugin.h '"runtime/TVLJSONDocument.h"'
plant runtime/TVLArgument.h '<simdjson.h>'
plant runtime/TVLInvokedUrlCommand.cpp '<simdjson.h>'

if report=$(bash "$check" "$work/src" 2>&1); then
  echo "the check passed a tree with planted includes" >&2
  exit 1
fi
expected=(
  'runtime/TVLLog.cpp:1: includes <glib.h>'
  'runtime/TVLLog.cpp:2: includes "SimPlatform.h"'
  'web/TVLWebViewEngine.cpp:1: includes "platform/linux/LinuxWebView.h"'
  'plugins/toast/Toast.cpp:1: includes <unistd.h>'
  'platform/WebView.h:1: includes "GRef.h"'
  'platform/sim/SimWebView.cpp:1: includes "LinuxWebView.h"'
  'runtime/TVLPluginResult.h:1: includes <simdjson.h>: an SDK header needs no'
  'runtime/TVLPlugin.h:1: includes "platform/WebView.h": an SDK header includes only'
  'runtime/TVLCommandDelegate.h:1: includes <webkit/webkit.h>: an SDK header needs no'
  'runtime/TVLCommandDelegate.h:1: includes <webkit/webkit.h>: runtime sees no'
  'runtime/TVLSettings.h:1: includes "LinuxWebView.h": an SDK header includes only'
  'runtime/TVLSettings.h:1: includes "LinuxWebView.h": runtime may not see'
  'plugins/database/SQLitePlugin.cpp:1: includes simdjson.h'
  'plugins/database/SQLitePlugin.h:1: includes runtime/TVLJSONDocument.h'
  'runtime/TVLArgument.h:1: includes <simdjson.h>: only the readers'"'"' sources see the JSON reader'
  'runtime/TVLArgument.h:1: includes <simdjson.h>: an SDK header needs no'
  'runtime/TVLInvokedUrlCommand.cpp:1: includes <simdjson.h>: only the readers'"'"' sources see the JSON reader'
  'check-layers: 18 include(s)'
)
for line in "${expected[@]}"; do
  grep -qF -- "$line" <<<"$report" || { echo "not reported: $line" >&2; echo "$report" >&2; exit 1; }
done
