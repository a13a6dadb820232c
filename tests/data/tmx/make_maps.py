#!/usr/bin/env python3
"""Writes the tile map fixtures of this folder and renders each map with Tiled's tmxrasterizer.

tiles.png: 8 numbered 32x32 tiles (4 columns, 2 rows), margin 2, spacing 1, drawn by ImageMagick.
grid_*.tmx: one 6x4 grid with flipped gids, as XML tiles, base64, base64+gzip and base64+zlib.
orthogonal.tmx, isometric.tmx, hexagonal.tmx: small maps of each orientation; the first two also
as *_noflip.tmx without diagonal flips. orthogonal.tmx takes its tileset from tiles.tsx and carries
object groups with properties, a polygon and a polyline.
Run from anywhere: python3 make_maps.py (needs convert and tmxrasterizer).
python3 make_maps.py --big FOLDER SIZE writes FOLDER/big.tmx instead: one SIZE x SIZE orthogonal
layer of all eight tiles with every flip, base64+gzip, beside a copy of tiles.png (for benchmarks).
"""
import base64
import gzip
import os
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
H, V, D = 0x80000000, 0x40000000, 0x20000000
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
COLOURS = ["#c03030", "#30a030", "#3050c0", "#c0a020", "#a030a0", "#20a0a0", "#e07020", "#707070"]

GRID = [
    1, 2, 3, 4, 5, 6,
    7, 8, 0, 1 | H, 2 | V, 3 | D,
    4 | H | V, 5 | H | D, 6 | V | D, 7 | H | V | D, 0, 8,
    2, 4, 6, 8, 1 | H, 3 | V,
]


def draw_tileset():
    args = ["convert", "-size", "135x69", "xc:#00000000"]
    for index, colour in enumerate(COLOURS):
        x = 2 + (index % 4) * 33
        y = 2 + (index // 4) * 33
        # a corner mark shows flips and rotations
        args += ["-fill", colour, "-draw", f"rectangle {x},{y} {x + 31},{y + 31}",
                 "-fill", "white", "-draw", f"rectangle {x + 2},{y + 2} {x + 9},{y + 5}",
                 "-fill", "black", "-font", FONT, "-pointsize", "18",
                 "-draw", f"text {x + 10},{y + 25} '{index + 1}'"]
    args += ["-define", "png:exclude-chunks=date,time", os.path.join(HERE, "tiles.png")]
    subprocess.run(args, check=True)


def tileset_xml(indent=" "):
    return (f'{indent}<tileset firstgid="1" name="numbers" tilewidth="32" tileheight="32" spacing="1" '
            f'margin="2" tilecount="8" columns="4">\n'
            f'{indent} <image source="tiles.png" width="135" height="69"/>\n'
            f'{indent}</tileset>\n')


def data_xml(gids, encoding):
    if encoding == "xml":
        return "  <data>\n" + "".join(f'   <tile gid="{g}"/>\n' for g in gids) + "  </data>\n"
    raw = struct.pack(f"<{len(gids)}I", *gids)
    if encoding == "base64":
        return f'  <data encoding="base64">\n   {base64.b64encode(raw).decode()}\n  </data>\n'
    if encoding == "gzip":
        packed = gzip.compress(raw, mtime=0)
    else:
        packed = zlib.compress(raw)
    return f'  <data encoding="base64" compression="{encoding}">\n   {base64.b64encode(packed).decode()}\n  </data>\n'


def map_xml(orientation, width, height, layers, tileset, extra="", tile=(32, 32), map_attrs=""):
    head = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<map version="1.0" orientation="{orientation}" renderorder="right-down" width="{width}" '
            f'height="{height}" tilewidth="{tile[0]}" tileheight="{tile[1]}"{map_attrs}>\n')
    body = tileset
    for name, gids, encoding, attrs in layers:
        body += f' <layer name="{name}" width="{width}" height="{height}"{attrs}>\n{data_xml(gids, encoding)} </layer>\n'
    return head + body + extra + "</map>\n"


def write(name, text):
    with open(os.path.join(HERE, name), "w") as out:
        out.write(text)


def without_diagonal(gids):
    return [g & ~D for g in gids]


def main():
    draw_tileset()
    for encoding in ["xml", "base64", "gzip", "zlib"]:
        write(f"grid_{encoding}.tmx", map_xml("orthogonal", 6, 4, [("grid", GRID, encoding, "")], tileset_xml()))

    write("tiles.tsx", '<?xml version="1.0" encoding="UTF-8"?>\n' + tileset_xml(indent=""))
    external = ' <tileset firstgid="1" source="tiles.tsx"/>\n'
    objects = (
        ' <objectgroup name="things" x="1" y="2">\n'
        '  <properties>\n   <property name="kind" value="first"/>\n   <property name="kind" value="second"/>\n'
        '  </properties>\n'
        '  <object id="1" name="door" type="exit" x="32" y="64" width="32" height="32">\n'
        '   <properties>\n    <property name="to" value="a"/>\n    <property name="to" value="b"/>\n'
        '   </properties>\n  </object>\n'
        '  <object id="2" name="pond" x="0" y="0">\n   <polygon points="0,0 10,5 0,20"/>\n  </object>\n'
        '  <object id="3" name="path" x="0" y="0">\n   <polyline points="0,0 20,0 20,10"/>\n  </object>\n'
        ' </objectgroup>\n')
    ortho = [GRID[i] if i < len(GRID) else 0 for i in range(8 * 5)]
    ground = [(i % 8) + 1 for i in range(8 * 5)]
    layers = [("ground", ground, "base64", ""), ("hidden", ground, "xml", ' visible="0"'),
              ("top", ortho, "zlib", ' opacity="0.5"')]
    props = ' <properties>\n  <property name="title" value="ortho"/>\n </properties>\n'
    write("orthogonal.tmx", map_xml("orthogonal", 8, 5, layers, props + external, objects))
    layers_noflip = [(n, without_diagonal(g), e, a) for n, g, e, a in layers]
    write("orthogonal_noflip.tmx", map_xml("orthogonal", 8, 5, layers_noflip, props + external, objects))

    iso = [((x + y) % 8) + 1 | (D if (x * y) % 5 == 1 else 0) for y in range(5) for x in range(5)]
    write("isometric.tmx", map_xml("isometric", 5, 5, [("iso", iso, "gzip", "")], tileset_xml()))
    write("isometric_noflip.tmx",
          map_xml("isometric", 5, 5, [("iso", without_diagonal(iso), "gzip", "")], tileset_xml()))

    hexagonal = [((x * 3 + y) % 8) + 1 for y in range(4) for x in range(5)]
    write("hexagonal.tmx", map_xml("hexagonal", 5, 4, [("hex", hexagonal, "base64", "")], tileset_xml(),
                                   map_attrs=' hexsidelength="16" staggeraxis="y" staggerindex="odd"'))

    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".tmx"):
            png = os.path.join(HERE, name[:-4] + ".png")
            subprocess.run(["tmxrasterizer", os.path.join(HERE, name), png], check=True, env=env,
                           stderr=subprocess.DEVNULL)
    # Tiled itself must see one grid in the four encodings.
    pictures = set()
    for encoding in ["xml", "base64", "gzip", "zlib"]:
        with open(os.path.join(HERE, f"grid_{encoding}.png"), "rb") as picture:
            pictures.add(picture.read())
    assert len(pictures) == 1, "tmxrasterizer draws the grid encodings differently"


def big(folder, size):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(HERE, "tiles.png"), folder)
    flips = [0, H, V, D, H | V, H | D, V | D, H | V | D]
    gids = [((i * 7) % 8 + 1) | flips[(i // 3) % 8] for i in range(size * size)]
    with open(os.path.join(folder, "big.tmx"), "w") as out:
        out.write(map_xml("orthogonal", size, size, [("big", gids, "gzip", "")], tileset_xml()))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--big":
        big(sys.argv[2], int(sys.argv[3]))
    else:
        main()
