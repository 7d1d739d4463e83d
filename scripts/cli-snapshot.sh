#!/bin/sh
# Records what glintra3-cli prints for every generated fixture and every real file in every mode,
# so a refactoring step can be checked by comparing two records:
#   scripts/cli-snapshot.sh build before/ ; (change, rebuild) ; scripts/cli-snapshot.sh build after/
#   diff -r before after
# Each (file, mode) gives NAME.out, NAME.err and NAME.rc under OUTDIR, mirroring the input tree.
# The inputs are copied into a private folder with one fixed modification time, so a rebuilt
# fixture (new mtime) or another build folder (new path) does not show as a difference; the
# private folder's path is replaced by @WORK@ in everything recorded.
# REALDATA (default: ../shared/realdata beside the checkout) is used when present. About 5,000
# runs: two or three minutes.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD OUTDIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
OUTDIR=$2
CLI="$BUILD/src/cli/glintra3-cli"
SRCROOT=$(cd "$(dirname "$0")/.." && pwd)
REALDATA=${REALDATA:-$SRCROOT/../shared/realdata}

if [ ! -x "$CLI" ] || [ ! -d "$BUILD/fixtures" ]; then
  echo "$0: $CLI or $BUILD/fixtures is missing; build glintra3-cli and the fixtures first." >&2
  exit 1
fi
if [ -e "$OUTDIR" ] && [ -n "$(ls -A "$OUTDIR")" ]; then
  echo "$0: $OUTDIR is not empty; give a new folder." >&2
  exit 1
fi
mkdir -p "$OUTDIR"
OUTDIR=$(cd "$OUTDIR" && pwd)

# The private folder: home, temporary files and the copied inputs. Its path is the same length
# on every run, and nothing of it survives.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cli-snapshot.XXXXXXXX")
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
mkdir -p "$WORK/home" "$WORK/tmp" "$WORK/config" "$WORK/data" "$WORK/cache" "$WORK/in" "$WORK/x"

cp -a "$BUILD/fixtures" "$WORK/in/fixtures"
if [ -d "$REALDATA" ]; then
  mkdir -p "$WORK/in/realdata"
  # Only the files Windows wrote: the corpus's notes are no input.
  (cd "$REALDATA" && find . -type f ! -name '*.md' -print | while IFS= read -r f; do
    mkdir -p "$WORK/in/realdata/$(dirname "$f")"
    cp -p "$f" "$WORK/in/realdata/$f"
  done)
fi
find "$WORK/in" -depth -exec touch -h -d '2001-02-03 04:05:06Z' {} +

export HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_CONFIG_HOME="$WORK/config" \
  XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/tmp" \
  TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE='' QT_QPA_PLATFORM=offscreen
cd "$WORK/in"

# run NAME ARGS...: runs the CLI and records its output, its errors and its exit status.
run() {
  name=$1
  shift
  rc=0
  "$CLI" "$@" </dev/null >"$dest/$name.out" 2>"$dest/$name.err" || rc=$?
  echo "$rc" >"$dest/$name.rc"
}

# extract keeps its manifest and report pages as text and the pictures as hashes: a picture's bytes
# change with the JPEG writer, its name and checksum are what a refactoring must keep.
run_extract() {
  rm -rf "$WORK/x/out"
  run extract extract "$1" -o "$WORK/x/out" --hashes
  run extract.json extract "$1" -o "$WORK/x/out2" --json
  for kept in "$WORK/x/out/manifest.csv" "$WORK/x/out"/index*.html; do
    if [ -f "$kept" ]; then
      cp "$kept" "$dest/extract.${kept##*/}"
    fi
  done
  if [ -d "$WORK/x/out" ]; then
    (cd "$WORK/x/out" && find . -type f ! -name manifest.csv ! -name 'index*.html' -print0 \
      | LC_ALL=C sort -z | xargs -0 -r sha256sum) >"$dest/extract.files"
  fi
  rm -rf "$WORK/x/out" "$WORK/x/out2"
}

snapshot_file() {
  f=$1
  dest="$OUTDIR/files/$f"
  mkdir -p "$dest"
  run list list "$f"
  run list.csv list "$f" --csv
  run list.json list "$f" --json
  run list.jsonl list "$f" --jsonl
  run list.decode list "$f" --decode
  run list.verify list "$f" --verify
  run list.all-entries list "$f" --all-entries
  run list.all-entries.csv list "$f" --all-entries --csv
  run details details "$f"
  run details.json details "$f" --json
  run details.fields details "$f" --fields
  run details.row1 details "$f" --row 1
  run details.row1.fields details "$f" --row 1 --fields
  run_extract "$f"
  run carve carve "$f"
  run carve.csv carve "$f" --csv
}

find fixtures realdata -type f -print 2>/dev/null | LC_ALL=C sort >"$WORK/files"
while IFS= read -r f; do
  snapshot_file "$f"
done <"$WORK/files"

# The search walks a tree, so it runs once per root, not once per file.
for root in fixtures/search_tree fixtures realdata; do
  [ -d "$root" ] || continue
  dest="$OUTDIR/search/$root"
  mkdir -p "$dest"
  run search search "$root"
  run search.csv search "$root" --csv
  run search.json search "$root" --json
done

# The private folder's path (as given, or as the program may canonicalise it) becomes a token,
# in one pass at the end rather than two processes a run.
WORK_PHYSICAL=$(cd "$WORK" && pwd -P)
find "$OUTDIR" -type f ! -name '*.rc' ! -name extract.files -exec \
  sed -i -e "s|$WORK|@WORK@|g" -e "s|$WORK_PHYSICAL|@WORK@|g" {} +

echo "$0: $(wc -l <"$WORK/files") files recorded in $OUTDIR" >&2
