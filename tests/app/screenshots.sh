#!/usr/bin/env bash
# screenshots.sh FOLDER [BUILD]
# A developer's tool, not a test: saves screenshots of the main window, of
# every page (the Analysis menu's pages, the script editor and the reports),
# of the property grid's topics (each tool's, and a selected wall, opening,
# slab, floor, camera and task), of the plan, elevation and 3-D views, the
# Prompt transcript, each menu opened and each dialog, with the building of
# docs/main-window.kvx imported, on a 1600x1000 and a 1024x700 screen (the
# main window fills it), in Arabic (l1), English (l2), French (l3) and
# Spanish (l4), as FOLDER/<size>_l<language>_<name>.png: name 0 is the main
# window, a number a page command's page, topic<tool>, element_<kind>,
# view<command>, console, menu<m> and dialog_<name> (see screenshot_tour.cpp).
# BUILD is the build folder (default: build), where
#   ninja -C build velor_app_screenshot_tour
# has made the tour program. Each run has an X server of its own
# (run_under_xvfb.sh), so the eight runs take a few minutes one after another.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
folder=${1:?usage: screenshots.sh FOLDER [BUILD]}
build=${2:-$source/build}
tour=$build/tests/app/velor_app_screenshot_tour/velor_app_screenshot_tour
if [ ! -x "$tour" ]; then
  echo "screenshots.sh: $tour is not built (ninja -C $build velor_app_screenshot_tour)" >&2
  exit 1
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
status=0
for size in 1600x1000 1024x700; do
  for language in 1 2 3 4; do
    echo "screenshots.sh: ${size}, language ${language}"
    KV_SHOTS_DIR=$folder KV_SHOTS_PREFIX=${size}_l${language}_ KV_SHOTS_BUILDING=$source/docs/main-window.kvx \
      KV_TEST_LANGUAGE=$language LIBGL_ALWAYS_SOFTWARE=1 \
      "$here/run_under_xvfb.sh" "${size}x24" "$tour" >"$folder/${size}_l${language}.log" 2>&1 || {
      echo "screenshots.sh: the tour failed, see $folder/${size}_l${language}.log" >&2
      status=1
    }
  done
done
exit $status
