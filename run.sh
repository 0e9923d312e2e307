#!/usr/bin/env bash
# Installs what is missing, builds, starts the DVR simulator and the client.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
BUILD_DIR=${BUILD_DIR:-build}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -x "$BUILD_DIR/tools/dvrsim/dvrsim" ]; then
  "$BUILD_DIR/tools/dvrsim/dvrsim" --config tools/dvrsim/demo.conf &
  pids+=($!)
fi
client="$BUILD_DIR/app/quelt-dvr-client"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$client" "$@"
fi
"$client" "$@"
