# Sourced by the scripts that add a suite of the machine's own Debian mirror
# (install-deps.sh: the release's backports; pd-source.sh: the source index).
#
# debian_mirror_uri <codename> prints the URI of the first Debian entry that
# serves the release itself (not its security suite): a deb822 .sources file
# first, then one-line entries. Prints nothing when there is none.
debian_mirror_uri() {
  local codename="$1" f uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v c="$codename" '
      /^URIs:/ {u=$2} /^Suites:/ {for (i=2;i<=NF;i++) if ($i==c) s=1}
      /^$/ {if (s && u!="") {print u; exit} u=""; s=0}
      END {if (s && u!="") print u}' "$f" | head -n1)
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ]; then
    uri=$(grep -h -E "^deb[[:space:]]" /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          grep -v -- "-security" | awk -v c="$codename" '$3==c || $3==c"-backports" {print $2; exit}')
  fi
  [ -n "$uri" ] && echo "$uri"
  return 0
}
