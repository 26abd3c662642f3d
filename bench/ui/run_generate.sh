#!/bin/sh
# Generate Code through the real window with 1,000 and 10,000 properties (target: 10,000 generated
# and shown within 1 s). Without a display it runs itself under Xvfb.
#
# usage: bench/ui/run_generate.sh [build-dir] [N ...]
set -eu
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
cmake -S "$here/../.." -B "$build" -DWFOLD_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_generate_window >/dev/null
"$build/bench/ui/bench_generate_window" "$@"
