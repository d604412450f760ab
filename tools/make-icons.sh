#!/bin/sh
# Draws the application icon's PNG sizes from its SVG (ImageMagick's convert, or rsvg-convert).
# The PNGs are committed; run this after changing the SVG.
set -e
cd "$(dirname "$0")/../packaging/icons"
mkdir -p png
for size in 16 24 32 48 64 128 256; do
  if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert -w "$size" -h "$size" corvanta-model-editor.svg -o "png/$size.png"
  else
    convert -background none -density 300 corvanta-model-editor.svg -resize "${size}x${size}" \
      -depth 8 -strip "png/$size.png"
  fi
done
