#!/usr/bin/env bash
# Configures and builds into build/ (or $KOVREL_BUILD_DIR), build type RelWithDebInfo (or
# $KOVREL_BUILD_TYPE, e.g. Asan for the sanitizer build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOVREL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KOVREL_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" -j "$(nproc)"
