#!/usr/bin/env bash
# Measures the engine: the timedemo of the production at 800x600 and 1920x1080 (frame rates per
# section with each section's worst frame, loading stages, the driver's raw fill rate and each
# section's fill; a frame-time plot beside each JSON file), the Google Benchmark programs, each
# printed as a ratio to its reference measured in the same run, and with GLZEPH_BENCH_EXPORT=1 the
# export of the whole production at 1280x720 and 1920x1080 (frames a second of processing). Figures go to $GLZEPH_BENCH_OUT (default build/bench-results)
# as JSON. The machine should be otherwise idle; docs/performance.md says how to read the figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLZEPH_BUILD_DIR:-$root/build}
out=${GLZEPH_BENCH_OUT:-$build/bench-results}
if [ "${GLZEPH_SKIP_BUILD:-0}" != 1 ]; then
  bash "$root/scripts/build.sh"
fi
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
# A screen larger than the biggest frame, so the window is never cut.
xvfb_run() { xvfb-run -a -s "-screen 0 1920x1200x24" "$@"; }

for size in 800x600 1920x1080; do
  echo "== timedemo at $size"
  xvfb_run "$build/src/shell/glzeph" --data "$build/run" --benchmark --size "$size" \
    --benchmark-json "$out/timedemo-$size.json" --benchmark-plot "$out/timedemo-$size.png" 2> /dev/null
  echo "   frame times plotted in $out/timedemo-$size.png"
done

if [ "${GLZEPH_BENCH_EXPORT:-0}" = 1 ]; then
  for size in 1280x720 1920x1080; do
    echo "== export at $size"
    xvfb_run "$build/src/shell/glzeph" --data "$build/run" --export "$out/export-$size.mp4" --size "$size" \
      2> /dev/null | grep '^exported'
  done
fi

# Program and the benchmarks of it that have a reference to compare with.
benches=("data/bench_data:." "textures/bench_textures:Decode" "sprites/bench_sprites:ApplyMoveLists"
         "scene/bench_scene:Normals|Edges")
for entry in "${benches[@]}"; do
  bench=${entry%%:*}
  name=$(basename "$bench")
  echo "== $name"
  "$build/tests/bench/$bench" --benchmark_filter="${entry#*:}" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json > /dev/null
done

# Ratios of CPU times (median of three), each pair from the same program run.
python3 - "$out" <<'PY'
import json, sys, os
out = sys.argv[1]
cpu = {}
for name in ("bench_data", "bench_textures", "bench_sprites", "bench_scene"):
    with open(os.path.join(out, name + ".json")) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                cpu[b["run_name"]] = b["cpu_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
pairs = [
    ("archive entry read against zlib's uncompress", "BM_ReadDeflatedEntry", "BM_ZlibUncompress"),
    ("wavelet decode (quality 50) against libpng", "BM_DecodeWavelet/quality:50/sse2:1", "BM_DecodePng"),
    ("wavelet decode (quality 90) against libpng", "BM_DecodeWavelet/quality:90/sse2:1", "BM_DecodePng"),
    ("wavelet decode, SSE2 against scalar (quality 50)", "BM_DecodeWavelet/quality:50/sse2:1",
     "BM_DecodeWavelet/quality:50/sse2:0"),
    ("picture warp 256, SSE2 against scalar", "ApplyMoveLists/sse2/256", "ApplyMoveLists/scalar/256"),
    ("normals of a 100x100 grid, hashed against pairwise", "BM_NormalsHashed/grid/100", "BM_NormalsPairwise/grid/100"),
    ("normals of a 16000-face fan, hashed against pairwise", "BM_NormalsHashed/fan/16000", "BM_NormalsPairwise/fan/16000"),
    ("edges of a 40x40 grid, hashed against pairwise", "BM_EdgesHashed/grid/40", "BM_EdgesPairwise/grid/40"),
    ("edges of a 4000-face fan, hashed against pairwise", "BM_EdgesHashed/fan/4000", "BM_EdgesPairwise/fan/4000"),
]
print("\n%-55s %12s %12s %8s" % ("benchmark (speed against its reference)", "ms", "reference ms", "ratio"))
for title, fast, reference in pairs:
    if fast in cpu and reference in cpu:
        print("%-55s %12.3f %12.3f %7.2fx" % (title, cpu[fast] * 1e3, cpu[reference] * 1e3, cpu[reference] / cpu[fast]))
    else:
        print("%-55s  missing: %s or %s" % (title, fast, reference))
PY
