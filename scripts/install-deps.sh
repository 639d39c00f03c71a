#!/usr/bin/env bash
# Installs what orvex needs to build, test and play its demo on a Debian machine.
# Idempotent: packages already present are left alone. Needs root (or sudo).
#   install-deps.sh [--platforms]
# --platforms also installs what the builds and tests for the other platforms
# need: the cross compilers for Linux arm64 and for Windows (mingw-w64),
# qemu-user and wine64 to run their tests, and dpkg-dev to unpack Pd's source.
#
# Pd 0.54 or later is required (multichannel signals). Where the release's own
# archive is too old (Debian 12 ships 0.53.1) the release's backports suite is
# enabled, reusing the mirror URI of the machine's existing Debian entry.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PKGS=(build-essential cmake pkg-config googletest libgtest-dev libgmock-dev
      libbenchmark-dev libx11-dev libsndfile1-dev xvfb x11-utils xclip xdotool
      imagemagick sox binutils xfonts-base chromium libhwy-dev)
# chromium (headless) opens the HTML reference in the test of its pages and
# search box; libhwy-dev is Highway's header-only vector maths.
# puredata-gui is the host's window (scripts/demo.sh --gui, the screenshot
# test, the end-to-end test of the input objects); it comes from the same
# suite as puredata-core
PD_PKGS=(puredata-core puredata-gui puredata-dev libpd-dev)
PLATFORM_PKGS=(g++-aarch64-linux-gnu gcc-aarch64-linux-gnu g++-mingw-w64-x86-64-posix
               gcc-mingw-w64-x86-64-posix qemu-user wine64 dpkg-dev)
for arg in "$@"; do
  case "$arg" in
    --platforms) PKGS+=("${PLATFORM_PKGS[@]}") ;;
    *) echo "install-deps: unknown argument $arg" >&2; exit 2 ;;
  esac
done

have_all() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

pd_new_enough() {
  # true when the installed puredata-core is 0.54 or later
  local v
  v=$(dpkg-query -W -f='${Version}' puredata-core 2>/dev/null) || return 1
  dpkg --compare-versions "$v" ge 0.54
}

if have_all "${PKGS[@]}" "${PD_PKGS[@]}" && pd_new_enough; then
  echo "install-deps: everything is installed"
  exit 0
fi

updated=0
apt_update() { if [ $updated -eq 0 ]; then $SUDO apt-get update -qq; updated=1; fi; }

# Candidate version of a package from the currently enabled sources.
candidate() { apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2}'; }

apt_update
pd_cand=$(candidate puredata-core)
backports=""
if [ -z "$pd_cand" ] || [ "$pd_cand" = "(none)" ] || dpkg --compare-versions "$pd_cand" lt 0.54; then
  . /etc/os-release
  codename="${VERSION_CODENAME:-bookworm}"
  backports="${codename}-backports"
  list=/etc/apt/sources.list.d/orvex-backports.list
  if [ ! -f "$list" ]; then
    . "$(dirname "$0")/debian-mirror.sh"
    uri=$(debian_mirror_uri "$codename")
    if [ -z "$uri" ]; then
      echo "install-deps: no Debian source entry found to derive the backports URI from" >&2
      exit 1
    fi
    echo "deb $uri $backports main" | $SUDO tee "$list" >/dev/null
  fi
  updated=0
  apt_update
fi

$SUDO apt-get install -y -qq --no-install-recommends "${PKGS[@]}" >/dev/null
if [ -n "$backports" ]; then
  $SUDO apt-get install -y -qq --no-install-recommends -t "$backports" "${PD_PKGS[@]}" >/dev/null
else
  $SUDO apt-get install -y -qq --no-install-recommends "${PD_PKGS[@]}" >/dev/null
fi

if ! pd_new_enough; then
  echo "install-deps: Pd 0.54 or later could not be installed" >&2
  exit 1
fi
echo "install-deps: done (Pd $(dpkg-query -W -f='${Version}' puredata-core))"
