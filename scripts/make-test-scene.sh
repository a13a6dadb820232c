#!/usr/bin/env bash
# Draws the 3D engine's test-scene resources with ImageMagick and packs them with python3:
#   data_test/land.pvr                    128 x 128 RGB565 terrain with every level down to 1 x 1 (PVR v3)
#   data_test/test/Grasshopper.png        a 128 x 128 picture
#   data_test/cubemap/Sorsele_256_565.pvr six 256 x 256 RGB565 faces, each a sky gradient in its own
#                                         hue, in GL's face order +x -x +y -y +z -z (PVR v2 cube map)
# Every run writes the same bytes. The files go to resources/res_tavro/data_test, or to the folder
# given as the only argument.
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../resources/res_tavro/data_test}")
mkdir -p "$out/test" "$out/cubemap"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Terrain: grass sloping into sand, a lake, two fields, rocks and a road.
convert -size 128x128 gradient:'#4f8a2f'-'#b59b62' \
    -fill '#2e6e9e' -draw 'ellipse 40,44 26,18 0,360' \
    -fill '#6fa83c' -draw 'rectangle 78,12 118,40' \
    -fill '#a8923c' -draw 'rectangle 84,52 120,76' \
    -fill '#7a7a7a' -draw 'circle 30,100 36,100' -draw 'circle 58,112 62,112' -draw 'circle 100,100 105,104' \
    -stroke '#8a6f4a' -strokewidth 5 -fill none -draw 'bezier 0,80 40,60 70,96 128,70' \
    -depth 8 rgb:"$work/land.rgb"

# The picture: a green grasshopper on a pale sky over grass.
convert -size 128x128 gradient:'#cfe8ff'-'#fdf6d8' \
    -fill '#5a9a2a' -draw 'rectangle 0,104 127,127' \
    -fill '#3f8f2f' -stroke '#1f4f17' -strokewidth 2 \
    -draw 'ellipse 64,66 34,12 0,360' -draw 'circle 100,60 110,60' \
    -fill none -draw 'line 48,62 26,36' -draw 'line 26,36 16,96' -draw 'line 60,74 52,100' -draw 'line 74,74 82,100' \
    -draw 'line 104,52 124,24' -draw 'line 100,52 112,20' \
    -fill black -stroke none -draw 'circle 104,58 106,58' \
    -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -strip PNG24:"$out/test/Grasshopper.png"

# Sky faces: white at the top into the face's hue at the bottom.
hues=(0 60 120 180 240 300)
for face in 0 1 2 3 4 5; do
    convert -size 256x256 gradient:'#ffffff'-"hsl(${hues[$face]},80%,50%)" -depth 8 rgb:"$work/face$face.rgb"
done

python3 - "$work" "$out" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]

def read_rgb(path, size):
    data = open(path, "rb").read()
    assert len(data) == size * size * 3, path
    return [data[i:i + 3] for i in range(0, len(data), 3)]

def halve(pixels, size):
    half = size // 2
    result = []
    for y in range(half):
        for x in range(half):
            quad = [pixels[(2 * y + dy) * size + 2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
            result.append(bytes((sum(p[c] for p in quad) + 2) // 4 for c in range(3)))
    return result

def rgb565(pixels):
    return b"".join(struct.pack("<H", ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)) for r, g, b in pixels)

# Version 3: RGB565 (channels "rgb", bits 5 6 5), 1 surface, 1 face, every level, no metadata.
size = 128
levels = []
pixels = read_rgb(work + "/land.rgb", size)
while True:
    levels.append(rgb565(pixels))
    if size == 1:
        break
    pixels = halve(pixels, size)
    size //= 2
header = struct.pack("<IIQIIIIIIIII", 0x03525650, 0, 0x0005060500626772, 0, 0, 128, 128, 1, 1, 1, len(levels), 0)
with open(out + "/land.pvr", "wb") as f:
    f.write(header + b"".join(levels))

# Version 2: pixel type 0x13 (RGB565) with the cube-map flag, six surfaces of one level each.
faces = [rgb565(read_rgb("%s/face%d.rgb" % (work, i), 256)) for i in range(6)]
data = b"".join(faces)
header = struct.pack("<IIIIIIIIIII4sI", 52, 256, 256, 0, 0x1000 | 0x13, len(data), 16,
                     0xF800, 0x07E0, 0x001F, 0, b"PVR!", 6)
with open(out + "/cubemap/Sorsele_256_565.pvr", "wb") as f:
    f.write(header + data)
PY
