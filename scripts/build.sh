#!/usr/bin/env bash
# Installs what is missing, then configures and builds. Without arguments it builds everything
# (engine, tools, production, tests); arguments name the targets to build instead (play.sh asks
# for `play`: the engine, tools and production only). Both share GLZEPH_BUILD_DIR (default build/)
# and its configuration, so whatever one built the other reuses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${GLZEPH_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${GLZEPH_CMAKE_ARGS:-}
if [ $# -gt 0 ]; then
  cmake --build "$build" --target "$@"
else
  cmake --build "$build"
fi
