#!/bin/sh
# Starts the viewer on the bundled demo Thumbs.db; without a viewer or a display, lists the
# demo file with the CLI instead.
set -e
BUILD=${1:-build}
DEMO="$BUILD/fixtures/demo/Thumbs.db"
VIEWER="$BUILD/src/app/Glintra3"
CLI="$BUILD/src/cli/glintra3-cli"

if [ ! -f "$DEMO" ]; then
  echo "The demo file $DEMO is missing; run 'make build' first." >&2
  exit 1
fi
if [ -x "$VIEWER" ] && { [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; }; then
  exec "$VIEWER" "$DEMO"
fi
if [ -x "$VIEWER" ]; then
  echo "No display available: listing the demo file with glintra3-cli instead." >&2
fi
echo "== $DEMO"
"$CLI" list "$DEMO" --decode
echo
"$CLI" details "$DEMO"
