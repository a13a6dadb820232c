#!/usr/bin/env python3
# Writes sample-bin.fnt: the binary (version 3) twin of sample.fnt, block by block.
import os
import struct

def block(kind, payload):
    return struct.pack("<BI", kind, len(payload)) + payload

info = struct.pack("<hBBHBBBBBBBB", 32, 0, 0, 100, 1, 1, 2, 3, 4, 1, 1, 0) + b"Sample\0"
common = struct.pack("<HHHHHBBBBB", 36, 29, 128, 128, 1, 0, 0, 0, 0, 0)
pages = b"sample.png\0second.png\0"
chars = [
    (65, 10, 20, 18, 28, -1, 3, 17),
    (86, 40, 20, 16, 28, 0, 3, 16),
    (66, 100, 50, 20, 30, 1, 2, 21),
    (65601, 60, 60, 5, 6, 0, 0, 7),
]
char_bytes = b"".join(struct.pack("<IHHHHhhhBB", *c, 0, 15) for c in chars)
kerning = b"".join(struct.pack("<IIh", *k) for k in [(65, 86, -2), (86, 65, -1)])

data = b"BMF\x03" + block(1, info) + block(2, common) + block(3, pages) + block(4, char_bytes) + block(5, kerning)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample-bin.fnt"), "wb") as out:
    out.write(data)
