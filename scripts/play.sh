#!/usr/bin/env bash
# Sets everything up and plays the sample production. Extra arguments go to the engine
# (for example a start time in seconds, or --windowed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" play
build=${GLZEPH_BUILD_DIR:-$root/build}
# Without an X display the engine itself says so and how to render frames instead.
cd "$build/run"
exec "$build/src/shell/glzeph" "$@"
