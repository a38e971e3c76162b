#!/usr/bin/env bash
# Measures the authoring loop: the time from saving a timeline file to the changed frame on the
# screen. The engine plays the sample production in debug mode (null sound output), `glzeph-live
# watch` watches a folder whose one layer clears the screen, and ffmpeg reads the centre pixel of
# the engine's window from the X screen 250 times a second. Each round saves the other colour and
# waits for it. Run it under X from the repository: tools/live/round_trip.sh [BUILD_DIR] [ROUNDS]
# (LIVE_CLIENT names another client program to compare.) With STUDIO=path/to/glzeph-studio, each
# round is an edit made through the studio's API instead of a save: the timeline's blue layer
# lies over the red one at the same depth, and each round enables or disables it.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-20}
client=${LIVE_CLIENT:-$build/tools/live/glzeph-live}
work=$(mktemp -d)
export GLZEPH_LIVE_PORT=0 GLZEPH_LIVE_PORT_FILE=$work/port
pids=()
trap '[ ${#pids[@]} = 0 ] || kill "${pids[@]}" 2> /dev/null; rm -rf "$work"' EXIT

timeline() {  # R G B: a timeline whose one layer clears the screen to that colour
  printf 'timeline "clear"\nstart 0\nend 100\nlayer "clear"\n  start 0\n  length 100\n  depth 0\n'
  printf '  effect GL CLEARCOLOR\n    R = %s\n    G = %s\n    B = %s\n    A = 1\n' "$1" "$2" "$3"
  printf '  effect GL STATE\n    NAME = "CLEAR"\n    VALUE = 7\n'
}
studio=${STUDIO:-}
if [ -n "$studio" ]; then
  timeline() {  # the blue layer first, disabled; the red one below it
    printf 'timeline "clear"\nstart 0\nend 100\n'
    for colour in "blue 0 0 1" "red 1 0 0"; do
      set -- $colour
      printf 'layer "%s"\n  start 0\n  length 100\n  depth 0\n' "$1"
      [ "$1" = blue ] && printf '  enabled no\n'
      printf '  effect GL CLEARCOLOR\n    R = %s\n    G = %s\n    B = %s\n    A = 1\n' "$2" "$3" "$4"
      printf '  effect GL STATE\n    NAME = "CLEAR"\n    VALUE = 7\n'
    done
  }
fi
mkdir "$work/timeline"
timeline 1 0 0 > "$work/timeline/10-clear.txt"

"$build/src/shell/glzeph" --data "$build/run" --live --batch --sound none 2> "$work/engine.log" &
pids+=($!)
# The link answers during loading already; the rounds start once the production plays.
for _ in $(seq 300); do
  at=$("$client" pos 2> /dev/null | cut -d' ' -f1) || true
  [ -n "$at" ] && [ "$at" -ge 0 ] && break
  sleep 0.1
done
"$client" --timeline "$work/timeline" push > /dev/null
if [ -n "$studio" ]; then
  "$studio" "$work" --port 0 > "$work/studio.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q token= "$work/studio.log" && break; sleep 0.1; done
  url=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/studio.log")
  token=$(grep -o 'token=[0-9a-f]*' "$work/studio.log" | cut -d= -f2)
  api() { curl -sf -H "X-Studio-Token: $token" -H 'Content-Type: application/json' "$url$1" ${2:+-d "$2"}; }
  api /api/position > /dev/null  # the studio connects to the engine
  hash=$(api /api/timeline | jq -r '.files[0].hash')
  save() {  # 0 0 1: enable the blue layer; 1 0 0: disable it
    local reply
    reply=$(api /api/edit "{\"file\":\"10-clear.txt\",\"hash\":\"$hash\",\"kind\":\"layer\",\"layer\":0,\"field\":\"enabled\",\"value\":$3}")
    [ "$(jq -r .engine <<< "$reply")" = pushed ] || echo "the studio did not push: $reply" >&2
    hash=$(jq -r '.timeline.files[0].hash' <<< "$reply")
  }
else
  "$client" --timeline "$work/timeline" watch > "$work/watch.log" 2>&1 &
  pids+=($!)
  save() {
    timeline "$@" > "$work/timeline/10-clear.txt.new"
    mv "$work/timeline/10-clear.txt.new" "$work/timeline/10-clear.txt"
  }
fi
window=$(xdotool search --sync --onlyvisible --name '^glZEPH$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# x11grab stamps each frame with the wall clock; showinfo prints the stamp and the mean colour.
ffmpeg -nostdin -v info -f x11grab -framerate 250 -video_size 2x2 -i "$DISPLAY+$((X + WIDTH / 2)),$((Y + HEIGHT / 2))" \
  -copyts -vf format=gbrp,showinfo -f null - 2> "$work/pixels.log" &
pids+=($!)
sleep 2
# The screen is red from the first push; the rounds alternate blue and red.
for round in $(seq "$rounds"); do
  if ((round % 2)); then colour="0 0 1"; else colour="1 0 0"; fi
  date +%s.%N >> "$work/saves"
  save $colour
  sleep 1.5
done
sleep 0.5
kill "${pids[@]}"; pids=()
# For each save, the first frame after it that shows the colour saved (blue on odd rounds).
grep -o ' pts: *[0-9]* .*mean:\[[0-9 ]*\]' "$work/pixels.log" |
  sed -E 's/ pts: *([0-9]+) .*mean:\[([0-9]+) ([0-9]+) ([0-9]+) *\]/\1 \2 \3 \4/' > "$work/frames"
# (gbrp planes: the means come as G B R.)
awk -v rounds="$rounds" 'NR == FNR { save[NR] = $1; next }
  { t[++n] = $1 / 1e6; blue[n] = ($3 > 128 && $4 < 128); red[n] = ($4 > 128 && $3 < 128) }
  END {
    for (r = 1; r <= rounds; ++r) {
      for (i = 1; i <= n; ++i) if (t[i] > save[r] && (r % 2 ? blue[i] : red[i])) break
      if (i > n) print "round " r ": the change never showed" > "/dev/stderr"
      else printf "%.1f\n", (t[i] - save[r]) * 1000
    }
  }' "$work/saves" "$work/frames" > "$work/times"
echo "rounds (ms): $(xargs < "$work/times")"
sort -n -o "$work/times" "$work/times"
[ -s "$work/times" ] || exit 1
echo "save to changed frame, $(wc -l < "$work/times") of $rounds rounds (ms):" \
  "min $(head -n 1 "$work/times")," \
  "median $(sed -n "$((($(wc -l < "$work/times") + 1) / 2))p" "$work/times")," \
  "max $(tail -n 1 "$work/times")"
