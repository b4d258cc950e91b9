#!/usr/bin/env bash
# Draws the product mark: a rounded square with an arrow pointing right above a
# green arrow pointing left. Writes the two theme icons (256 x 256 RGBA) and the
# packaging icons. Needs ImageMagick and icnsutils (png2icns).
set -euo pipefail
cd "$(dirname "$0")"

draw() {  # draw <out> <square colour> <upper arrow colour>
  convert -size 256x256 xc:none \
    -fill "$2" -draw "roundrectangle 8,8 247,247 52,52" \
    -fill "$3" -draw "polygon 52,70 148,70 148,46 204,86 148,126 148,102 52,102" \
    -fill "#22A65A" -draw "polygon 204,154 108,154 108,130 52,170 108,210 108,186 204,186" \
    -define png:color-type=6 "PNG32:$1"
}

draw theme/light.png "#E4E6EA" "#111111"
draw theme/dark.png "#121419" "#FFFFFF"

convert theme/light.png -resize 32x32 PNG32:32x32.png
convert theme/light.png -resize 128x128 PNG32:128x128.png
convert theme/light.png -resize 256x256 PNG32:128x128@2x.png
convert theme/light.png \( -clone 0 -resize 16x16 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 48x48 \) \
  \( -clone 0 -resize 64x64 \) \( -clone 0 -resize 128x128 \) -delete 0 icon.ico
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 128 256; do convert theme/light.png -resize ${size}x${size} "PNG32:$tmp/$size.png"; done
png2icns icon.icns "$tmp"/16.png "$tmp"/32.png "$tmp"/128.png "$tmp"/256.png >/dev/null
