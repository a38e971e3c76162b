#!/usr/bin/env bash
# Captures the picture of each example for examples/README.md: one frame (at the time given in
# the table below, default 4 s) at 320x240, written to examples/NAME/picture.png. Builds first
# unless GLZEPH_SKIP_BUILD=1. Look at the pictures before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLZEPH_BUILD_DIR:-$root/build}
if [ "${GLZEPH_SKIP_BUILD:-0}" != 1 ]; then
  bash "$root/scripts/build.sh"
fi
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  exec env GLZEPH_SKIP_BUILD=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
# The moment that shows each example best, in seconds.
declare -A moments=([landscape]=6 [maps]=3 [materials]=3 [motion]=6 [pictures]=1 [softfur]=5 [sprites]=2)
status=0
for dir in "$root"/examples/*/; do
  name=$(basename "$dir")
  seconds=${moments[$name]:-4}
  frame=$(printf 'frame_%06d.png' $((seconds * 60)))
  scratch=$(mktemp -d)
  # The capture draws every frame from the first second on, so state carried between frames is
  # as in playback; it keeps the frames at 1 s and at the chosen moment.
  if "$build/src/shell/glzeph" --data "$build/examples/$name" --capture "$scratch" --from 1 \
      --to "$seconds" --step $((seconds > 1 ? (seconds - 1) * 60 : 60)) --size 320x240 > "$scratch/engine.log" 2>&1 &&
     [ -f "$scratch/$frame" ]; then
    cp "$scratch/$frame" "$dir/picture.png.tmp" && mv "$dir/picture.png.tmp" "$dir/picture.png"
    echo "examples/$name/picture.png: ${seconds} s"
  else
    echo "example $name: capture failed:" >&2
    cat "$scratch/engine.log" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
