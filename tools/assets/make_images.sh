#!/bin/sh
# Redraws every picture in image/ (deterministic: the committed PNG files come out again).
# Usage: tools/assets/make_images.sh [BUILD_DIR]   (default: build-assets beside the sources)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build-assets}"
cmake -S "$root" -B "$build" -G Ninja -DPENDANT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target pendant_make_images
QT_QPA_PLATFORM=offscreen "$build/tools/assets/pendant_make_images" "$root/image" "$root/Font"
