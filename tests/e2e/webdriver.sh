#!/usr/bin/env bash
# Drives the showcase through WebKit's WebDriver (WebKitWebDriver) with the npm
# selenium-webdriver client, which the test command installs into NODE_MODULES.
# webdriver.sh LAUNCHER APP_DIR NODE_MODULES SCREENSHOT
set -euo pipefail
launcher=$1 app=$2 modules=$3 screenshot=$4
here=$(dirname "$0")
if [ ! -d "$modules/selenium-webdriver" ]; then
  echo "skipped: no $modules/selenium-webdriver (scripts/test installs it)"
  exit 77
fi
work=$(mktemp -d)
log=$work/driver.log
trap 'kill "$driver" 2>/dev/null || true; rm -rf "$work"' EXIT
# The application's data stays apart from other runs of the showcase.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
# A free port: the driver ends at once when its port is taken.
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  WebKitWebDriver --port="$port" >"$log" 2>&1 &
  driver=$!
  sleep 0.5
  kill -0 "$driver" 2>/dev/null && break
done
NODE_PATH=$modules node "$here/webdriver/showcase.js" "http://127.0.0.1:$port" "$launcher" "$app" "$screenshot" ||
  { cat "$log"; exit 1; }
