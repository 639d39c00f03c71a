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
#      every class's output against the ordinary build's.
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
fail() { echo "test.sh: FAILED: $*"; status=1; }

bash scripts/install-deps.sh || exit 1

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
  ctest --test-dir build -j "$jobs" --output-on-failure || fail "tests"
else
  fail "ordinary build"
fi

echo "== double-precision tests on the double libpd"
if [ "$double_built" -eq 1 ]; then
  ctest --test-dir build-double -j "$jobs" --output-on-failure || fail "double-precision tests"
fi
exit "$status"
