#!/usr/bin/env python3
# Draws sheet.png, a 256x256 texture atlas of coloured, numbered cells, and describes it in the four
# atlas property-list formats: sheet-0.plist .. sheet-3.plist (texture "sheet.png" beside them) and
# sheet-3-binary.plist, the binary twin of format 3. Also writes ui/icons.png with ui/icons.plist (no
# metadata, so its texture is found by its own name) and the malformed lists bad-*.plist and noext.
# Needs ImageMagick's convert and libplist's plistutil; writes beside itself.
#
# Cells are in texture pixels, origin top left. The number sits in the top-left corner of a cell as
# shown; the rest of the cell is its colour, but the rotated cell's lower half is its second colour.
# A rotated cell is stored turned 90 degrees clockwise: it covers h x w pixels of the sheet. A trimmed
# cell is the opaque part of a larger source image; its offset is from the source's centre, y up.
# Everything else on the sheet is transparent.
import os
import plistlib
import subprocess
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
SHEET_SIZE = 256


@dataclass
class Cell:
    name: str
    x: int
    y: int
    w: int
    h: int
    colour: str
    number: int
    rotated: bool = False
    lower_colour: str = ""  # the lower half, when it differs
    offset: tuple = (0, 0)
    source: tuple = None  # untrimmed size; (w, h) when untrimmed

    def source_size(self):
        return self.source or (self.w, self.h)


CELLS = [
    Cell("cell1.png", 64, 0, 64, 64, "#e03030", 1),
    Cell("cell2.png", 128, 0, 64, 64, "#30c040", 2),
    Cell("cell3.png", 192, 0, 64, 64, "#3050e0", 3),
    Cell("cell4.png", 0, 64, 64, 64, "#e0d020", 4),
    Cell("rotated.png", 10, 20, 30, 40, "#f08020", 5, rotated=True, lower_colour="#8030c0"),
    Cell("trimmed.png", 64, 64, 40, 48, "#d030d0", 6, offset=(-4, 2), source=(64, 64)),
    Cell("dot.png", 128, 64, 20, 20, "#808080", 7),
]
ICON = Cell("icon.png", 0, 0, 32, 32, "#20a0a0", 8)


def cell_image(cell):
    """convert arguments drawing one cell as shown (upright), in parentheses."""
    args = ["(", "-size", f"{cell.w}x{cell.h}", f"xc:{cell.colour}"]
    if cell.lower_colour:
        args += ["-fill", cell.lower_colour, "-draw", f"rectangle 0,{cell.h // 2} {cell.w - 1},{cell.h - 1}"]
    size = 11 if min(cell.w, cell.h) < 32 else 18
    args += ["-fill", "black", "-font", "DejaVu-Sans-Bold", "-pointsize", str(size), "-gravity", "NorthWest",
             "-annotate", "+1+0", str(cell.number), "-gravity", "NorthWest"]
    if cell.rotated:
        args += ["-rotate", "90"]
    return args + [")"]


def draw(path, size, cells):
    args = ["convert", "-size", f"{size}x{size}", "xc:none"]
    for cell in cells:
        args += cell_image(cell) + ["-geometry", f"+{cell.x}+{cell.y}", "-composite"]
    subprocess.run(args + ["-strip", f"PNG32:{path}"], check=True)


def rect_text(x, y, w, h):
    return f"{{{{{x},{y}}},{{{w},{h}}}}}"


def format0(cell):
    sw, sh = cell.source_size()
    if cell.name == "dot.png":  # old packers wrote some untrimmed sizes negative
        sw, sh = -sw, -sh
    return {"x": float(cell.x), "y": float(cell.y), "width": float(cell.w), "height": float(cell.h),
            "offsetX": float(cell.offset[0]), "offsetY": float(cell.offset[1]),
            "originalWidth": sw, "originalHeight": sh}


def format1(cell):
    return {"frame": rect_text(cell.x, cell.y, cell.w, cell.h), "offset": "{%d,%d}" % cell.offset,
            "sourceSize": "{%d,%d}" % cell.source_size()}


def format2(cell):
    return dict(format1(cell), rotated=cell.rotated)


def format3(cell, aliases=()):
    return {"spriteSize": f"{{{cell.w},{cell.h}}}", "spriteOffset": "{%d,%d}" % cell.offset,
            "spriteSourceSize": "{%d,%d}" % cell.source_size(),
            "textureRect": rect_text(cell.x, cell.y, cell.w, cell.h), "textureRotated": cell.rotated,
            "aliases": list(aliases)}


def write(name, frames, metadata=None):
    root = {"frames": frames}
    if metadata is not None:
        root["metadata"] = metadata
    with open(os.path.join(HERE, name), "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_XML)


def sheet_metadata(fmt):
    return {"format": fmt, "textureFileName": "sheet.png"}


def main():
    draw(os.path.join(HERE, "sheet.png"), SHEET_SIZE, CELLS)
    upright = [c for c in CELLS if not c.rotated]  # formats 0 and 1 cannot say "rotated"
    write("sheet-0.plist", {c.name: format0(c) for c in upright}, sheet_metadata(0))
    write("sheet-1.plist", {c.name: format1(c) for c in upright}, sheet_metadata(1))
    write("sheet-2.plist", {c.name: format2(c) for c in CELLS}, sheet_metadata(2))
    frames3 = {c.name: format3(c) for c in CELLS}
    frames3["f"] = format3(CELLS[3], ["a", "b"])  # cell 4 once more, under a name with two aliases
    write("sheet-3.plist", frames3, sheet_metadata(3))
    subprocess.run(["plistutil", "-i", os.path.join(HERE, "sheet-3.plist"),
                    "-o", os.path.join(HERE, "sheet-3-binary.plist"), "-f", "bin"], check=True)

    os.makedirs(os.path.join(HERE, "ui"), exist_ok=True)
    draw(os.path.join(HERE, "ui", "icons.png"), ICON.w, [ICON])
    write(os.path.join("ui", "icons.plist"), {ICON.name: format0(ICON)})

    # Shapes the loader must survive; each names the sheet as its texture except noext.
    cell1 = CELLS[0]
    write("bad-format7.plist", {cell1.name: format1(cell1)}, sheet_metadata(7))
    write("bad-frames-string.plist", cell1.name, sheet_metadata(1))
    write("bad-entry-integer.plist", {"bad.png": 5, cell1.name: format1(cell1)}, sheet_metadata(1))
    no_aliases = format3(cell1)
    del no_aliases["aliases"]
    write("bad-no-aliases.plist", {cell1.name: no_aliases, CELLS[1].name: dict(format3(CELLS[1]), aliases="x")},
          sheet_metadata(3))
    write("bad-huge-original.plist", {cell1.name: dict(format0(cell1), originalWidth=-2**31)}, sheet_metadata(0))
    write("noext", {cell1.name: format0(cell1)})


if __name__ == "__main__":
    main()
