#!/usr/bin/env bash
# Scans a bundle with Ardour's VST 3 scanner and checks what it reports:
# the class, its vendor and category, and one mono input and output.
set -u
bundle=$1
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
  echo "Ardour's VST 3 scanner is not installed ($scanner)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
copy="$work/$(basename "$bundle")"

out=$(cd "$work" && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -f -v "$copy" 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || { echo "scanner failed with status $status" >&2; exit 1; }

# The scanner writes its findings to a .v3i cache file beside the bundle
# or in its cache folder; read whichever it produced, and its log.
info=$(find "$work" "$HOME/.cache/ardour7" -name '*.v3i' -newer "$work" 2>/dev/null | head -n 1)
report="$out"
[ -n "$info" ] && report="$report$(cat "$info")"

fail=0
check() {
  if ! grep -q -- "$1" <<<"$report"; then
    echo "missing from the scan: $2" >&2
    fail=1
  fi
}
check 'VeskCompressor' 'the class name "VeskCompressor"'
check 'Pellamor' 'the vendor "Pellamor"'
check 'Fx|Dynamics' 'the category "Fx|Dynamics"'
check 'n_inputs="1"' 'one mono input'
check 'n_outputs="1"' 'one mono output'
exit $fail
