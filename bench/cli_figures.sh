#!/bin/sh
# The CLI figures of the README: each listing beside a plain read of the same file and beside
# the Python yardstick (bench/py_list.py), paired run by run with farm-bench.
#   bench/cli_figures.sh BUILD DIR [ENTRIES] [THUMBS]
# writes DIR's large files with make_large when they are missing. Output goes to /dev/null,
# so the figures are the reading and the writing, not a pipe.
set -e
BUILD=${1:-build}
DIR=${2:-/tmp/glintra-large}
ENTRIES=${3:-200000}
THUMBS=${4:-100000}
CLI=$(realpath "$BUILD/src/cli/glintra3-cli")
PY=$(realpath "$(dirname "$0")/py_list.py")
[ -f "$DIR/cache/thumbcache_idx.db" ] || "$BUILD/bench/make_large" "$DIR" "$ENTRIES" "$THUMBS"

run() { # label, command..., vs
  echo "== $1"; shift
  farm-bench -n 3 --timeout 1800 "$@" 2>&1 | grep -E '^(A|B) (wall|peak)|^A/B wall' || true
}
for f in cache/thumbcache_256.db cache/thumbcache_idx.db; do
  F="$DIR/$f"
  run "list --json $f vs plain read" --vs "sh -c 'exec cat $F > /dev/null'" -- sh -c "exec $CLI list $F --json > /dev/null"
  run "list --json $f vs Python" --vs "sh -c 'exec python3 $PY $F > /dev/null'" -- sh -c "exec $CLI list $F --json > /dev/null"
done
T="$DIR/Thumbs.db"
run "list Thumbs.db vs plain read" --vs "sh -c 'exec cat $T > /dev/null'" -- sh -c "exec $CLI list $T > /dev/null"
run "list --decode Thumbs.db vs plain read" --vs "sh -c 'exec cat $T > /dev/null'" -- sh -c "exec $CLI list $T --decode > /dev/null"
