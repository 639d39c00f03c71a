#!/usr/bin/env bash
# Screenshots of help patches from five families in the real Pd GUI under a
# virtual X server, with DSP on, kept in <build>/screenshots as test
# artefacts. Each window must appear, be captured, and show more than a blank
# canvas (scripts/help-screenshots.sh, which takes every help patch's picture
# for the reference pages, does the work).
#   test_screenshots.sh <build folder>
set -uo pipefail
build=$1
lib="$build/orvex"
out="$build/screenshots"

# one patch per family, whichever of these the build has
patches=()
for name in fm~ pick~ route2 rand.f~ rms~ mov.rms~ glide~ ffdelay~ note.in; do
  [ -f "$lib/$name-help.pd" ] && patches+=("$name")
  [ "${#patches[@]}" -ge 5 ] && break
done
# a build of a few families: nothing to compare (ctest counts it skipped)
[ "${#patches[@]}" -ge 5 ] || { echo "test_screenshots: fewer than five families built"; exit 77; }
rm -rf "$out"
bash "$(dirname "$0")/../scripts/help-screenshots.sh" -j 5 "$lib" "$out" "${patches[@]}"
