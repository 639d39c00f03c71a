#!/usr/bin/env bash
# Configures, builds and runs every test:
#   1. the modules built for a multi-instance host (compile, link, symbol check),
#      and for a double-precision host (compile only);
#   2. a build under AddressSanitizer and UBSan running every object test and
#      the brief fuzz over every class (the fuzz_brief test);
#   3. the ordinary build: every test (objects, tools, the real-pd smoke test,
#      and the benchmark in its brief mode, which proves it runs);
#   4. the other platforms (scripts/test-platforms.sh): the modules and the
#      in-process tests built for Linux arm64 and run under qemu-aarch64, and,
#      when wine64 runs here, built for Windows and run under wine64, each
#      against a libpd built for it from Pd's own source.
#   test.sh [--platforms]   (--platforms: the other platforms alone)
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
fail() { echo "test.sh: FAILED: $*"; status=1; }
only_platforms=0
for arg in "$@"; do
  case "$arg" in
    --platforms) only_platforms=1 ;;
    *) echo "test.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh --platforms || exit 1

platforms() {
  echo "== other platforms"
  local plats=(arm64)
  if command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; then
    plats+=(windows)
  else
    echo "test.sh: windows: not tested: wine64 is not installed here"
  fi
  bash scripts/test-platforms.sh "${plats[@]}" || fail "other platforms"
}
if [ $only_platforms -eq 1 ]; then
  platforms
  exit "$status"
fi

echo "== multi-instance modules"
if cmake -S . -B build-multi -DORVEX_MULTI_INSTANCE=ON -DORVEX_TESTS=OFF -DORVEX_TOOLS=OFF \
     -DORVEX_FAMILIES=all >/dev/null && cmake --build build-multi -j "$jobs" >/dev/null; then
  :
else
  fail "multi-instance build"
fi

echo "== modules for a double-precision host (PD_FLOATSIZE=64, compile only)"
if cmake -S . -B build-double -DORVEX_DOUBLE=ON -DORVEX_TESTS=OFF -DORVEX_TOOLS=OFF \
     -DORVEX_FAMILIES=all >/dev/null && cmake --build build-double -j "$jobs" >/dev/null; then
  :
else
  fail "double-precision build"
fi

echo "== sanitized build (AddressSanitizer, UBSan)"
if cmake -S . -B build-asan -DORVEX_SANITIZE=ON -DORVEX_TOOLS=OFF -DORVEX_FAMILIES=all >/dev/null &&
   cmake --build build-asan -j "$jobs" >/dev/null; then
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan -j "$jobs" --output-on-failure || fail "sanitized tests"
else
  fail "sanitized build"
fi

echo "== ordinary build"
if cmake -S . -B build -DORVEX_FAMILIES=all -DORVEX_TOOLS=ON -DORVEX_BENCH=ON >/dev/null &&
   cmake --build build -j "$jobs" >/dev/null; then
  bash scripts/check-multi-instance.sh build/orvex build-multi/orvex || fail "multi-instance symbol check"
  ctest --test-dir build -j "$jobs" --output-on-failure || fail "tests"
else
  fail "ordinary build"
fi

platforms
exit "$status"
