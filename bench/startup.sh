#!/bin/sh
# Start-up benchmark: runs the start-up program (build/bench/bench_startup)
# RUNS times (default 5) on one X server and prints each run and the medians
# of the time to the first painted main window and of the resident memory
# then. The 1.0 s splash is part of the time, as a user waits for it.
#   bench/startup.sh build/bench/bench_startup [runs]
# Run it on a quiet core, for instance: taskset -c 7 bench/startup.sh ...
set -eu
program=${1:?usage: startup.sh path/to/bench_startup [runs]}
runs=${2:-5}
exec xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
  program=$1; runs=$2; i=0
  export LIBGL_ALWAYS_SOFTWARE=1
  : > /tmp/kv_startup.$$
  while [ $i -lt $runs ]; do
    line=$("$program")
    echo "$line"
    echo "$line" >> /tmp/kv_startup.$$
    i=$((i + 1))
  done
  median() { sed -n "s/.*$1=\([0-9]*\).*/\1/p" /tmp/kv_startup.$$ | sort -n | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"; }
  echo "median: startup_ms=$(median startup_ms) shown_ms=$(median shown_ms) init_ms=$(median init_ms) rss_kb=$(median " rss_kb") base_ms=$(median base_ms) toolkit_ms=$(median toolkit_ms) base_rss_kb=$(median base_rss_kb) init_rss_kb=$(median init_rss_kb)"
  rm -f /tmp/kv_startup.$$
' sh "$program" "$runs"
