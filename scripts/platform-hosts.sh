#!/usr/bin/env bash
# Builds libpd for the other platforms from the installed Pd's own source
# (scripts/pd-source.sh), cached in build-hosts/:
#   build-hosts/libpd-arm64/    libpd.so for Linux on 64-bit ARM (aarch64-linux-gnu-gcc)
#   build-hosts/libpd-windows/  pd.dll and its import library libpd.lib for
#                               64-bit Windows (mingw-w64)
# Each folder also holds the Pd headers (include/). Usage:
#   platform-hosts.sh [arm64|windows]...   (default: both)
# A platform is rebuilt only when the Pd version or this script changes.
# Exits non-zero, naming the platform and the reason, when one cannot be built.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ORVEX_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
src=build-hosts/pd-src
platforms=("$@")
[ ${#platforms[@]} -eq 0 ] && platforms=(arm64 windows)
status=0
fail() { echo "platform-hosts: FAILED: $1: $2" >&2; status=1; }

bash scripts/pd-source.sh "$src" >/dev/null || { echo "platform-hosts: FAILED: the Pd source could not be unpacked" >&2; exit 1; }
version=$(cat "$src/.orvex-version")
stamp_of() { echo "$version $(sha256sum "$root/scripts/platform-hosts.sh" | cut -c1-16)"; }

# The host as the modules are built for it: one instance, single precision
# (libpd's makefile alone would make a multi-instance library).
cppflags="-DPD -DUSEAPI_DUMMY -DPD_INTERNAL -DHAVE_UNISTD_H -I../src -DLIBPD_EXTRA"

build_one() {
  local p=$1 out=build-hosts/libpd-$1 cc make_args=()
  case "$p" in
    arm64)
      cc=aarch64-linux-gnu-gcc
      make_args=(CC="$cc") ;;
    windows)
      cc=x86_64-w64-mingw32-gcc-posix
      # -static: the C runtime and the threads library inside pd.dll, so that
      # nothing but Windows' own libraries needs to sit beside it
      make_args=(OS=Windows_NT CC="$cc" MORELDFLAGS=-static) ;;
    *) fail "$p" "unknown platform (arm64, windows)"; return ;;
  esac
  if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$(stamp_of)" ]; then
    echo "platform-hosts: $p: libpd for Pd $version already in $out"
    return
  fi
  command -v "$cc" >/dev/null || { fail "$p" "no $cc (scripts/install-deps.sh --platforms installs it)"; return; }
  # a copy of libpd/ beside src/, so that each platform builds in its own folder
  local work="$src/libpd-build-$p"
  rm -rf "$work" "$out"
  cp -r "$src/libpd" "$work"
  echo "platform-hosts: $p: building libpd for Pd $version"
  if ! make -C "$work" -j "$jobs" "${make_args[@]}" CPPFLAGS="$cppflags" libpd >"$work/build.log" 2>&1; then
    tail -n 20 "$work/build.log" >&2
    fail "$p" "libpd did not build (log: $work/build.log)"
    return
  fi
  mkdir -p "$out/include"
  case "$p" in
    arm64) cp "$work/libpd.so" "$out/" ;;
    windows) cp "$work/pd.dll" "$work/libpd.lib" "$out/" ;;
  esac
  cp "$src"/src/m_pd.h "$src"/src/m_imp.h "$src"/src/g_canvas.h "$src"/src/s_stuff.h \
     "$src"/src/z_libpd.h "$src"/src/z_print_util.h "$out/include/" ||
    { fail "$p" "the Pd headers are missing from $src/src"; return; }
  stamp_of > "$out/.stamp"
  echo "platform-hosts: $p: libpd in $out"
}

for p in "${platforms[@]}"; do build_one "$p"; done
exit $status
