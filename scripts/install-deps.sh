#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are
# missing, so a second run costs nothing. Run as root on Debian 12.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libmd-dev libgc-dev
  clang lld
  libwxgtk3.2-dev libglu1-mesa-dev libgl1-mesa-dri wx3.2-i18n
  # the faces the charts and views name (pages/charts/chart_fonts.h) and the
  # Arabic faces that complete them
  fonts-noto-mono fonts-dejavu-core fonts-noto-ui-core
  xvfb xauth locales
  python3 python3-numpy
  chromium
  libshp-dev shapelib python3-ezdxf python3-pyshp admesh assimp-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# What cannot be had: under CI (CI=true) the run stops, naming it; elsewhere the
# tests that need it report themselves skipped.
missing_dependency() {
  if [ "${CI:-}" = true ]; then
    echo "install-deps.sh: cannot install $1, which the tests need" >&2
    exit 1
  fi
  echo "install-deps.sh: cannot install $1; the tests that need it will be reported as skipped" >&2
}

# Number reading and printing is tested under a French locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || missing_dependency "the fr_FR.UTF-8 locale"
fi

# web-ifc (npm) reads the IFC exports back in the tests.
if [ ! -f /usr/local/lib/kv-node/node_modules/web-ifc/package.json ]; then
  if ! command -v npm >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends nodejs npm
  fi
  npm install --prefix /usr/local/lib/kv-node --no-audit --no-fund web-ifc@0.0.57 ||
    missing_dependency "web-ifc (npm)"
fi
