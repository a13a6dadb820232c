#!/usr/bin/env bash
# Draws the app's own pictures with ImageMagick and DejaVu Sans as simple PNGs under resources/.
# Each screen that needs a picture of its own adds a line here and commits the PNG it draws.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources

# convert <drawing...> <output>, without time stamps or other chunks that change from run to run.
png() {
    convert "${@:1:$#-1}" -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -strip "${@: -1}"
}

# A text picture: <name> <width>x<height> <background> <foreground> <title> <subtitle>
card() {
    local name=$1 size=$2 background=$3 foreground=$4 title=$5 subtitle=$6
    png -size "$size" "xc:$background" -font DejaVu-Sans-Bold -fill "$foreground" -gravity center \
        -pointsize 96 -annotate +0-40 "$title" -font DejaVu-Sans -pointsize 40 -annotate +0+70 "$subtitle" \
        PNG24:"$out/$name.png"
}

# Cast to the TV when a feature screen opens and no advertisement picture was fetched.
card Lumora2_startStreaming_TV 1280x720 '#12355b' white Lumora "Ready to stream"

# The main screen's logo: plain, for professional receivers, and per consumer receiver type.
card lumora_happy 600x160 '#12355b' white Lumora ""
card lumora_happy-Pro 600x160 '#1b1b1b' '#f0c040' Lumora Pro
card lumora_happy-car 600x160 '#5b1235' white Lumora Car
card lumora_happy-music 600x160 '#125b35' white Lumora Music
card lumora_happy-lite 600x160 '#5b5b12' white Lumora Lite

# The drawing tools: the sketch item, the six marker segments and the palette's six buttons.
png -size 44x44 xc:none -stroke white -strokewidth 4 -draw "line 10,34 32,12" -fill white -draw "polygon 8,36 10,30 14,34" \
    PNG32:"$out/sketch_pen.png"
swatch() {
    local name=$1 size=$2 colour=$3 radius=$4
    local c=$((size / 2))
    png -size "${size}x${size}" xc:none -fill "$colour" -stroke '#808080' -strokewidth 1 \
        -draw "circle $c,$c $c,$((c - radius))" PNG32:"$out/$name.png"
}
eraser() {
    local name=$1 size=$2
    png -size "${size}x${size}" xc:none -fill white -stroke '#808080' -strokewidth 1 \
        -draw "roundrectangle $((size / 5)),$((size / 3)) $((size * 4 / 5)),$((size * 2 / 3)) 3,3" \
        -stroke '#e06060' -draw "line $((size / 5)),$((size / 3)) $((size * 4 / 5)),$((size * 2 / 3))" PNG32:"$out/$name.png"
}
for colour in red green blue black white; do
    swatch "$colour" 28 "$colour" 10
    swatch "palette_$colour" 44 "$colour" 16
done
eraser eraser 28
eraser palette_eraser 44

# Discovery's spinner: a ring with one lit quarter, turning a quarter per frame.
for frame in 1 2 3 4; do
    angle=$(((frame - 1) * 90))
    png -size 113x113 xc:none -stroke '#3a4a5a' -strokewidth 10 -fill none -draw "circle 56,56 56,14" \
        -stroke '#40a0f0' -draw "arc 14,14 98,98 $((angle - 90)),$angle" PNG32:"$out/new_loading_0$frame.png"
done

# The receiver list: its backgrounds, the selected-row frame (5 and 7 point caps) and the two ways
# a dongle is reached.
png -size 768x1024 gradient:'#12355b-#05101c' PNG24:"$out/lumora2_ipadbg.png"
png -size 320x568 gradient:'#12355b-#05101c' PNG24:"$out/lumora2_phonebg.png"
png -size 30x20 xc:none -fill '#40a0f040' -stroke '#40a0f0' -strokewidth 2 -draw "roundrectangle 1,1 28,18 4,4" \
    PNG32:"$out/box.png"
png -size 40x40 xc:none -fill '#40c060' -draw "circle 20,20 20,4" -fill white -draw "circle 20,20 20,13" \
    -fill '#40c060' -draw "circle 20,20 20,17" PNG32:"$out/wifi_direct_mode.png"
png -size 40x40 xc:none -fill '#f0a040' -draw "circle 20,20 20,4" -fill white -draw "rectangle 12,18 28,22" \
    PNG32:"$out/wifi_client_mode.png"

# The first-run guide's pages, for phones and pads.
for page in 01_ios 01_2 02 03; do
    card "phone_guide_$page" 320x400 '#12355b' white "Step ${page%%_*}" "$page"
done
for page in 01_ios 01_2 02 03_2; do
    card "pad_guide_$page" 768x700 '#12355b' white "Step ${page%%_*}" "$page"
done
