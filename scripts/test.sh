#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test (offscreen, no display), on
# SQLite and on a throw-away PostgreSQL server of its own: a cluster made in a temporary
# folder, run by an unprivileged user, reachable only through a Unix socket in that folder,
# and stopped and removed at the end, also when a test fails. KOVREL_TEST_NO_SERVER=1 runs
# the tests on SQLite only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DKOVREL_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen

if [ "${KOVREL_TEST_NO_SERVER:-0}" != 1 ]; then
    # shellcheck source=scripts/test-server.sh
    source "$root/scripts/test-server.sh"
    start_test_server
    trap stop_test_server EXIT
fi

cd "${KOVREL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
