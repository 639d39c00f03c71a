#!/usr/bin/env bash
# Configures, builds and runs every test:
#   1. the modules built for a multi-instance host (compile, link, symbol check),
#      and for a double-precision host (compile only);
#   2. a build under AddressSanitizer, UBSan and LeakSanitizer running every
#      object test and the brief fuzz over every class (the fuzz_brief test);
#   3. the ordinary build: every test (objects, tools, the real-pd smoke test,
#      and the benchmark in its brief mode, which proves it runs).
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
fail() { echo "test.sh: FAILED: $*"; status=1; }

bash scripts/install-deps.sh || exit 1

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

echo "== sanitized build (AddressSanitizer, UBSan, LeakSanitizer)"
if cmake -S . -B build-asan -DORVEX_SANITIZE=ON -DORVEX_TOOLS=OFF -DORVEX_FAMILIES=all >/dev/null &&
   cmake --build build-asan -j "$jobs" >/dev/null; then
  # the tests carry their sanitizer options (leak checks on, the host's own
  # leaks suppressed by tests/lsan.supp): see tests/CMakeLists.txt
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || fail "sanitized tests"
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
exit "$status"
