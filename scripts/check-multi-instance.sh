#!/usr/bin/env bash
# Checks modules built for a multi-instance host (PDINSTANCE, PDTHREADS):
# none may refer to the host's process-wide well-known symbols (s_signal,
# s_float, ...), and every module that the ordinary build links against them
# must reach them through the per-instance pointer pd_this instead.
#   scripts/check-multi-instance.sh <ordinary module folder> <multi-instance module folder>
set -u
single="$1"
multi="$2"
wellknown='^(s_pointer|s_float|s_symbol|s_bang|s_list|s_anything|s_signal|s__N|s__X|s_x|s_y|s_)$'
fail=0
count=0
for m in "$multi"/*.pd_linux; do
  [ -e "$m" ] || continue
  count=$((count + 1))
  name=$(basename "$m")
  undef=$(nm -u "$m" | awk '{print $NF}')
  bad=$(echo "$undef" | grep -E "$wellknown" || true)
  if [ -n "$bad" ]; then
    echo "multi-instance: $name refers to process-wide symbols: $(echo $bad)"
    fail=1
  fi
  if [ -e "$single/$name" ] && nm -u "$single/$name" | awk '{print $NF}' | grep -q -E "$wellknown"; then
    if ! echo "$undef" | grep -q -x 'pd_this'; then
      echo "multi-instance: $name does not reach the host's per-instance data (no pd_this)"
      fail=1
    fi
  fi
done
if [ "$count" -eq 0 ]; then
  echo "multi-instance: no modules in $multi"
  exit 1
fi
[ "$fail" -eq 0 ] && echo "multi-instance: $count modules refer only to per-instance host data"
exit "$fail"
