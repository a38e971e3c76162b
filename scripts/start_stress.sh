#!/usr/bin/env bash
# Starts the engine many times from 0 s on a loaded machine and counts the starts that fail, above
# all those that lose the music sync at the first frame. Each start plays the sample production's
# definitions with a timeline of half a second (on disk, ahead of the archive's own), in a 320x240
# window with --batch; odd starts use the null sound output, even ones SDL's dummy driver.
#   scripts/start_stress.sh [STARTS]     (default 100; needs an X display or xvfb-run)
# GLZEPH_BUILD_DIR names the build (default build/); STRESS_LOAD the number of busy processes
# that load the machine meanwhile (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${GLZEPH_BUILD_DIR:-$root/build}" && pwd)
starts=${1:-100}
load=${STRESS_LOAD:-$(nproc)}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
trap '[ ${#pids[@]} = 0 ] || kill "${pids[@]}" 2> /dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data/scr"
for name in tessaven.dat sunhalver.mp3 marlutine.mod; do ln -s "$build/run/$name" "$work/data/$name"; done
printf 'timeline "stress"\nstart 0\nend 30\nlayer "clear"\n  start 0\n  length 30\n  depth 0\n' > "$work/stress.txt"
printf '  effect GL CLEARCOLOR\n    R = 0\n    G = 0\n    B = 1\n    A = 1\n' >> "$work/stress.txt"
printf '  effect GL STATE\n    NAME = "CLEAR"\n    VALUE = 7\n' >> "$work/stress.txt"
"$build/tools/sqpc/sqpc" compile "$work/stress.txt" "$work/data/scr/script.sqp"

for _ in $(seq "$load"); do
  (while :; do :; done) &
  pids+=($!)
done

failed=0
lostSync=0
for start in $(seq "$starts"); do
  if ((start % 2)); then sound=(--sound none); else sound=(--sound default); fi
  status=0
  SDL_AUDIODRIVER=dummy timeout 120 "$build/src/shell/glzeph" --data "$work/data" --windowed 320x240 \
    --batch "${sound[@]}" 0 > /dev/null 2> "$work/log" || status=$?
  if grep -q "Couldn't get time synced" "$work/log"; then lostSync=$((lostSync + 1)); fi
  if [ "$status" != 0 ]; then
    failed=$((failed + 1))
    echo "start $start (${sound[*]}): exit $status: $(grep -v '^Warning: ' "$work/log" | tail -n 1)"
  fi
done
echo "$starts starts under $load busy processes: $failed failed, $lostSync of them lost the music sync"
[ "$failed" = 0 ]
