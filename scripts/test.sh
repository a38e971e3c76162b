#!/usr/bin/env bash
# Sets everything up and runs the tests: unit and GL tests (under Xvfb); the same tests and a short
# capture of the production built with AddressSanitizer and UndefinedBehaviorSanitizer, leak
# detection on; then a bounded run of every fuzz target built with clang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The same configuration as play.sh, in the same folder: what play.sh built is not built again.
# (CI turns warnings into errors through GLZEPH_CMAKE_ARGS, in .ci/run.)
bash "$root/scripts/build.sh"
build=${GLZEPH_BUILD_DIR:-$root/build}

# Tests never play through a sound card.
export SDL_AUDIODRIVER=dummy
xvfb_run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
xvfb_run ctest --test-dir "$build" --output-on-failure -j 2 --timeout 900

if [ "${GLZEPH_SKIP_SANITIZE:-0}" != 1 ]; then
  asan=${GLZEPH_ASAN_BUILD_DIR:-$root/build-asan}
  cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLZEPH_SANITIZE=ON \
    ${GLZEPH_CMAKE_ARGS:-}
  cmake --build "$asan"
  # Leaks inside system libraries (Mesa and the like) are listed, with the reason, in the
  # suppressions file; anything else LeakSanitizer finds fails the run. Mesa loads its software
  # driver with dlopen, and a stack through a library loaded that way is not attributed to it at
  # report time; loaded from the start, it is, and its suppression can match.
  swrast=$(ls /usr/lib/*/dri/swrast_dri.so 2> /dev/null | head -n 1)
  export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:verify_asan_link_order=0
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  xvfb_run env LD_PRELOAD="$swrast" \
    ctest --test-dir "$asan" -L 'unit|gl' --output-on-failure -j 2 --timeout 1800
  frames=$(mktemp -d)
  xvfb_run env LD_PRELOAD="$swrast" "$asan/src/shell/glzeph" --data "$asan/run" \
    --capture "$frames" --from 30 --to 32 --step 30 --size 160x120
  rm -rf "$frames"
fi

if [ "${GLZEPH_SKIP_FUZZ:-0}" != 1 ]; then
  bash "$root/scripts/fuzz.sh" "${GLZEPH_FUZZ_SECONDS:-60}"
fi
echo "all tests passed"
