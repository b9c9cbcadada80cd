#!/bin/sh
# Renders the speed-button icons from their drawings in resources/icons-src into the PNG
# files the program carries (24 px and 48 px for screens scaled to 200 %).
# Needs ImageMagick's `convert`; run it after changing a drawing and commit the PNG files.
set -eu
cd "$(dirname "$0")/../resources"
mkdir -p icons
for drawing in icons-src/*.svg; do
    name=$(basename "$drawing" .svg)
    convert -background none -density 384 "$drawing" -resize 24x24 "icons/$name.png"
    convert -background none -density 768 "$drawing" -resize 48x48 "icons/$name@2x.png"
done
