#!/bin/sh
# The carving figures of bench/README.md: glintra3-cli carve over a generated 1 GiB file held in the
# page cache, beside a plain read of the same file (cat) and beside foremost -t jpg, timed by
# hyperfine in one run each. foremost (Debian's) is installed here with apt-get when missing: it
# is the yardstick of this script only, never a dependency of the build or the tests.
#   bench/carve_figures.sh BUILD DIR [MIB]
# writes DIR/carve.bin with make_large when it is missing. RUNS=N sets hyperfine's runs (5).
set -e
BUILD=${1:-build}
DIR=${2:-/tmp/glintra-carve}
MIB=${3:-1024}
. "$(dirname "$0")/figures_common.sh"
need foremost foremost
CLI=$(realpath "$BUILD/src/cli/glintra3-cli")
F="$DIR/carve.bin"
OUT="$DIR/foremost-out"
[ -f "$F" ] || "$BUILD/bench/make_large" "$DIR" 0 0 "$MIB"
cat "$F" > /dev/null

# foremost writes what it finds into an output folder that must not exist yet; so does the
# CLI with --extract. Output to /dev/null otherwise.
FOREMOST="rm -rf $OUT && foremost -Q -t jpg -i $F -o $OUT"
pair "carve vs plain read" "$CLI carve $F > /dev/null" "cat $F > /dev/null"
pair "carve vs foremost -t jpg" "$CLI carve $F > /dev/null" "$FOREMOST"
pair "carve --extract vs foremost -t jpg" "rm -rf $OUT.cli && $CLI carve $F --extract $OUT.cli > /dev/null" "$FOREMOST"
echo "== rows: carve $("$CLI" carve "$F" --csv | tail -n +2 | wc -l), foremost $(ls "$OUT/jpg" 2>/dev/null | wc -l) files"
# Memory at the row limit: a file of identifiers alone (5 bytes each, 2,097,152 of them) stops
# at 2,000,000 rows; the figure is the process's peak resident set (GNU time).
printf 'JFIF\000' > "$DIR/identifiers.bin"
for i in $(seq 21); do cat "$DIR/identifiers.bin" "$DIR/identifiers.bin" > "$DIR/identifiers.tmp" && mv "$DIR/identifiers.tmp" "$DIR/identifiers.bin"; done
echo "== peak RSS at the row limit: $(/usr/bin/time -f '%M KiB' "$CLI" carve "$DIR/identifiers.bin" 2>&1 >/dev/null | tail -n 1)"
