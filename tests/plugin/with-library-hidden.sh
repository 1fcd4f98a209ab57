#!/usr/bin/env bash
# with-library-hidden.sh <library> <command> [<argument>...]
# Runs the command as on a machine without <library>: in a private mount
# namespace where /dev/null is bound over the file. Exits 77 (skipped)
# where that is refused, saying why.
set -u
library=$1
shift
if [ ! -f "$library" ]; then
  echo "skipped: $library is not a file" >&2
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: hiding $library needs root for a private mount namespace" >&2
  exit 77
fi
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "skipped: a private mount namespace (unshare -m) is refused here" >&2
  exit 77
fi
exec unshare -m --propagation private bash -c '
  library=$1
  shift
  mount --bind /dev/null "$library" || { echo "skipped: cannot bind /dev/null over $library" >&2; exit 77; }
  [ ! -s "$library" ] || { echo "$library is still readable" >&2; exit 1; }
  echo "hidden: $library"
  exec "$@"' with-library-hidden "$library" "$@"
