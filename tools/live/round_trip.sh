#!/usr/bin/env bash
# Measures the authoring loop: the time from saving a file to the changed frame on the screen.
# timeline (the default): the engine plays the sample production in debug mode (null sound
# output), `glzeph-live watch` watches a folder whose one layer clears the screen, and each round
# saves that layer with the other colour. asset: `glzeph-live run` plays a scratch production of one
# sprite whose material is a flat colour, built by a scratch project with this build's tools; each
# round saves the material's texture program with the other colour, which the client rebuilds
# with the build's own rules before it restarts the engine where it was. In both, ffmpeg reads
# the centre pixel of the engine's window from the X screen 250 times a second. Run it under X
# from the repository: tools/live/round_trip.sh [BUILD_DIR] [ROUNDS] [timeline|asset]
# (LIVE_CLIENT names another client program to compare.) With STUDIO=path/to/glzeph-studio in
# timeline mode, each round is an edit made through the studio's API instead of a save: the
# timeline's blue layer lies over the red one at the same depth, and each round enables or
# disables it.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-20}
mode=${3:-timeline}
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
texture() {  # R G B: a texture program of that flat colour (components 0 or 1)
  printf 'section 0\nFill layer=4 r=%s g=%s b=%s\n' $(($1 * 255)) $(($2 * 255)) $(($3 * 255))
}
await_playing() {
  for _ in $(seq 600); do
    at=$("$client" pos 2> /dev/null | cut -d' ' -f1) || true
    [ -n "$at" ] && [ "$at" -ge 0 ] && return 0
    sleep 0.1
  done
  echo "the engine did not start playing" >&2; exit 1
}

if [ "$mode" = asset ]; then
  production=$work/production
  mkdir -p "$production/ini" "$production/textures" "$production/timeline" "$work/project"
  printf '[MATERIALS]\nPARAM=PANEL,TEX\\PANEL.TEX,64,RGB,NORMAL,REPEAT,1,0,0\n[SPRITES]\nPARAM=PANEL,PANEL,REPLACE,0.6,0.6\n' \
    > "$production/ini/10-panel.ini"
  texture 1 0 0 > "$production/textures/panel.txt"
  printf '%s\n' 'timeline "panel"' 'start 0' 'end 9' 'layer "panel"' '  start 0' '  length 10' '  depth 12' \
    '  effect SPRITE MATERIAL' '    NAME = "PANEL"' '    MATERIALN = "PANEL"' '    ENV = "REPLACE"' \
    '  effect SPRITE ANIMATE' '    NAME = "PANEL"' '    X = 0.5' '    Y = 0.5' '    DX = 0.6' '    DY = 0.6' \
    '  effect SPRITE RENDER' '    NAME = "PANEL"' '    DEPTH = 0' '    STYLE = 0' > "$production/timeline/10-panel.txt"
  {
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(scratch NONE)\n'
    for tool in sqpc texasm imgenc max3ds zippack musicgen; do
      printf 'add_executable(%s IMPORTED)\nset_target_properties(%s PROPERTIES IMPORTED_LOCATION %s)\n' \
        "$tool" "$tool" "$build/tools/$tool/$tool"
    done
    printf 'include(%s/cmake/Production.cmake)\n' "$(cd "$(dirname "$0")/../.." && pwd)"
    printf 'glzeph_production(scratch SOURCE_DIR %s RUN_DIR %s/run STAGE_DIR %s/stage MUSIC_BARS 4)\n' \
      "$production" "$work" "$work"
  } > "$work/project/CMakeLists.txt"
  cmake -S "$work/project" -B "$work/build" -G Ninja > "$work/configure.log"
  cmake --build "$work/build" >> "$work/configure.log"
  "$client" --timeline "$production/timeline" --build "$work/build" --engine "$build/src/shell/glzeph" \
    run --batch --sound none > "$work/run.log" 2> "$work/engine.log" &
  pids+=($!)
  await_playing
  save() {  # R G B
    texture "$@" > "$production/textures/panel.txt.new"
    mv "$production/textures/panel.txt.new" "$production/textures/panel.txt"
  }
  settle() {  # ROUND: until the engine is back for the round's save, and a second more
    for _ in $(seq 600); do [ "$(grep -c 'the engine is back' "$work/run.log")" -ge "$1" ] && break; sleep 0.1; done
    sleep 1
  }
else
  mkdir "$work/timeline"
  timeline 1 0 0 > "$work/timeline/10-clear.txt"
  "$build/src/shell/glzeph" --data "$build/run" --live --batch --sound none 2> "$work/engine.log" &
  pids+=($!)
  # The link answers during loading already; the rounds start once the production plays.
  await_playing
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
  settle() { sleep 1.5; }
fi
window=$(xdotool search --sync --onlyvisible --name '^glZEPH$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# x11grab stamps each frame with the wall clock; showinfo prints the stamp and the mean colour.
ffmpeg -nostdin -v info -f x11grab -framerate 250 -video_size 2x2 -i "$DISPLAY+$((X + WIDTH / 2)),$((Y + HEIGHT / 2))" \
  -copyts -vf format=gbrp,showinfo -f null - 2> "$work/pixels.log" &
pids+=($!)
sleep 2
# The screen is red at first; the rounds alternate blue and red.
for round in $(seq "$rounds"); do
  if ((round % 2)); then colour="0 0 1"; else colour="1 0 0"; fi
  date +%s.%N >> "$work/saves"
  save $colour
  settle "$round"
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
if [ "$mode" = asset ]; then
  echo "of which the build (s): $(grep -o 'rebuilt in [0-9.]* s' "$work/run.log" | cut -d' ' -f3 | xargs)"
fi
