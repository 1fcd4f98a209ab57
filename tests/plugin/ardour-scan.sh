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

report="$out"

fail=0
check() {
  if ! grep -qF -- "$1" <<<"$report"; then
    echo "missing from the scan: $2" >&2
    fail=1
  fi
}
check 'Found Plugin: VeskCompressor' 'the class found as a plug-in'
check 'name="VeskCompressor"' 'the class name "VeskCompressor"'
check 'vendor="Pellamor"' 'the vendor "Pellamor"'
check 'category="Fx|Dynamics"' 'the category "Fx|Dynamics"'
check 'n_inputs="1"' 'one mono input'
check 'n_outputs="1"' 'one mono output'
exit $fail
