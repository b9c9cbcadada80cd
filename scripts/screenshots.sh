#!/bin/sh
# Pictures of every work area, at the window's normal size and maximised, on a throw-away
# installation with sample data: `scripts/screenshots.sh [BUILD-FOLDER] [OUTPUT-FOLDER]
# [LANGUAGE-FILE]`, e.g. `scripts/screenshots.sh build shots-sr srpski.dat`.
# Runs on Xvfb when it is installed (scripts/install-deps.sh installs it), else offscreen.
set -eu
build=${1:-build}
out=${2:-screenshots}
language=${3:-}
tour="$build/tests/kovrel_screen_tour"
if [ ! -x "$tour" ]; then
    echo "$tour is missing: build with -DKOVREL_BUILD_TESTS=ON first" >&2
    exit 2
fi
if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1000x24" "$tour" "$out" $language
else
    QT_QPA_PLATFORM=offscreen "$tour" "$out" $language
fi
