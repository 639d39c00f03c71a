#!/usr/bin/env bash
# The installed library and its deken package:
#   - cmake --install honours --prefix and DESTDIR, and puts only Pd files
#     into the library folder (the tools and the shim go to bin/ and lib/);
#   - the deken target makes orvex[vX.Y.Z](<os>-<cpu>-32)(<os>-<cpu>-64).dek,
#     its .dek.txt (one line per built object) and .dek.sha256;
#   - the package holds both float sizes in one orvex/ folder: every object's
#     single-precision module (.pd_linux) and double one (.<os>-<cpu>-64.so),
#     each linked to the support library of its own float size;
#   - the unpacked package is a folder from which `pd -path` loads every
#     object without an error, and so does the double-precision host (the
#     double build's tests/orvex_outputs on the double libpd).
#   - with the other platforms' cross builds (ORVEX_DEKEN_PLATFORM_BUILDS),
#     the name lists each of them too, every object has each platform's
#     module beside its support library, and each platform's host (its
#     orvex_outputs under qemu-aarch64 or wine64) loads every class from the
#     unpacked folder: on Windows, with orvex_shared.dll found beside them.
#   test_package.sh <build folder> <double build folder> [<cross build folder>...]
set -uo pipefail
build=$1
double=${2:-}
shift 2 2>/dev/null || shift $#
platform_builds=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# installation into a staging root under a prefix of our choice
DESTDIR="$tmp/root" cmake --install "$build" --prefix /opt/pdtest >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install"; }
lib="$tmp/root/opt/pdtest/lib/pd/extra/orvex"
[ -f "$lib/orvex-meta.pd" ] || fail "no orvex-meta.pd in $lib"
# a build of every family also installs the overview and the examples
complete=0
[ -f "$build/orvex/orvex-help.pd" ] && complete=1
if [ $complete -eq 1 ]; then
  [ -f "$lib/orvex-help.pd" ] || fail "no orvex-help.pd in $lib"
  [ -d "$lib/examples" ] || fail "no examples in $lib"
fi
# a build with the HTML reference installs it in the folder, beside the help
# patches whose browse boxes name doc/<object>.html
doc=0
[ -f "$build/orvex/doc/index.html" ] && doc=1
if [ $doc -eq 1 ]; then
  [ -f "$lib/doc/index.html" ] || fail "no doc/index.html in $lib"
  while read -r name setup family; do
    [ -f "$lib/doc/$name.html" ] || fail "no page doc/$name.html in $lib"
  done < "$build/orvex_objects.txt"
fi
[ -f "$lib/liborvex_shared.so" ] || fail "no support library in $lib"
while IFS= read -r f; do
  case "$f" in
    *.pd_linux|*.pd|liborvex_shared.so|LICENSE.txt) ;;
    doc/*.html|doc/style.css|doc/*.js|doc/img/*.png) ;;   # the HTML reference
    *) fail "not a Pd file in the library folder: $f" ;;
  esac
done < <(cd "$lib" && find . -type f | sed 's|^\./||; s|^examples/||')
for tool in tarnel_show_message libxcb_probe; do
  if [ -n "$(find "$build" -name "$tool" -type f -perm -u+x 2>/dev/null | head -n1)" ]; then
    [ -x "$tmp/root/opt/pdtest/bin/$tool" ] || fail "$tool not in bin/"
  fi
done
while read -r name setup family; do
  [ -f "$lib/$name.pd_linux" ] || fail "$name.pd_linux not installed"
done < "$build/orvex_objects.txt"

# the package
rm -f "$build"/orvex*.dek "$build"/orvex*.dek.txt "$build"/orvex*.dek.sha256
cmake --build "$build" --target deken >"$tmp/deken.log" 2>&1 || { cat "$tmp/deken.log"; fail "deken target"; }
shopt -s nullglob
deks=("$build"/orvex\[v*\]\(*-*-*\)*.dek)
[ "${#deks[@]}" -eq 1 ] || { fail "expected one package, found ${#deks[@]}"; exit 1; }
dek=${deks[0]}
version=$(sed -n 's/^project(orvex VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
archs=""
for b in "${platform_builds[@]}"; do archs+="($(cut -d' ' -f1 "$b/orvex_platform.txt"))"; done
case "$(basename "$dek")" in
  "orvex[v$version](Linux-"*"-32)(Linux-"*"-64)$archs.dek") ;;
  *) fail "package name $(basename "$dek") does not carry version $version and both float sizes" ;;
esac
[ "$(cat "$dek.sha256")" = "$(sha256sum "$dek" | cut -d' ' -f1)" ] || fail "checksum does not match"
python3 -m zipfile -e "$dek" "$tmp/unpacked" || fail "unzip"
[ "$(ls "$tmp/unpacked")" = "orvex" ] || fail "the package holds more than the orvex folder"
grep -q "VERSION $version" "$tmp/unpacked/orvex/orvex-meta.pd" || fail "meta patch version"
if [ $doc -eq 1 ]; then
  [ -f "$tmp/unpacked/orvex/doc/index.html" ] || fail "no doc/index.html in the package"
  [ "$(ls "$tmp/unpacked/orvex/doc/img" | wc -l)" -eq "$(ls "$build/orvex/doc/img" | wc -l)" ] ||
    fail "the package's doc/img does not hold every picture"
fi

# the object list: one line per built object, name TAB description
cut -f1 "$dek.txt" | sort > "$tmp/listed"
cut -d' ' -f1 "$build/orvex_objects.txt" | sort > "$tmp/built"
diff "$tmp/built" "$tmp/listed" >"$tmp/diff" || { cat "$tmp/diff"; fail "object list differs from the built objects"; }
awk -F'\t' 'NF != 2 || $2 == "" {print; bad=1} END {exit bad}' "$dek.txt" || fail "object list lines without a description"

# both float sizes, each module with the support library of its own
u="$tmp/unpacked/orvex"
[ -f "$u/liborvex_shared.so" ] && [ -f "$u/liborvex_shared64.so" ] ||
  fail "the package lacks a support library (liborvex_shared.so, liborvex_shared64.so)"
while read -r name setup family; do
  [ -f "$u/$name.pd_linux" ] || fail "$name.pd_linux not in the package"
  d=("$u/$name".linux-*-64.so)
  [ "${#d[@]}" -eq 1 ] || fail "$name: ${#d[@]} double-precision modules in the package"
done < "$build/orvex_objects.txt"
for m in "$u"/*.pd_linux "$u"/*.linux-*-64.so; do
  needed=$(readelf -d "$m" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  case "$m" in
    *.pd_linux) own=liborvex_shared.so; other=liborvex_shared64.so ;;
    *) own=liborvex_shared64.so; other=liborvex_shared.so ;;
  esac
  if echo "$needed" | grep -qx "$other"; then fail "$(basename "$m") links $other, not $own"; fi
done
help_count=$(find "$u" -maxdepth 1 -name '*-help.pd' | wc -l)
[ "$help_count" -eq "$(python3 -m zipfile -l "$dek" | grep -c -- '-help.pd ')" ] ||
  fail "help patches listed more than once in the package"

# every object loads from the unpacked folder
patch="$tmp/all.pd"
{
  echo "#N canvas 0 0 600 400 12;"
  y=10
  n=0
  while read -r name setup family; do y=$((y + 20)); n=$((n + 1)); echo "#X obj 10 $y $name;"; done < "$build/orvex_objects.txt"
  # a marker at the end proves the whole patch was read
  echo "#X obj 300 10 loadbang;"
  echo "#X obj 300 40 print orvex-package-loaded;"
  echo "#X connect $n 0 $((n + 1)) 0;"
} > "$patch"
preload=()
if [ -n "${ORVEX_PD_PRELOAD:-}" ]; then
  preload=(env "LD_PRELOAD=$ORVEX_PD_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
fi
out=$(cd "$tmp" && timeout 60 "${preload[@]}" pd -nogui -noaudio -nomidi -stderr -batch -path "$tmp/unpacked/orvex" \
      -open "$patch" -send "pd quit" 2>&1)
echo "$out" | grep -q "orvex-package-loaded: bang" || { echo "$out"; fail "pd did not read the whole patch"; }
# lines objects print by design at creation: "CONSOLE <text>" in the META of
# their help patches
sed -n 's/^#X text -\{0,1\}[0-9]* -\{0,1\}[0-9]* CONSOLE \(.*\);$/\1/p' "$tmp/unpacked/orvex/"*-help.pd |
  sed 's/, f [0-9]*$//; s/ \\,/,/g; s/\\//g' > "$tmp/designed"
if echo "$out" | grep -E "couldn't create|error" | sed 's/^error: //' | grep -vxF -f "$tmp/designed"; then
  fail "objects did not load cleanly from the package"
fi
# the demo in the package finds the objects by itself ([declare -path ..])
if [ $complete -eq 1 ]; then
  out=$(cd "$tmp" && timeout 60 "${preload[@]}" pd -nogui -noaudio -nomidi -stderr -batch \
        -open "$tmp/unpacked/orvex/examples/demo.pd" -send "pd quit" 2>&1)
  if echo "$out" | grep -E "couldn't create|error"; then fail "the packaged demo does not load"; fi
fi

# and in the double-precision host: each class created and run from the
# unpacked folder (orvex_outputs --dump prints "not created" for a class that
# is not)
host="$double/tests/orvex_outputs"
if [ -z "$double" ] || [ ! -x "$host" ]; then
  fail "no double-precision host at $host: build the double libpd (scripts/build-libpd.sh) and set ORVEX_DOUBLE_LIBPD"
else
  ORVEX_MODULE_DIR="$u" timeout 120 "$host" --dump > "$tmp/double.txt" 2>&1 || fail "the double host stopped (status $?)"
  sed -n 's/^== \([^ ]*\)$/\1/p' "$tmp/double.txt" | sort > "$tmp/ran"
  diff "$tmp/built" "$tmp/ran" >"$tmp/diff" || { cat "$tmp/diff"; fail "the double host did not run every class"; }
  if grep -B1 -x 'not created' "$tmp/double.txt" | grep '^== '; then
    fail "classes the double host did not create from the package"
  fi
fi

# and on each other platform: its modules and support library in the
# package, every class created and run from the unpacked folder by that
# platform's host
root=$(cd "$(dirname "$0")/.." && pwd)
for b in "${platform_builds[@]}"; do
  read -r arch suffix shared < "$b/orvex_platform.txt"
  [ -f "$u/$shared" ] || fail "$arch: no $shared in the package"
  while read -r name setup family; do
    [ -f "$u/$name$suffix" ] || fail "$arch: $name$suffix not in the package"
  done < "$build/orvex_objects.txt"
  case "$arch" in
    Windows-*) host=("$b/tests/orvex_outputs.exe")
               run=(env WINEPREFIX="$root/build-hosts/wine" WINEDEBUG=-all /usr/lib/wine/wine64) ;;
    Linux-arm64-*) host=("$b/tests/orvex_outputs")
                   run=(qemu-aarch64 -L /usr/aarch64-linux-gnu) ;;
    *) fail "$arch: no host known to run it"; continue ;;
  esac
  if [ ! -f "${host[0]}" ]; then
    fail "$arch: no host at ${host[0]} (scripts/test-platforms.sh builds it)"
    continue
  fi
  ORVEX_MODULE_DIR="$u" timeout 300 "${run[@]}" "${host[@]}" --dump > "$tmp/$arch.raw" 2>/dev/null ||
    fail "$arch: the host stopped (status $?)"
  # (Windows' C runtime ends its lines with CR LF)
  tr -d '\r' < "$tmp/$arch.raw" > "$tmp/$arch.txt"
  sed -n 's/^== \([^ ]*\)$/\1/p' "$tmp/$arch.txt" | sort > "$tmp/ran"
  diff "$tmp/built" "$tmp/ran" >"$tmp/diff" || { head "$tmp/diff"; fail "$arch: the host did not run every class"; }
  if grep -a -B1 -x 'not created' "$tmp/$arch.txt" | grep -a '^== '; then
    fail "$arch: classes its host did not create from the package"
  fi
done

[ $status -eq 0 ] && echo "package: $(basename "$dek"), $(wc -l < "$dek.txt") objects listed"
exit $status
