#!/usr/bin/env bash
# Draws the sample in each of the 22 drawing modes, headless, into docs/gallery/mode-NN.png (the
# README's gallery). One command: builds the program when needed, then runs one script.
#
#   tools/make-gallery.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -x "$build/quorvane" ]; then
  make build BUILD="$build" >/dev/null
fi
out=docs/gallery
mkdir -p "$out"

# The program starts in mode 18, turning about y; 20 turns about y and 30 about x (F12) tilt the
# city so that its blocks show, "run / stop" (F11) holds it there and one step out (F4) fits it
# into the view. Space then steps through the modes, 18 round to 17.
script="frames 20
key F12
frames 30
key F11
key F4
frames 2
"
for step in $(seq 0 21); do
  mode=$(( (18 + step) % 22 ))
  script+="view $out/mode-$(printf '%02d' "$mode").png
key Space
frames 2
"
done
printf '%s' "$script" | "$build/quorvane" --headless --screen 1024x768 --script - samples/city.3ds
echo "make-gallery: wrote 22 pictures to $out"
