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
