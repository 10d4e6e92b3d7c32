#!/usr/bin/env bash
# Runs an app until its screenshot is taken and checks the colour in the middle of it.
# screenshot-check.sh LAUNCHER PIXEL_TOOL APP_DIR PNG RRGGBB
set -euo pipefail
launcher=$1 pixel=$2 app=$3 png=$4 colour=$5
rm -f "$png"
timeout 120 "$launcher" run "$app" --headless --screenshot "$png"
"$pixel" "$png" 512 500 "$colour"
