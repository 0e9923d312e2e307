#!/usr/bin/env bash
# Installs what is missing, builds the client and the simulator, starts the
# simulator with tools/dvrsim/demo.conf and the client on a demo profile of
# its own (build/demo/: settings and data, never the user's own).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target quelt-dvr-client dvrsim demoprofile

demo="$PWD/$BUILD_DIR/demo"
export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
"$BUILD_DIR/tools/demoprofile/demoprofile" --config tools/dvrsim/demo.conf --data "$XDG_DATA_HOME/Quelt DVR Client"

# One demo at a time: the simulator's ports and the client's single instance.
exec 9>"$demo/run.lock"
if ! flock -n 9; then
  echo "run.sh: a demo is already running (lock $demo/run.lock); close its window first." >&2
  exit 1
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
"$BUILD_DIR/tools/dvrsim/dvrsim" --config tools/dvrsim/demo.conf &
pids+=($!)
sleep 0.3
if ! kill -0 "${pids[0]}" 2>/dev/null; then
  echo "run.sh: the simulator did not start (are its ports 18080-18085 taken?)" >&2
  exit 1
fi
echo "run.sh: log in as admin with the password 2580; the Live page lists the demo sites."
client="$BUILD_DIR/app/quelt-dvr-client"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$client" "$@"
else
  "$client" "$@"
fi
