#!/bin/sh
# The carving figures of the README: glintra3-cli carve over a generated 1 GiB file held in the
# page cache, beside a plain read of the same file (cat) and beside foremost -t jpg, paired run
# by run with farm-bench. foremost (Debian's) is installed here with apt-get when missing: it is
# the yardstick of this script only, never a dependency of the build or the tests.
#   bench/carve_figures.sh BUILD DIR [MIB]
# writes DIR/carve.bin with make_large when it is missing.
set -e
BUILD=${1:-build}
DIR=${2:-/tmp/glintra-carve}
MIB=${3:-1024}
CLI=$(realpath "$BUILD/src/cli/glintra3-cli")
F="$DIR/carve.bin"
OUT="$DIR/foremost-out"
[ -f "$F" ] || "$BUILD/bench/make_large" "$DIR" 0 0 "$MIB"
if ! command -v foremost >/dev/null 2>&1; then
  SUDO=$([ "$(id -u)" = 0 ] || echo sudo)
  $SUDO apt-get update -q && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q foremost
fi
cat "$F" > /dev/null

run() { # label, command..., vs
  echo "== $1"; shift
  farm-bench -n 5 --timeout 1800 "$@" 2>&1 | grep -E '^(A|B) (wall|peak)|^A/B wall' || true
}
# foremost writes what it finds into an output folder that must not exist yet; so does the
# CLI with --extract. Output to /dev/null otherwise.
run "carve vs plain read" --vs "sh -c 'exec cat $F > /dev/null'" -- sh -c "exec $CLI carve $F > /dev/null"
run "carve vs foremost -t jpg" --vs "sh -c 'rm -rf $OUT && exec foremost -Q -t jpg -i $F -o $OUT'" \
  -- sh -c "exec $CLI carve $F > /dev/null"
run "carve --extract vs foremost -t jpg" --vs "sh -c 'rm -rf $OUT && exec foremost -Q -t jpg -i $F -o $OUT'" \
  -- sh -c "rm -rf $OUT.cli && exec $CLI carve $F --extract $OUT.cli > /dev/null"
echo "== rows: carve $("$CLI" carve "$F" --csv | tail -n +2 | wc -l), foremost $(ls "$OUT/jpg" 2>/dev/null | wc -l) files"
# Memory at the row limit: a file of identifiers alone (5 bytes each, 2,097,152 of them) stops
# at 2,000,000 rows; the figure is the process's peak resident set (GNU time).
printf 'JFIF\000' > "$DIR/identifiers.bin"
for i in $(seq 21); do cat "$DIR/identifiers.bin" "$DIR/identifiers.bin" > "$DIR/identifiers.tmp" && mv "$DIR/identifiers.tmp" "$DIR/identifiers.bin"; done
echo "== peak RSS at the row limit: $(/usr/bin/time -f '%M KiB' "$CLI" carve "$DIR/identifiers.bin" 2>&1 >/dev/null | tail -n 1)"
