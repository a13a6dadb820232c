#!/bin/sh
# Draws charmap.png, a 256x64 character map of 16x32 cells holding the 32 characters from "0"
# (48) on, row by row from the top left, white DejaVu Sans Mono on transparent, and describes it
# in charmap.plist ("textureFilename", "itemWidth", "itemHeight", "firstChar"), checked with
# plistutil. Needs ImageMagick's convert, python3 and libplist's plistutil; writes beside itself.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
cell_w=16
cell_h=32
first=48

set -- -size 256x64 xc:none -font "$font" -pointsize 22 -fill white -gravity NorthWest
code=$first
while [ "$code" -lt $((first + 32)) ]; do
    index=$((code - first))
    x=$(((index % 16) * cell_w + 2))
    y=$(((index / 16) * cell_h + 3))
    char=$(printf "\\$(printf '%03o' "$code")")
    # A leading "@" would name a file to read the text from.
    [ "$char" = "@" ] && char='\@'
    set -- "$@" -annotate "+$x+$y" "$char"
    code=$((code + 1))
done
convert "$@" -define png:exclude-chunks=date,time -strip "PNG32:$here/charmap.png"

python3 - "$here/charmap.plist" "$cell_w" "$cell_h" "$first" <<'PY'
import plistlib
import sys

path, width, height, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
with open(path, "wb") as out:
    plistlib.dump({"textureFilename": "charmap.png", "itemWidth": width, "itemHeight": height,
                   "firstChar": first}, out)
PY
plistutil -i "$here/charmap.plist" -f xml -o /dev/stdout | grep -q "<key>firstChar</key>"
