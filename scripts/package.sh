#!/usr/bin/env bash
# Makes the deken package of every platform built here, in build/:
#   orvex[vX.Y.Z](Linux-amd64-32)(Linux-amd64-64)(Linux-arm64-32)(Windows-amd64-32).dek
# with its object list (.dek.txt) and checksum (.dek.sha256): one orvex/
# folder holding each platform's modules and support library under the names
# its Pd loads, the help patches once. It installs what it needs (the cross
# toolchains among them), builds the hosts from Pd's own source, the
# x86-64 builds of both float sizes and the cross builds (each checked first:
# every class created on its platform and compared with x86-64), then the
# package. No arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ORVEX_JOBS:-$(nproc)}
bash scripts/install-deps.sh --platforms
bash scripts/build-libpd.sh
cmake -S . -B build -DORVEX_FAMILIES=all >/dev/null
cmake --build build -j "$jobs" --target orvex_modules orvex_outputs >/dev/null
# the cross builds, and every class checked on its platform
bash scripts/test-platforms.sh --compare-only arm64 windows
cmake -S . -B build -DORVEX_DEKEN_PLATFORM_BUILDS="$root/build-arm64;$root/build-windows" >/dev/null
rm -f build/orvex*.dek build/orvex*.dek.txt build/orvex*.dek.sha256
cmake --build build --target deken
ls build/orvex*.dek
