#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLMARK_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUILLMARK_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$build" -j"$jobs"
