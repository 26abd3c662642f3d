#!/bin/sh
# Start-up of wfold to its shown window against a minimal Qt Widgets program built the same way:
# both leave once their window is first painted, and take turns. Without a display it runs itself
# under Xvfb.
#
# usage: bench/ui/run_startup.sh [build-dir] [runs]
set -eu
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-30}
cmake -S "$here/../.." -B "$build" -DWFOLD_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target wfold_startup minimal_startup >/dev/null
config=$(mktemp -d)  # wfold reads and writes its settings here, not in the user's folder
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" python3 - "$runs" "$build/bench/ui/wfold_startup" "$build/bench/ui/minimal_startup" <<'PY'
import statistics, subprocess, sys, time
runs = int(sys.argv[1])
exes = sys.argv[2:]
for exe in exes:
    subprocess.run([exe], check=True)  # warm the caches
# The two take turns, so that both see the same machine.
times = {exe: [] for exe in exes}
for _ in range(runs):
    for exe in exes:
        t0 = time.perf_counter()
        subprocess.run([exe], check=True)
        times[exe].append((time.perf_counter() - t0) * 1000)
for exe in exes:
    print(f"{exe.rsplit('/', 1)[1]:16s} median {statistics.median(times[exe]):7.1f} ms   best {min(times[exe]):7.1f} ms   ({runs} runs)")
wfold, minimal = (times[exe] for exe in exes)
print(f"ratio wfold / minimal: medians {statistics.median(wfold) / statistics.median(minimal):.2f}, "
      f"bests {min(wfold) / min(minimal):.2f}   (goal <= 1.2)")
PY
