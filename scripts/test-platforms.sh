#!/usr/bin/env bash
# Builds the modules and the in-process tests for the other platforms and
# runs them there, each against a libpd built for it from Pd's own source
# (scripts/build-libpd.sh arm64, windows):
#   arm64    Linux on 64-bit ARM, under qemu-aarch64 (build-arm64/)
#   windows  64-bit Windows, under wine64 (build-windows/)
#   test-platforms.sh [--compare-only] [arm64|windows]...   (default: both)
# --compare-only runs platform_outputs alone: every class created and its
# output compared with the x86-64 build's (two dumps of its orvex_outputs
# program, written here to build/platform_outputs.0.txt and .1.txt; the
# x86-64 build folder build/ is configured when it is not).
# Every platform asked for is reported by name: "passed", or "FAILED" with
# the reason (a host that cannot be built or started fails too).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ORVEX_JOBS:-$(nproc)}
compare_only=0
platforms=()
for a in "$@"; do
  case "$a" in
    --compare-only) compare_only=1 ;;
    arm64|windows) platforms+=("$a") ;;
    *) echo "test-platforms: unknown argument $a" >&2; exit 2 ;;
  esac
done
[ ${#platforms[@]} -eq 0 ] && platforms=(arm64 windows)
status=0
report_fail() { echo "test-platforms: $1: FAILED: $2"; status=1; }

# the x86-64 outputs every platform is compared with, from two runs
ref=$root/build/platform_outputs
if { [ -f build/CMakeCache.txt ] || cmake -S . -B build -DORVEX_FAMILIES=all >/dev/null; } &&
   cmake --build build -j "$jobs" --target orvex_outputs >/dev/null &&
   build/tests/orvex_outputs --dump >"$ref.0.txt" 2>/dev/null &&
   build/tests/orvex_outputs --dump >"$ref.1.txt" 2>/dev/null; then
  :
else
  for p in "${platforms[@]}"; do report_fail "$p" "the x86-64 outputs could not be made (build/tests/orvex_outputs --dump)"; done
  exit 1
fi

wine64_bin() {
  command -v wine64 2>/dev/null || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; }
}

for p in "${platforms[@]}"; do
  out=build-$p
  hosts=$root/build-hosts/libpd-$p
  log=$root/build-hosts/$p-test.log
  mkdir -p build-hosts
  if ! bash scripts/build-libpd.sh "$p" >"$log" 2>&1; then
    report_fail "$p" "libpd could not be built for it: $(grep FAILED "$log" | tail -n1)"
    continue
  fi
  env_run=()
  case "$p" in
    arm64)
      toolchain=cmake/toolchain-aarch64-linux.cmake
      libpd=$hosts/libpd/libpd.so
      extra=()
      command -v qemu-aarch64 >/dev/null || { report_fail "$p" "no qemu-aarch64 (scripts/install-deps.sh --platforms installs qemu-user)"; continue; }
      if ! qemu-aarch64 -L /usr/aarch64-linux-gnu /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1 --help >/dev/null 2>&1; then
        report_fail "$p" "qemu-aarch64 does not start an arm64 program here"
        continue
      fi ;;
    windows)
      toolchain=cmake/toolchain-x86_64-w64-mingw32.cmake
      libpd=$hosts/libpd/libpd.lib
      extra=(-DORVEX_PD_IMPORT_LIB="$libpd")
      wine=$(wine64_bin)
      [ -n "$wine" ] || { report_fail "$p" "no wine64 (scripts/install-deps.sh --platforms installs it)"; continue; }
      # a Windows of its own for the tests, made on first use
      env_run=(env WINEPREFIX="$root/build-hosts/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
      if ! "${env_run[@]}" timeout 300 "$wine" cmd /c exit >"$log.wine" 2>&1; then
        report_fail "$p" "wine64 does not start here: $(tail -n1 "$log.wine")"
        continue
      fi ;;
  esac
  # --compare-only: the modules and orvex_outputs alone
  target=()
  [ $compare_only -eq 1 ] && target=(--target orvex_outputs)
  if ! cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
         -DORVEX_FAMILIES=all -DORVEX_PD_INCLUDE_DIR="$hosts/src" -DORVEX_LIBPD="$libpd" \
         -DORVEX_REFERENCE_DUMP="$ref" "${extra[@]}" >"$log" 2>&1 ||
     ! cmake --build "$out" -j "$jobs" "${target[@]}" >>"$log" 2>&1; then
    grep -E "error|Error" "$log" | head -n 20
    report_fail "$p" "the modules or the tests did not build (log: $log)"
    continue
  fi
  filter=()
  [ $compare_only -eq 1 ] && filter=(-R '^platform_outputs$')
  if "${env_run[@]}" ctest --test-dir "$out" -j "$jobs" --output-on-failure "${filter[@]}" >"$log.ctest" 2>&1; then
    echo "test-platforms: $p: passed ($(grep -E '^[0-9]+% tests passed' "$log.ctest"))"
  else
    grep -vE "^(bind|if|set|\}| )" "$log.ctest" | grep -E -A12 "Failure|\*\*\*|FAILED" | head -n 80
    report_fail "$p" "$(grep -E 'tests passed|No tests were found' "$log.ctest" | tail -n1) (log: $log.ctest)"
  fi
done
exit $status
