#!/bin/sh
# test_libxcb_probe.sh PROBE STUBDIR
# Runs the probe against stub libraries put first on the library path and
# against the system's libxcb, checking output and exit status.
probe=$1
stubs=$2
failed=0
passed=0

check() { # name libpath expected-output expected-status
  if [ -n "$2" ]; then
    out=$(LD_LIBRARY_PATH="$2" timeout 60 "$probe" ignored args; echo "rc=$?")
  else
    out=$(timeout 60 "$probe"; echo "rc=$?")
  fi
  want=$(printf '%s\nrc=%s' "$3" "$4")
  if [ "$out" = "$want" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  got:  %s\n  want: %s\n' "$1" "$out" "$want"
  fi
}

check recent  "$stubs/recent" "libxcb is recent enough. We can use it" 0
check old     "$stubs/old"    "No xcb_discard_reply64 in libxcb" 254
check missing "$stubs/broken" "Could not find libxcb" 255
# a library with the symbol but under another file name does not count
check other-name "$stubs/plainname:$stubs/broken" "Could not find libxcb" 255
check other-name-old "$stubs/plainname:$stubs/old" "No xcb_discard_reply64 in libxcb" 254
# Debian's libxcb has had the function since 1.11
check system "" "libxcb is recent enough. We can use it" 0

# the library must be loaded at run time, never linked
if readelf -d "$probe" | grep NEEDED | grep -q libxcb; then
  failed=$((failed + 1))
  echo "FAIL the probe links libxcb"
else
  passed=$((passed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
