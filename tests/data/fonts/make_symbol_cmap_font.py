#!/usr/bin/python3
"""Writes a copy of a TrueType font whose only character map is a Windows symbol one (3, 0).

usage: make_symbol_cmap_font.py SOURCE.ttf OUT.ttf
"""
import sys

from fontTools.ttLib import TTFont


def main(source, out):
    font = TTFont(source)
    cmap = font["cmap"]
    unicode = next(t for t in cmap.tables if t.isUnicode() and t.format == 4)
    unicode.platformID = 3
    unicode.platEncID = 0
    cmap.tables = [unicode]
    font.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:3])
