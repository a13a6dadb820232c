#!/usr/bin/env bash
# Draws the statistics labels' character sheet with ImageMagick and DejaVu Sans Mono, and writes it
# as the engine's built-in byte array: a 999x54 RGBA PNG whose top row holds 12x32 cells from "."
# (46) to "z" (122), white on transparent; rows 32 to 53 stay transparent, so cells past the sheet's
# end (a space maps to cell 242) sample nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
png=engine/base/FpsImages.png
source=engine/base/FpsImages.cpp

args=(-size 999x54 xc:none -font DejaVu-Sans-Mono -pointsize 20 -fill white -gravity NorthWest)
for code in $(seq 46 122); do
    char=$(printf "\\$(printf '%03o' "$code")")
    case "$char" in
        '\') char='\\' ;;
        '@') char='\@' ;;
        '%') char='%%' ;;
    esac
    args+=(-annotate "+$(( (code - 46) * 12 ))+5" "$char")
done
# No time stamps or other chunks that change from run to run.
convert "${args[@]}" -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -strip PNG32:"$png"

python3 - "$png" "$source" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
rows = []
for i in range(0, len(data), 16):
    rows.append("    " + " ".join("0x%02X," % b for b in data[i:i + 16]))
with open(sys.argv[2], "w") as out:
    out.write("// Made by scripts/make-fps-digits.sh from FpsImages.png; do not edit.\n\n")
    out.write('#include "engine/base/FpsImages.h"\n\n')
    out.write("namespace lumo2d {\n\n")
    out.write("const unsigned char lm_fps_images_png[] = {\n")
    out.write("\n".join(rows) + "\n};\n\n")
    out.write("const size_t lm_fps_images_len = sizeof lm_fps_images_png;\n\n")
    out.write("}  // namespace lumo2d\n")
PY
