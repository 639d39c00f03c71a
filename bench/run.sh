#!/bin/sh
# Builds the modules and the benchmark (Release) and prints the table.
#   bench/run.sh                  full run, about a minute
#   bench/run.sh --brief          every case for a few blocks (what CI runs)
#   bench/run.sh --benchmark_filter=fm   only the cases whose name matches
# ORVEX_BENCH_BUILD names the build folder (default build-bench beside bench/),
# ORVEX_FAMILIES a subset of families to build (default: all), ORVEX_BENCH_JOBS
# the parallel build jobs (default: the processors).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEX_BENCH_BUILD:-$root/build-bench}
log="$build/bench-build.log"
mkdir -p "$build"
# always passed: a list left in the build folder's cache by an earlier run
# would otherwise keep leaving families out
families="-DORVEX_FAMILIES=${ORVEX_FAMILIES:-all}"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEX_BENCH=ON \
        -DORVEX_TESTS=OFF -DORVEX_TOOLS=OFF $families &&
       cmake --build "$build" --target orvex_bench -j "${ORVEX_BENCH_JOBS:-$(nproc)}"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "bench/run.sh: the build failed (whole log: $log)" >&2
    exit 1
fi
exec "$build/bench/orvex_bench" "$@"
