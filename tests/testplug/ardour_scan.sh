#!/usr/bin/env bash
# Scans a bundle with Ardour's VST 3 scanner and checks that the scan
# succeeds and lists the class as expected.
# Usage: ardour_scan.sh SCANNER BUNDLE CACHE_DIR NAME VENDOR CATEGORY SUBCATEGORIES
set -u
scanner=$1 bundle=$2 cache=$3 name=$4 vendor=$5 category=$6 subcategories=$7

rm -rf "$cache"
mkdir -p "$cache"
# The scanner's libraries live beside it; its cache goes to our own folder.
output=$(env LD_LIBRARY_PATH="$(dirname "$scanner")" XDG_CACHE_HOME="$cache" HOME="$cache" \
  timeout 120 "$scanner" -f -v "$bundle" 2>&1)
status=$?
printf '%s\n' "$output"

fail() {
  echo "FAILED: $1" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "the scanner exited with $status"
grep -qF "Class count: 1" <<<"$output" || fail "not one class"
grep -qF "Class: 0 '$name' '$category'" <<<"$output" || fail "class name or category"
grep -qF "Found Plugin: $name" <<<"$output" || fail "plug-in not found"
info=$(grep -F "<VST3Info " <<<"$output") || fail "no class record in the cache"
for attribute in "name=\"$name\"" "vendor=\"$vendor\"" "category=\"$subcategories\"" \
  'n_inputs="1"' 'n_outputs="1"'; do
  grep -qF "$attribute" <<<"$info" || fail "the class record lacks $attribute"
done
ls "$cache"/ardour7/vst/*.v3i >/dev/null 2>&1 || fail "no cache file written"
echo "Ardour scan passed"
