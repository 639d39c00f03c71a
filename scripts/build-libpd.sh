#!/usr/bin/env bash
# Builds libpd variants from the installed Pd's own source (scripts/pd-source.sh)
# with that source's libpd/Makefile, as Pd's makers build it, each in a folder
# of its own under build-hosts/ and kept there: a variant is built again only
# when the Pd version or its make variables change.
#
#   scripts/build-libpd.sh                    the variants the tests use:
#       double  single instance, PD_FLOATSIZE=64 (a double-precision Pd)
#       multi   multi-instance with threads (PDINSTANCE, PDTHREADS)
#   scripts/build-libpd.sh arm64|windows     the hosts of the other platforms,
#       single instance and precision, with Debian's cross compilers:
#       libpd.so for Linux arm64; pd.dll and its import library libpd.lib
#       for Windows x86-64 (the C runtime and threads linked in, -static)
#   scripts/build-libpd.sh double|multi|arm64|windows
#       one of the named variants (arm64 and windows with the cross compilers)
#   scripts/build-libpd.sh <variant> VAR=value [VAR=value ...]
#       one variant under build-hosts/libpd-<variant>, the make variables given
#       to the makefile as they are (CC=..., MORECFLAGS=..., CPPFLAGS=...)
#
# Sourced, it defines build_libpd <variant> [VAR=value ...] for scripts that
# build further variants (other compilers or platforms: CC=..., OS=Windows_NT
# for the makefile's Windows branch). Each variant's folder holds the shared
# library (libpd.so here) and libpd.a under libpd/, and a link to the source's
# headers (src/). Every failure names its step.
#
# The makefile always compiles with -DPDINSTANCE, and m_pd.h turns PDTHREADS
# on by default, so the multi-instance variant takes its flags unchanged; a
# single-instance variant replaces CPPFLAGS with the makefile's own list
# without -DPDINSTANCE.
hosts_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
hosts_dir="${ORVEX_HOSTS_DIR:-$hosts_root/build-hosts}"
LIBPD_SINGLE_CPPFLAGS="-DPD -DUSEAPI_DUMMY -DPD_INTERNAL -DHAVE_UNISTD_H -I../src -DLIBPD_EXTRA"

build_libpd() {
  local variant="$1"; shift
  local src="$hosts_dir/pd-src" dir="$hosts_dir/libpd-$variant"
  bash "$hosts_root/scripts/pd-source.sh" "$src" >/dev/null ||
    { echo "build-libpd: FAILED: getting the Pd source (scripts/pd-source.sh)" >&2; return 1; }
  [ -f "$src/libpd/Makefile" ] ||
    { echo "build-libpd: FAILED: $src has no libpd/Makefile" >&2; return 1; }
  local stamp
  stamp="$(cat "$src/.orvex-version") $*"
  # libpd.a: the makefile names the shared library after the platform
  # (libpd.so, libpd.dylib, pd.dll), the static one alike everywhere
  if [ -f "$dir/libpd/libpd.a" ] && [ "$(cat "$dir/.orvex-build" 2>/dev/null)" = "$stamp" ]; then
    echo "build-libpd: libpd-$variant already built ($stamp)"
    return 0
  fi
  echo "build-libpd: building libpd-$variant ($stamp)"
  rm -rf "$dir"
  mkdir -p "$dir/libpd"
  # the makefile finds the sources as ../src and ../extra
  ln -s "$src/src" "$dir/src"
  ln -s "$src/extra" "$dir/extra"
  cp "$src/libpd/Makefile" "$dir/libpd/Makefile"
  local jobs="${ORVEX_JOBS:-$(nproc)}"
  if ! make -C "$dir/libpd" -j "$jobs" libpd "$@" >"$dir/build.log" 2>&1; then
    tail -n 30 "$dir/build.log" >&2
    echo "build-libpd: FAILED: make of libpd-$variant (log: $dir/build.log)" >&2
    return 1
  fi
  rm -f "$dir"/libpd/*.o
  echo "$stamp" > "$dir/.orvex-build"
  echo "build-libpd: libpd-$variant in $dir/libpd"
}

# The named variants with their make variables; any other name takes the
# variables given after it.
build_named_variant() {
  case "$1" in
    double) build_libpd double "CPPFLAGS=$LIBPD_SINGLE_CPPFLAGS" "MORECFLAGS=-DPD_FLOATSIZE=64" ;;
    multi) build_libpd multi "MORECFLAGS=-DPDINSTANCE=1 -DPDTHREADS=1" ;;
    arm64) build_libpd arm64 CC=aarch64-linux-gnu-gcc "CPPFLAGS=$LIBPD_SINGLE_CPPFLAGS" ;;
    windows) build_libpd windows OS=Windows_NT CC=x86_64-w64-mingw32-gcc-posix MORELDFLAGS=-static \
      "CPPFLAGS=$LIBPD_SINGLE_CPPFLAGS" ;;
    *) echo "build-libpd: FAILED: no variant '$1' (double, multi, arm64, windows, or a name with make variables)" >&2
       return 1 ;;
  esac
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if [ $# -eq 1 ]; then
    build_named_variant "$1" || exit 1
  elif [ $# -gt 1 ]; then
    build_libpd "$@" || exit 1
  else
    build_named_variant double || exit 1
    build_named_variant multi || exit 1
  fi
fi
