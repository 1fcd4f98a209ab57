#!/usr/bin/env bash
# Scans a copy of a bundle with Ardour's VST 3 scanner, with the scanner's
# cache in a folder of its own, and checks what the scan reports: one class
# with its name, vendor and sub-categories, one mono input and output, and
# a cache file written.
# Usage: ardour-scan.sh SCANNER BUNDLE NAME VENDOR SUBCATEGORIES
set -u
if [ $# -ne 5 ]; then
  echo "usage: $0 SCANNER BUNDLE NAME VENDOR SUBCATEGORIES" >&2
  exit 2
fi
scanner=$1 bundle=$2 name=$3 vendor=$4 subcategories=$5
if [ ! -x "$scanner" ]; then
  echo "Ardour's VST 3 scanner is not installed ($scanner)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
copy="$work/$(basename "$bundle")"
cache="$work/cache"
mkdir -p "$cache"

# The scanner's libraries live beside it; its cache goes to our own folder.
output=$(cd "$work" && env LD_LIBRARY_PATH="$(dirname "$scanner")" XDG_CACHE_HOME="$cache" HOME="$cache" \
  timeout 120 "$scanner" -f -v "$copy" 2>&1)
status=$?
printf '%s\n' "$output"

fail() {
  echo "FAILED: $1" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "the scanner exited with $status"
grep -qF "Class count: 1" <<<"$output" || fail "not one class"
grep -qF "Class: 0 '$name' 'Audio Module Class'" <<<"$output" || fail "class name or category"
grep -qF "Found Plugin: $name" <<<"$output" || fail "plug-in not found"
info=$(grep -F "<VST3Info " <<<"$output") || fail "no class record in the scan"
for attribute in "name=\"$name\"" "vendor=\"$vendor\"" "category=\"$subcategories\"" \
  'n_inputs="1"' 'n_outputs="1"'; do
  grep -qF "$attribute" <<<"$info" || fail "the class record lacks $attribute"
done
ls "$cache"/ardour7/vst/*.v3i >/dev/null 2>&1 || fail "no cache file written"
echo "Ardour scan passed"
