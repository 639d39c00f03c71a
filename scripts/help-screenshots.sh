#!/usr/bin/env bash
# Screenshots of help patches as the real Pd GUI draws them, each patch in a
# pd of its own under a virtual X server of its own, several at a time.
#
#   help-screenshots.sh [-j jobs] <library folder> <out folder> [name ...]
#
# Without names, every <name>-help.pd of the folder but orvex-help.pd. For
# each patch, with DSP on: its window must appear, the example's message box
# with the most words is clicked (as a reader would; the box that opens the
# reference page in the browser is left alone), a moment later the window is
# captured into <out>/<name>.png, which must show more than a blank canvas,
# and pd must print no error beyond the lines the patch's META lists as
# CONSOLE. A screenshot newer than its help patch and its module is kept.
# Every failure prints "FAILED: <name>-help.pd: <why>"; the exit status is 1
# when any patch failed.
#
# Environment: ORVEX_SHOT_WAIT seconds between the click and the capture
# (default 1.5); ORVEX_SHOT_CLICK an awk pattern naming the message box to
# click instead (a test of the browse box uses it).
set -uo pipefail

if [ "${1:-}" = "--one" ]; then
  # one patch; lib, out and the private home come from the environment
  name=$2
  help="$SHOT_LIB/$name-help.pd"
  png="$SHOT_OUT/$name.png"
  log="$SHOT_OUT/$name.log"
  module="$SHOT_LIB/$name.pd_linux"
  if [ -z "${ORVEX_SHOT_CLICK:-}" ] && [ "$png" -nt "$help" ] &&
     { [ ! -e "$module" ] || [ "$png" -nt "$module" ]; }; then
    exit 0
  fi
  rm -f "$png"
  fail() { echo "FAILED: $name-help.pd: $*"; }
  [ -f "$help" ] || { fail "no such help patch in $SHOT_LIB"; exit 1; }
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r -t 20 dnum <&3 || { fail "Xvfb did not start"; kill "$xvfb" 2>/dev/null; exit 1; }
  export DISPLAY=":$dnum"
  # a bound on the whole run, whatever happens in the GUI
  HOME="$SHOT_HOME" timeout 60 pd -noaudio -nomidi -stderr -path "$SHOT_LIB" -open "$help" \
    -send "pd dsp 1" >"$log" 2>&1 &
  pdpid=$!
  status=0
  win=""
  for _ in $(seq 1 150); do
    win=$(xdotool search --name "^$name-help.pd" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    kill -0 "$pdpid" 2>/dev/null || break       # pd ended without a window
    sleep 0.2
  done
  if [ -z "$win" ]; then
    fail "no window ($(grep -v 'real-time priority' "$log" | head -n2 | tr '\n' ' '))"; status=1
  else
    # the canvas is the toplevel's child window below the menu
    canvas=$(xwininfo -children -id "$win" | awk '/^ +0x/ && $(NF-1) ~ /\+[0-9]+\+[1-9][0-9]*$/ {print $1; exit}')
    click=$(awk -v want="${ORVEX_SHOT_CLICK:-}" '/^#N canvas/ {depth++} /^#X restore/ {depth--}
                 depth == 1 && /^#X msg [0-9]+ [0-9]+ [^\\]/ {
                   if (want != "") { if ($0 ~ want && at == "") at = $3 " " $4; next }
                   if ($0 ~ / the browser/) next
                   n = NF - 4; if (n > best) {best = n; at = $3 " " $4} }
                 END {print at}' "$help")
    if [ -n "$canvas" ] && [ -n "$click" ]; then
      set -- $click
      xdotool mousemove --window "$canvas" $(($1 + 6)) $(($2 + 8)) click 1 2>/dev/null
    fi
    sleep "${ORVEX_SHOT_WAIT:-1.5}"      # the example runs, its numbers move
    if import -window "$win" "$png" 2>/dev/null; then
      dev=$(convert "$png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
      if awk -v d="$dev" 'BEGIN {exit !(d > 0.05)}'; then
        # a palette of 64 colours keeps the picture small and looks the same
        convert "$png" -strip -colors 64 "PNG8:$png.tmp" && mv "$png.tmp" "$png"
      else
        fail "the screenshot looks blank (deviation $dev)"; rm -f "$png"; status=1
      fi
    else
      fail "could not capture the window"; status=1
    fi
  fi
  kill "$pdpid" 2>/dev/null
  wait "$pdpid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  # lines the patch prints by design: "CONSOLE <text>" in its META
  designed=$(sed -n 's/^#X text -\{0,1\}[0-9]* -\{0,1\}[0-9]* CONSOLE \(.*\);$/\1/p' "$help" |
             sed 's/, f [0-9]*$//; s/ \\,/,/g; s/\\//g')
  errors=$(grep -E "couldn't create|error" "$log" | sed 's/^error: //' |
           { if [ -n "$designed" ]; then grep -vxF "$designed"; else cat; fi; })
  if [ -n "$errors" ]; then
    fail "pd printed errors: $(echo "$errors" | head -n3 | tr '\n' ' ')"; status=1
    rm -f "$png"
  fi
  exit $status
fi

jobs=8
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
[ $# -ge 2 ] || { echo "usage: help-screenshots.sh [-j jobs] <library folder> <out folder> [name ...]"; exit 2; }
lib=$(cd "$1" && pwd) || exit 1
mkdir -p "$2" && out=$(cd "$2" && pwd) || exit 1
shift 2
for tool in Xvfb xdotool xwininfo import convert pd timeout; do
  command -v "$tool" >/dev/null || { echo "help-screenshots: $tool is missing"; exit 1; }
done
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$lib"/*-help.pd; do
    n=$(basename "$f" -help.pd)
    [ "$n" = orvex ] || names+=("$n")
  done
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export SHOT_LIB="$lib" SHOT_OUT="$out" SHOT_HOME="$home"
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash "$0" --one {}
rc=$?
[ $rc -eq 0 ] || exit 1
echo "help-screenshots: ${#names[@]} patches in $out"
