#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60),
# starting from its seed corpus in tests/fuzz/<target>/corpus when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
# Some targets reach code that draws (landscapes with generated materials, toon ramps) only with a
# display: give them one. Memory the GL driver keeps until exit is listed in the suppressions; the
# driver is loaded from the start so that its frames can be matched (see scripts/test.sh).
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
swrast=$(ls /usr/lib/*/dri/swrast_dri.so 2> /dev/null | head -n 1)
build=${GLZEPH_FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLZEPH_FUZZ=ON -DGLZEPH_TESTS=OFF
cmake --build "$build"
shopt -s nullglob
for target in "$build"/tests/fuzz/*/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus_src=$(find "$root/tests/fuzz" -type d -path "*/corpus/$name" | head -n 1)
  work=$(mktemp -d)
  if [ -n "$corpus_src" ]; then cp -r "$corpus_src"/. "$work"/; fi
  echo "fuzzing $name for ${seconds}s"
  # The fuzzer's progress lines run to thousands; they are shown only when it finds something.
  log="$work.log"
  if ! (cd "$(dirname "$target")" && env ${swrast:+LD_PRELOAD="$swrast"} "$target" -max_total_time="$seconds" -timeout=10 \
          -rss_limit_mb=2048 -print_final_stats=1 "$work") > "$log" 2>&1; then
    tail -n 80 "$log"
    echo "$name found a problem" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
  rm -rf "$work" "$log"
done
