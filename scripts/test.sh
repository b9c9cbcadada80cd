#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test (offscreen, no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DKOVREL_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "${KOVREL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
