#!/bin/sh
# Pictures of every work area and of the main pop-ups, at the window's normal size
# (790 x 590), on a screen of 1024 x 768 and maximised, on a throw-away installation with
# sample data: `scripts/screenshots.sh [BUILD-FOLDER] [OUTPUT-FOLDER] [LANGUAGE-FILE]`, e.g.
# `scripts/screenshots.sh build shots-sr srpski.dat`. Texts that do not fit their place are
# listed as the pictures are taken.
# Runs on Xvfb when it is installed (scripts/install-deps.sh installs it), else offscreen on a
# screen of the same size.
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
    screen=$(mktemp)
    trap 'rm -f "$screen"' EXIT
    echo '{"screens": [{"name": "tour", "x": 0, "y": 0, "width": 1280, "height": 1000}]}' >"$screen"
    QT_QPA_PLATFORM="offscreen:configfile=$screen" "$tour" "$out" $language
fi
