#!/usr/bin/env bash
# Screenshots of help patches from five families in the real Pd GUI under a
# virtual X server, with DSP on, kept in <build>/screenshots as test
# artefacts. Each window must appear, be captured, and show more than a blank
# canvas.
#   test_screenshots.sh <build folder>
set -uo pipefail
build=$1
lib="$build/orvex"
out="$build/screenshots"
mkdir -p "$out"
for tool in Xvfb xdotool import pd; do
  command -v "$tool" >/dev/null || { echo "test_screenshots: $tool is missing"; exit 1; }
done

# one patch per family, whichever of these the build has
patches=()
for name in fm~ pick~ route2 rand.f~ rms~ mov.rms~ glide~ ffdelay~ note.in; do
  [ -f "$lib/$name-help.pd" ] && patches+=("$name")
  [ "${#patches[@]}" -ge 5 ] && break
done
# a build of a few families: nothing to compare (ctest counts it skipped)
[ "${#patches[@]}" -ge 5 ] || { echo "test_screenshots: fewer than five families built"; exit 77; }

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 10 dnum <&3 || { echo "test_screenshots: Xvfb did not start"; exit 1; }
export DISPLAY=":$dnum"
status=0
for name in "${patches[@]}"; do
  pd -noaudio -nomidi -stderr -path "$lib" -open "$lib/$name-help.pd" -send "pd dsp 1" >"$out/$name.log" 2>&1 &
  pdpid=$!
  win=""
  for _ in $(seq 1 150); do
    win=$(xdotool search --name "^$name-help.pd" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "FAILED: no window for $name-help.pd"; status=1
  else
    # click the example's message box with the most words (not the DSP
    # switches), as a reader would: the canvas is the toplevel's child window
    # below the menu
    canvas=$(xwininfo -children -id "$win" | awk '/^ +0x/ && $(NF-1) ~ /\+[0-9]+\+[1-9][0-9]*$/ {print $1; exit}')
    click=$(awk '/^#N canvas/ {depth++} /^#X restore/ {depth--}
                 depth == 1 && /^#X msg [0-9]+ [0-9]+ [^\\]/ {
                   n = NF - 4; if (n > best) {best = n; at = $3 " " $4} }
                 END {print at}' "$lib/$name-help.pd")
    if [ -n "$canvas" ] && [ -n "$click" ]; then
      set -- $click
      xdotool mousemove --window "$canvas" $(($1 + 6)) $(($2 + 8)) click 1 2>/dev/null
    fi
    sleep 2          # let the example run and its numbers move
    png="$out/${name//[^A-Za-z0-9._-]/_}-help.png"
    if import -window "$win" "$png" 2>/dev/null; then
      dev=$(convert "$png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
      if awk -v d="$dev" 'BEGIN {exit !(d > 0.05)}'; then
        echo "screenshot: $png"
      else
        echo "FAILED: $png looks blank (deviation $dev)"; status=1
      fi
    else
      echo "FAILED: could not capture $name-help.pd"; status=1
    fi
  fi
  kill "$pdpid" 2>/dev/null
  wait "$pdpid" 2>/dev/null
  if grep -E "couldn't create|error" "$out/$name.log"; then
    echo "FAILED: $name-help.pd printed errors in the GUI"; status=1
  fi
done
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
