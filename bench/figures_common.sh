# Shared by bench/*_figures.sh: whole-process figures through hyperfine (Debian's), each command
# beside its yardstick in one hyperfine run, so the ratio is measured on the same machine state.
# Peak memory comes from GNU time, one run each.

# Installs the Debian packages named when their commands are missing (the bench target does the
# same; a figures script run on its own should not fail for want of them).
need() { # command package
  command -v "$1" >/dev/null 2>&1 && return 0
  SUDO=$([ "$(id -u)" = 0 ] || echo sudo)
  $SUDO apt-get update -q && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$2"
}
need hyperfine hyperfine
[ -x /usr/bin/time ] || need /usr/bin/time time

RUNS=${RUNS:-5}

# pair LABEL COMMAND YARDSTICK: both timed by hyperfine in one run; prints each median and the
# ratio of the medians, then each one's peak resident memory.
pair() {
  echo "== $1"
  json=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$RUNS" --export-json "$json" -n this "$2" -n yardstick "$3" >/dev/null 2>&1 || true
  medians=$(grep -o '"median": *[0-9.e+-]*' "$json" | sed 's/.*: *//')
  rm -f "$json"
  echo "$medians" | awk 'NR == 1 { a = $1 } NR == 2 { b = $1 }
    END { if (b > 0) printf "median %.3f s, yardstick %.3f s, ratio %.2f\n", a, b, a / b }'
  for c in "$2" "$3"; do
    /usr/bin/time -f "peak %M KiB: $c" sh -c "$c" 2>&1 >/dev/null | tail -1
  done
}
