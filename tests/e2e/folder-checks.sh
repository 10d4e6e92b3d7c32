#!/usr/bin/env bash
# Runs the launcher on copies of one application folder, each changed as a developer might, and
# checks the exit status, a line of what it printed and that it ended within seconds.
# folder-checks.sh LAUNCHER APP_DIR
set -uo pipefail
launcher=$1
base=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBEMAIL=e2e@example.com
failures=0

page() {  # a start or error page that reports VERDICT (a script expression) as the self-test's
  printf '<!doctype html><title>%s</title><script src="tavolin.js"></script><script src="check.js"></script>
<script>e2e.report(%s, "from " + location.pathname)</script>\n' "$1" "$2"
}

# expect NAME STATUS SECONDS LINE EDIT COMMAND... : EDIT runs in the copy, APP in COMMAND names it.
expect() {
  local name=$1 status=$2 seconds=$3 line=$4 edit=$5
  shift 5
  local app=$work/$name
  cp -r "$base" "$app"
  sed -i 's/"CFBundleIdentifier": "[^"]*"/"CFBundleIdentifier": "org.tavolin.e2e.checks"/' "$app/Info.json"
  (cd "$app" && eval "$edit")
  local command=("${@//APP/$app}")
  local start=$SECONDS output actual
  output=$(timeout 100 "${command[@]}" 2>&1)
  actual=$?
  lastOutput=$output
  local took=$((SECONDS - start))
  if [ "$actual" -ne "$status" ] || ! grep -Eq -- "$line" <<<"$output" || [ "$took" -gt "$seconds" ]; then
    echo "$output"
    echo "$name: expected exit $status within $seconds s and a line /$line/; got exit $actual after $took s" >&2
    failures=$((failures + 1))
  fi
}

comma='sed -i "s/\"#FF00FF\"/\"#FF00FF\",/" Info.json'
noId='sed -i "/CFBundleIdentifier/d" Info.json'
badId='sed -i "s/org.tavolin.e2e.checks/my app/" Info.json'
badXML='sed -i "s|<content src=\"index.html\" />|<content src=\"index.html\" & />|" config.xml'
beta='sed -i "s/\"BackgroundColor\"/\"CFBundleShortVersionString\": \"1.0 beta\", &/" Info.json'
missing='rm www/index.html'
misspelt='sed -i "s|<content src=\"index.html\"|<contnet src=\"start.html\"|" config.xml; mv www/index.html www/start.html'
errorPage='rm www/index.html; sed -i "s|<content |<preference name=\"ErrorUrl\" value=\"error.html\" />&|" config.xml'
passes="$errorPage; "'page Error "new URLSearchParams(location.search).get(\"error\").includes(\"was not found\")" >www/error.html'
fails='page Failing false >www/index.html'
alert="echo '<script>addEventListener(\"load\", () => setTimeout(() => alert(\"Hello\"), 100))</script>' >>www/index.html"
run=("$launcher" run APP --headless)

# What the folder says it is, it runs, installs and is packaged as, or nothing is done.
expect comma 65 10 "^ERROR: tavolin: $work/comma/Info.json:6:1: syntax error while parsing object key" "$comma" "${run[@]}" --self-test
expect commaInstall 65 10 "Info.json:6:1: syntax error" "$comma" "$launcher" install APP
expect commaPackage 65 10 "Info.json:6:1: syntax error" "$comma" "$launcher" package APP --out APP/dist
expect noId 65 10 "^ERROR: tavolin: [^ ]*/Info.json: CFBundleIdentifier is missing" "$noId" "${run[@]}" --self-test
expect noIdPackage 65 10 "Info.json: CFBundleIdentifier is missing" "$noId" "$launcher" package APP
expect badId 65 10 "Info.json:3: CFBundleIdentifier \"my app\" is not a valid application id" "$badId" "$launcher" install APP
expect badXML 65 10 "^ERROR: tavolin: [^ ]*/badXML/config.xml:3:29: not well-formed \\(invalid token\\)$" "$badXML" "${run[@]}" --screenshot APP/shot.png
expect betaPackage 65 10 "Info.json:[0-9]+: CFBundleShortVersionString \"1.0 beta\" is not a version Debian can order" "$beta" "$launcher" package APP
expect noInfo 0 30 "^WARN: tavolin: [^ ]*/noInfo has no Info.json; it runs as org.tavolin.apps.noInfo$" "rm Info.json" "${run[@]}" --timeout 3
# A check of a start that cannot succeed ends soon, with the reason; an error page that takes
# over runs, and its verdict counts.
expect missing 3 20 "^ERROR: tavolin: the start page did not load: ERROR: Start Page at 'www/index.html' was not found" "$missing" "${run[@]}" --self-test
expect missingShot 3 20 "^ERROR: tavolin: the start page did not load: ERROR: Start Page" "$missing" "${run[@]}" --screenshot APP/shot.png
expect missingRun 2 20 "^ERROR: tavolin: the start page did not load within 3 s: ERROR: Start Page at 'www/index.html' was not found" "$missing" "${run[@]}" --timeout 3
# The page that tells of it is the host's own: no word of its missing module.
if grep -q "has not loaded tavolin.js" <<<"$lastOutput"; then
  echo "missingRun: a line about the module of the host's own page"
  failures=$((failures + 1))
fi
expect misspelt 3 20 "^WARN: [^ ]*/config.xml:3: <contnet> is not an element the host reads; it is ignored$" "$misspelt" "${run[@]}" --self-test
expect errorPage 0 60 "SELF-TEST: PASS from /error.html" "$passes" "${run[@]}" --self-test
expect errorPageShot 0 60 "" "$passes" "${run[@]}" --screenshot APP/shot.png
[ -s "$work/errorPageShot/shot.png" ] || { echo "errorPageShot: no picture"; failures=$((failures + 1)); }
# A check that fails is a failed run.
expect failing 1 60 "SELF-TEST: FAIL from /index.html" "$fails" "${run[@]}" --self-test
# A panel nobody answers is named at the time-out; an answer that matches no button is told.
expect openPanel 2 60 "the self-test did not finish in time; a panel waits for an answer: \".*\" with the buttons 0 \"OK\"" "$alert" "${run[@]}" --self-test --timeout 8
expect wrongAnswer 2 60 "^ERROR: the answer \"Maybe\" matches no button of the panel \".*\" with the buttons 0 \"OK\"; it stays open" "$alert" env TAVOLIN_PANEL_ANSWERS=Maybe "${run[@]}" --self-test --timeout 8
exit $((failures > 0))
