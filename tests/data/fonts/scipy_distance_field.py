#!/usr/bin/python3
"""Distance fields of glyph bitmaps from scipy's exact Euclidean distance transform.

usage: scipy_distance_field.py < glyph.pgm
    Reads one 8-bit PGM glyph and prints the field the engine should make of it: "W H" on the
    first line, then one value a pixel, row after row, of 128 - 16 x (outside - inside) on the
    bitmap thresholded at 128, in the engine's frame (3 columns in, 6 rows below); "-" marks
    pixels less than 2 pixels from the edge: from the thresholded edge or from any partly covered
    pixel. The glyph's top row is the frame's first: the transform runs on a larger uncovered
    picture so that the edge there counts too.
usage: scipy_distance_field.py --time DIR
    Times both transforms (outside and inside) over every DIR/*.pgm and prints glyphs a second.
"""
import glob
import io
import sys
import time

import numpy as np
from scipy.ndimage import distance_transform_edt

SPREAD = 3
MARGIN = 10  # uncovered pixels around the glyph while transforming


def read_pgm(stream):
    data = stream.read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maxval; one white-space byte ends the header
        while data[at : at + 1].isspace():
            at += 1
        end = at
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P5" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PGM")
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data[at + 1 : at + 1 + width * height], dtype=np.uint8)
    return pixels.reshape(height, width)


def padded(bitmap):
    height, width = bitmap.shape
    image = np.zeros((height + 2 * MARGIN, width + 2 * MARGIN), dtype=np.uint8)
    image[MARGIN : MARGIN + height, MARGIN : MARGIN + width] = bitmap
    return image


def placed(bitmap):
    return padded(bitmap) >= 128


def engine_frame(values, bitmap):
    height, width = bitmap.shape
    return values[MARGIN : MARGIN + height + 2 * SPREAD, MARGIN - SPREAD : MARGIN + width + SPREAD]


def distances(inside):
    return distance_transform_edt(~inside), distance_transform_edt(inside)


def print_field(bitmap):
    outside_d, inside_d = (engine_frame(d, bitmap) for d in distances(placed(bitmap)))
    image = padded(bitmap)
    partly = engine_frame(distance_transform_edt((image == 0) | (image == 255)), bitmap)
    field = 128 - 16 * (outside_d - inside_d)
    far = ((outside_d >= 2) | (inside_d >= 2)) & (partly >= 2)
    height, width = field.shape
    out = io.StringIO()
    out.write(f"{width} {height}\n")
    for value, keep in zip(field.ravel(), far.ravel()):
        out.write(f"{value:.3f}\n" if keep else "-\n")
    sys.stdout.write(out.getvalue())


def time_folder(folder):
    images = [placed(read_pgm(open(name, "rb"))) for name in sorted(glob.glob(folder + "/*.pgm"))]
    if not images:
        raise SystemExit(f"no glyphs in {folder}")
    rounds = 0
    start = time.perf_counter()
    while time.perf_counter() - start < 2.0:
        for inside in images:
            distances(inside)
        rounds += 1
    elapsed = time.perf_counter() - start
    print(f"scipy distance_transform_edt, both directions: {rounds * len(images) / elapsed:.0f} glyphs/s "
          f"({len(images)} glyphs, {rounds} rounds)")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--time":
        time_folder(sys.argv[2])
    else:
        print_field(read_pgm(sys.stdin.buffer))
