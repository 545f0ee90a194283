#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test once: first
# the normal build (the application, whose interface tests run under Xvfb, and
# the benchmarks), then the AddressSanitizer + UndefinedBehaviorSanitizer build
# of the core, where the core's tests run.
#
# Both suites always run: a failed build or failing test in the first does not
# hide the results of the second. Each suite's outcome is printed at the end and
# the script fails when either failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Precompiled headers are cached too when ccache may ignore their time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Paths are hashed relative to the clone, so that a clone in another folder
# finds what an earlier one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# run_suite NAME BUILD_DIR CONFIGURE_ARGS... : configures, builds and tests one
# tree, and appends its outcome (with ctest's own summary: the pass count and
# the names of failed tests) to the global "summaries" text. Returns non-zero
# when any step failed; later steps of a failed suite are skipped.
summaries=""
run_suite() {
  local name=$1 dir=$2
  shift 2
  local outcome log="$dir/ctest-output.log"
  echo "=== ${name}: configure, build, test (${dir}) ==="
  rm -f "$log"
  if ! cmake -S . -B "$dir" -G Ninja "$@"; then
    outcome="FAILED (configure)"
  elif ! cmake --build "$dir" -j "$jobs"; then
    outcome="FAILED (build)"
  elif ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure 2>&1 | tee "$log"; then
    outcome="FAILED (tests)"
  else
    outcome="passed"
  fi
  summaries+="--- ${name}: ${outcome}"$'\n'
  if [[ -f "$log" ]]; then
    # ctest's summary starts at its "N% tests passed" line.
    summaries+="$(sed -n '/% tests passed/,$p' "$log")"$'\n'
  fi
  [[ $outcome == passed ]]
}

status=0
run_suite "normal suite" build \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_APP=ON -DKV_CORE_TESTS=OFF || status=1

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "sanitizer suite" build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=OFF -DKV_APP=OFF -DKV_CORE_TESTS=ON || status=1

echo "=== summary of both suites ==="
printf '%s' "$summaries"
exit "$status"
