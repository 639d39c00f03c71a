#!/usr/bin/env bash
# The main job: install what is missing, build the library, and play the demo
# patch through the real pd binary headless, writing a WAV file: every family
# in turn, each announced with its time in the file.
#   scripts/demo.sh [--gui] [output.wav]
# --gui opens the demo in Pd's own window instead (needs a display): one
# toggle per family, a master volume, DSP on/off and "play all in turn".
set -euo pipefail
cd "$(dirname "$0")/.."
gui=0
out="$PWD/build/demo.wav"
for a in "$@"; do
  case "$a" in
    --gui) gui=1 ;;
    *) out="$(realpath -m "$a")" ;;
  esac
done

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target orvex_modules >/dev/null

if [ "$gui" -eq 1 ]; then
  if [ -z "${DISPLAY:-}" ]; then echo "demo: --gui needs a display (DISPLAY is not set)" >&2; exit 1; fi
  exec pd -path "$PWD/build/orvex" -open "$PWD/examples/demo.pd"
fi

rm -f "$out"
log=$(timeout 300 pd -nogui -nosound -nomidi -r 48000 -batch -stderr -path "$PWD/build/orvex" \
      -open "$PWD/examples/demo.pd" -send "demo-file symbol $out" 2>&1) || true
if [ ! -s "$out" ]; then
  echo "$log" >&2
  echo "demo: pd wrote no sound file" >&2
  exit 1
fi
if echo "$log" | grep -q -E "error|couldn't create"; then
  echo "$log" >&2
  echo "demo: the patch reported errors" >&2
  exit 1
fi
stats=$(sox "$out" -n stat 2>&1)
dur=$(echo "$stats" | awk -F: '/Length \(seconds\)/ {gsub(/ /,"",$2); print $2}')
maxa=$(echo "$stats" | awk -F: '/Maximum amplitude/ {gsub(/ /,"",$2); print $2}')
mina=$(echo "$stats" | awk -F: '/Minimum amplitude/ {gsub(/ /,"",$2); print $2}')
peak=$(awk -v a="$maxa" -v b="$mina" 'BEGIN {if (b < 0) b = -b; print (a > b ? a : b)}')
# the families as the patch announced them, with their times in the file
echo "$log" | grep "^demo: " || true
echo "demo: wrote $out"
echo "demo: duration ${dur} s, peak level ${peak}"
