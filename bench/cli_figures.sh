#!/bin/sh
# The CLI figures of bench/README.md: each listing beside a plain read of the same file and beside
# the Python yardstick (bench/py_list.py), timed by hyperfine in one run each.
#   bench/cli_figures.sh BUILD DIR [ENTRIES] [THUMBS]
# writes DIR's large files with make_large when they are missing. Output goes to /dev/null,
# so the figures are the reading and the writing, not a pipe. RUNS=N sets hyperfine's runs (3).
set -e
BUILD=${1:-build}
DIR=${2:-/tmp/glintra-large}
ENTRIES=${3:-200000}
THUMBS=${4:-100000}
RUNS=${RUNS:-3}
. "$(dirname "$0")/figures_common.sh"
CLI=$(realpath "$BUILD/src/cli/glintra3-cli")
PY=$(realpath "$(dirname "$0")/py_list.py")
[ -f "$DIR/cache/thumbcache_idx.db" ] || "$BUILD/bench/make_large" "$DIR" "$ENTRIES" "$THUMBS"

for f in cache/thumbcache_256.db cache/thumbcache_idx.db; do
  F="$DIR/$f"
  pair "list --json $f vs plain read" "$CLI list $F --json > /dev/null" "cat $F > /dev/null"
  pair "list --json $f vs Python" "$CLI list $F --json > /dev/null" "python3 $PY $F > /dev/null"
done
T="$DIR/Thumbs.db"
pair "list Thumbs.db vs plain read" "$CLI list $T > /dev/null" "cat $T > /dev/null"
pair "list --decode Thumbs.db vs plain read" "$CLI list $T --decode > /dev/null" "cat $T > /dev/null"
