#!/usr/bin/env bash
# Unpacks the source of the installed Pd (Debian's source package of
# puredata, the same version as puredata-core, with Debian's patches applied)
# into the folder given as the first argument, default build-hosts/pd-src.
# Nothing is fetched when that folder already holds the same version.
#
# The deb-src entry for the installed version's suite is used only while
# fetching: it lives in a private sources list with private package lists
# (apt -o Dir::Etc::SourceList=...), so the machine's own sources are never
# changed and nothing is left to remove afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
dest="${1:-build-hosts/pd-src}"
step() { echo "pd-source: $*"; }
die() { echo "pd-source: FAILED: $*" >&2; exit 1; }

version=$(dpkg-query -W -f='${Version}' puredata-core 2>/dev/null) ||
  die "puredata-core is not installed (run scripts/install-deps.sh)"
if [ -f "$dest/.orvex-version" ] && [ "$(cat "$dest/.orvex-version")" = "$version" ]; then
  step "Pd $version source already in $dest"
  exit 0
fi
command -v dpkg-source >/dev/null || {
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null ||
    die "installing dpkg-dev (dpkg-source unpacks the source package)"
}

# The suite the installed version came from, and the mirror URI serving it.
. /etc/os-release
codename="${VERSION_CODENAME:-bookworm}"
case "$version" in
  *bpo*) suite="${codename}-backports" ;;
  *) suite="$codename" ;;
esac
. scripts/debian-mirror.sh
uri=$(debian_mirror_uri "$codename")
[ -n "$uri" ] || die "no Debian source entry found to derive the source URI from"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/lists/partial" "$tmp/work"
echo "deb-src $uri $suite main" > "$tmp/sources.list"
apt_opts=(-o Dir::Etc::SourceList="$tmp/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$tmp/lists" -o APT::Sandbox::User=root)
step "fetching the source of puredata $version ($suite)"
apt-get "${apt_opts[@]}" update -qq >/dev/null 2>"$tmp/err" ||
  { cat "$tmp/err" >&2; die "reading the source index of $suite"; }
(cd "$tmp/work" && apt-get "${apt_opts[@]}" source -qq --download-only "puredata=$version" >/dev/null 2>"$tmp/err") ||
  { cat "$tmp/err" >&2; die "downloading the source package puredata=$version"; }
dsc=$(ls "$tmp/work"/*.dsc | head -n1)
(cd "$tmp/work" && dpkg-source -x "$dsc" src >/dev/null 2>"$tmp/err") ||
  { cat "$tmp/err" >&2; die "unpacking $dsc"; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/work/src" "$dest"
echo "$version" > "$dest/.orvex-version"
step "Pd $version source in $dest"
