#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (build type Asan, in build-asan/: the program, the tests and the
# tools they start) and runs every test there, offscreen, on SQLite and on a throw-away
# PostgreSQL server of its own: a cluster made in a temporary folder, run by an unprivileged
# user, reachable only through a Unix socket in that folder, and stopped and removed at the
# end, also when a test fails. Any sanitizer report fails its test. KOVREL_TEST_NO_SERVER=1
# runs the tests on SQLite only. Arguments go to ctest, e.g. `scripts/test.sh -R LanguageFile`.
# A full run (no arguments) then runs every fuzz target for a short while (scripts/fuzz.sh);
# KOVREL_TEST_NO_FUZZ=1 leaves that out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
asan="${KOVREL_ASAN_BUILD_DIR:-$root/build-asan}"
KOVREL_BUILD_DIR="$asan" KOVREL_BUILD_TYPE=Asan "$root/scripts/build.sh" -DKOVREL_BUILD_TESTS=ON

export QT_QPA_PLATFORM=offscreen
# A memory error ends the test program at once; a leak fails it at exit (leaks inside Qt and
# the system libraries only are listed in the suppression file); undefined behaviour aborts
# (the build already makes it unrecoverable).
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ "${KOVREL_TEST_NO_SERVER:-0}" != 1 ]; then
    # shellcheck source=scripts/test-server.sh
    source "$root/scripts/test-server.sh"
    start_test_server
    trap stop_test_server EXIT
fi

cd "$asan"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"

if [ $# -eq 0 ] && [ "${KOVREL_TEST_NO_FUZZ:-0}" != 1 ]; then
    "$root/scripts/fuzz.sh"
fi
