#!/usr/bin/env bash
# Builds everything, starts the engine in debug mode on the sample production and the studio on
# 127.0.0.1, and prints the studio's URL (with its token). Ctrl+C stops both.
# Without an X display the engine is not started and the studio works offline.
# STUDIO_PORT picks the studio's port (default 47180, 0: any free one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
build=${GLZEPH_BUILD_DIR:-$root/build}
work=$(mktemp -d)
# The engine's link port is one the system picks; the studio finds it in this file.
export GLZEPH_LIVE_PORT=0 GLZEPH_LIVE_PORT_FILE=$work/live.port
pids=()
trap '[ ${#pids[@]} = 0 ] || kill "${pids[@]}" 2> /dev/null; rm -rf "$work"' EXIT INT TERM

if [ -n "${DISPLAY:-}" ]; then
  (cd "$build/run" && exec "$build/src/shell/glzeph" --data "$build/run" --live) 2> "$work/engine.log" &
  pids+=($!)
else
  echo "No X display: the engine is not started; the studio edits the files offline." >&2
fi
"$build/tools/studio/glzeph-studio" "$root/production" --port "${STUDIO_PORT:-47180}" \
  --soundtrack "$build/run/sunhalver.mp3" --engine "$build/src/shell/glzeph" --data "$build/run" &
pids+=($!)
wait "${pids[-1]}"
