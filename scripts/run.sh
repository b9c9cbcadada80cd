#!/usr/bin/env bash
# Installs the packages, builds, installs the program into the installation folder
# ($KOVREL_HOME, default ~/kovrel) and starts it. The installation folder lies outside the
# build tree, so rebuilding or cleaning never touches the shop's database.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DKOVREL_BUILD_TESTS=OFF
home="${KOVREL_HOME:-$HOME/kovrel}"
cmake --install "${KOVREL_BUILD_DIR:-$root/build}" --prefix "$home"
exec "$home/kovrel" --home "$home" "$@"
