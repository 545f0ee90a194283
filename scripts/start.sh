#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it, optionally
# with a document:  bash scripts/start.sh [file.vlf]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
document=()
if (($#)); then document=("$(realpath -m -- "$1")"); fi
cd "$root"

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Precompiled headers are cached too when ccache may ignore their time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_APP=ON
cmake --build build -j "$(nproc)" --target velor

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "no display: starting velor on a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/velor "${document[@]}"
fi
exec build/velor "${document[@]}"
