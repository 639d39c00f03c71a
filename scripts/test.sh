#!/usr/bin/env bash
# Configures, builds and runs every test:
#   1. the hosts built from the installed Pd's own source (scripts/build-libpd.sh):
#      libpd for double precision and libpd with instances on threads, and the
#      double-precision build on the first;
#   2. the modules built for a multi-instance host: every class in eight
#      instances on eight threads (test_instances), plainly and under
#      ThreadSanitizer, and the symbol check;
#   3. a build under AddressSanitizer, UBSan and LeakSanitizer running every
#      object test and the brief fuzz over every class (the fuzz_brief test);
#   4. the ordinary build, with the HTML reference: every test (objects, tools,
#      the real-pd smoke test, the package of both float sizes, the reference
#      in headless Chromium, and the benchmark in its brief mode, which proves
#      it runs);
#   5. the double-precision build on the double libpd: the object tests and
#      every class's output against the ordinary build's;
#   6. the other platforms (scripts/test-platforms.sh), each against a libpd
#      built for it from Pd's own source: Linux arm64 under qemu-aarch64 and,
#      when wine64 is installed here, Windows x86-64 under wine64; every class
#      created there and its output compared with the ordinary build's.
#   test.sh [--platforms]
# --platforms runs the other platforms alone, with all their in-process tests.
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
  # CI: every class created and compared with the ordinary build's output;
  # --platforms: all the in-process tests
  local mode=(--compare-only)
  [ $only_platforms -eq 1 ] && mode=()
  bash scripts/test-platforms.sh "${mode[@]}" "${plats[@]}" || fail "other platforms"
  platform_builds=""
  local p
  for p in "${plats[@]}"; do platform_builds+="${platform_builds:+;}$PWD/build-$p"; done
}
if [ $only_platforms -eq 1 ]; then
  platforms
  exit "$status"
fi

echo "== hosts from Pd's own source (libpd: double precision; instances on threads)"
libpd_double="$PWD/build-hosts/libpd-double/libpd/libpd.so"
libpd_multi="$PWD/build-hosts/libpd-multi/libpd/libpd.so"
bash scripts/build-libpd.sh || { echo "test.sh: FAILED: building the hosts from Pd's source (see above)"; exit 1; }

# built first: the packages of the sanitized and the ordinary build take
# their 64-bit modules from it; its tests compare with the ordinary build's
# outputs, so they run last
echo "== double-precision build on the double libpd (PD_FLOATSIZE=64)"
double_built=0
if cmake -S . -B build-double -DORVEX_DOUBLE=ON -DORVEX_TOOLS=OFF -DORVEX_FAMILIES=all \
     -DORVEX_LIBPD="$libpd_double" -DORVEX_REFERENCE_BUILD="$PWD/build" >/dev/null &&
   cmake --build build-double -j "$jobs" >/dev/null; then
  double_built=1
else
  fail "double-precision build"
fi

echo "== multi-instance build on the threaded libpd (PDINSTANCE, PDTHREADS)"
if cmake -S . -B build-multi -DORVEX_MULTI_INSTANCE=ON -DORVEX_TOOLS=OFF -DORVEX_FAMILIES=all \
     -DORVEX_LIBPD="$libpd_multi" >/dev/null && cmake --build build-multi -j "$jobs" >/dev/null; then
  ctest --test-dir build-multi --output-on-failure || fail "multi-instance test"
else
  fail "multi-instance build"
fi

echo "== the multi-instance test under ThreadSanitizer"
if cmake -S . -B build-tsan -DORVEX_MULTI_INSTANCE=ON -DORVEX_TSAN=ON -DORVEX_TOOLS=OFF \
     -DORVEX_FAMILIES=all -DORVEX_LIBPD="$libpd_multi" >/dev/null &&
   cmake --build build-tsan -j "$jobs" >/dev/null; then
  ctest --test-dir build-tsan --output-on-failure || fail "multi-instance test under ThreadSanitizer"
else
  fail "ThreadSanitizer build"
fi

echo "== sanitized build (AddressSanitizer, UBSan, LeakSanitizer)"
if cmake -S . -B build-asan -DORVEX_SANITIZE=ON -DORVEX_TOOLS=OFF -DORVEX_FAMILIES=all \
     -DORVEX_DOUBLE_BUILD="$PWD/build-double" >/dev/null &&
   cmake --build build-asan -j "$jobs" >/dev/null; then
  # the tests carry their sanitizer options (leak checks on, the host's own
  # leaks suppressed by tests/lsan.supp): see tests/CMakeLists.txt
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || fail "sanitized tests"
else
  fail "sanitized build"
fi

echo "== ordinary build"
if cmake -S . -B build -DORVEX_FAMILIES=all -DORVEX_TOOLS=ON -DORVEX_BENCH=ON \
     -DORVEX_DOUBLE_BUILD="$PWD/build-double" >/dev/null &&
   cmake --build build -j "$jobs" >/dev/null; then
  bash scripts/check-multi-instance.sh build/orvex build-multi/orvex || fail "multi-instance symbol check"
  # the other platforms before the tests: their outputs are compared with
  # this build's, and the package test takes their modules too
  platforms
  cmake -S . -B build -DORVEX_DEKEN_PLATFORM_BUILDS="$platform_builds" >/dev/null ||
    fail "configuring the package of every platform"
  ctest --test-dir build -j "$jobs" --output-on-failure || fail "tests"
else
  fail "ordinary build"
  echo "test.sh: arm64, windows: not tested: their outputs are compared with the ordinary build's"
fi

echo "== double-precision tests on the double libpd"
if [ "$double_built" -eq 1 ]; then
  ctest --test-dir build-double -j "$jobs" --output-on-failure || fail "double-precision tests"
fi

exit "$status"
