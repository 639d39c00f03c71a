#!/usr/bin/env bash
# Runs the fuzz over every built class (or the classes named) for as long as
# asked, in the sanitized build, and prints every finding with the command
# that replays it and a reproducer patch.
#   scripts/fuzz.sh [-t seconds] [-j jobs] [-s first-seed] [-m wild|finite|both]
#                   [-b build-dir] [class ...]
# Default: 600 seconds, two jobs, seeds from the current time, both modes,
# build-asan (configured and built here when missing). Exits 1 on findings.
set -uo pipefail
cd "$(dirname "$0")/.."
secs=600 jobs=2 seed=$(date +%s) mode=both dir=build-asan
while getopts "t:j:s:m:b:" o; do
  case $o in
    t) secs=$OPTARG ;; j) jobs=$OPTARG ;; s) seed=$OPTARG ;; m) mode=$OPTARG ;; b) dir=$OPTARG ;;
    *) sed -n '2,8p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ ! -x "$dir/fuzz/orvex_fuzz" ]; then
  cmake -S . -B "$dir" -DORVEX_SANITIZE=ON -DORVEX_TOOLS=OFF >/dev/null &&
    cmake --build "$dir" -j "$jobs" --target orvex_fuzz >/dev/null || exit 2
fi
classes=()
for c in "$@"; do classes+=(--class "$c"); done
[ ${#classes[@]} -eq 0 ] && classes=(--all)
echo "fuzz.sh: ${secs}s, seeds from $seed, mode $mode, $jobs jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  "$dir/fuzz/orvex_fuzz" "${classes[@]}" --seed "$seed" --duration "$secs" --mode "$mode" \
  --jobs "$jobs" --quiet
