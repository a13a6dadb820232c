#!/usr/bin/env python3
"""Writes a JSON file as a binary UI file (".uib").

Usage: make_uib.py [--compress] INPUT.json OUTPUT.uib

The file is an 88-byte header and a body of four areas: object descriptions (one per object
shape, 12 bytes each), attribute records (8 bytes, one run per description), node records
(16 bytes, the root first, the children of a node in one run) and one pool of NUL-terminated
strings. Every value is kept as text in the pool: numbers as written in the JSON, booleans as
"1" and "0", null, objects and arrays as the empty text. With --compress the body is one zlib
stream. The same input gives the same bytes.
"""

import argparse
import json
import struct
import sys
import zlib

HEADER_SIZE = 88
MAX_CHILDREN = 255
MAX_INDEX = 0x7FFF

NULL, FALSE, TRUE, OBJECT, ARRAY, STRING, NUMBER = range(7)


class Number(str):
    """A number kept as its JSON text."""


class Members(list):
    """An object's members in file order, duplicates kept."""


def value_type(value):
    if value is None:
        return NULL
    if value is False:
        return FALSE
    if value is True:
        return TRUE
    if isinstance(value, Number):
        return NUMBER
    if isinstance(value, str):
        return STRING
    if isinstance(value, Members):
        return OBJECT
    return ARRAY


def value_text(value):
    kind = value_type(value)
    if kind in (FALSE, TRUE):
        return "1" if kind == TRUE else "0"
    if kind in (STRING, NUMBER):
        return str(value)
    return ""


class Writer:
    def __init__(self):
        self.pool = bytearray()
        self.pool_offsets = {}
        self.shapes = {}  # shape -> description index
        self.descriptions = []  # (attribute count, name offset, attribute-run offset)
        self.attributes = bytearray()
        self.nodes = []  # 16-byte records

    def string(self, text):
        data = text.encode("utf-8")
        if b"\0" in data:
            raise ValueError("a text holds a NUL character: %r" % text)
        if data not in self.pool_offsets:
            self.pool_offsets[data] = len(self.pool)
            self.pool += data + b"\0"
        return self.pool_offsets[data]

    def description(self, members, name):
        shape = tuple((key, value_type(value)) for key, value in members)
        if shape not in self.shapes:
            if len(self.descriptions) > MAX_INDEX:
                raise ValueError("more than %d object shapes" % (MAX_INDEX + 1))
            run = len(self.attributes)
            for key, kind in shape:
                self.attributes += struct.pack("<b3xI", ord("N") + kind, self.string(key))
            self.shapes[shape] = len(self.descriptions)
            self.descriptions.append((len(shape), self.string(name), run))
        return self.shapes[shape]

    @staticmethod
    def children_of(value):
        kind = value_type(value)
        if kind in (OBJECT, ARRAY):
            if len(value) > MAX_CHILDREN:
                raise ValueError("an object or array with more than %d children" % MAX_CHILDREN)
            return value
        return []

    def build(self, root):
        if value_type(root) not in (OBJECT, ARRAY):
            raise ValueError("the root must be an object or an array")
        # Breadth first, so that the children of each node are one run of records.
        queue = [("root", None, None, root, "")]
        self.nodes = [None]
        head = 0
        while head < len(queue):
            kind, owner, index, value, holder = queue[head]
            slot = head
            head += 1
            children = self.children_of(value)
            first = len(self.nodes)
            self.nodes.extend([None] * len(children))
            if value_type(value) == OBJECT:
                own = self.description(value, holder)
                for i, (key, member) in enumerate(children):
                    queue.append(("member", own, i, member, key))
            else:
                for element in children:
                    queue.append(("element", None, None, element, holder))
            self.nodes[slot] = self.record(kind, owner, index, value, holder, len(children), first)

    def record(self, kind, owner, index, value, holder, count, first):
        text = self.string(value_text(value))
        child_offset = first * 16 if count else 0
        vtype = value_type(value)
        if kind == "member":  # described by its object's description
            return struct.pack("<hhB3xII", owner, index, count, text, child_offset)
        if vtype == OBJECT:
            return struct.pack("<hhB3xII", self.description(value, holder), -1, count, text, child_offset)
        if vtype == ARRAY:
            return struct.pack("<hhB3xII", -1, -1, count, text, child_offset)
        # An array element without a description: the count byte holds its type.
        return struct.pack("<hhB3xII", -1, 0, vtype, text, self.string(""))

    def body(self):
        descriptions = b"".join(struct.pack("<III", *d) for d in self.descriptions)
        nodes = b"".join(self.nodes)
        attribute_offset = len(descriptions)
        node_offset = attribute_offset + len(self.attributes)
        pool_offset = node_offset + len(nodes)
        body = descriptions + bytes(self.attributes) + nodes + bytes(self.pool)
        return body, attribute_offset, node_offset, pool_offset


def parse(text):
    def refuse(name):
        raise ValueError("%s is not JSON" % name)

    return json.loads(text, object_pairs_hook=Members, parse_int=Number, parse_float=Number,
                      parse_constant=refuse)


def convert(text, compress):
    writer = Writer()
    writer.string("")
    writer.build(parse(text))
    body, attribute_offset, node_offset, pool_offset = writer.body()
    stored = zlib.compress(body, 9) if compress else b""
    header = bytes(64) + struct.pack("<IIIIII", len(body), len(stored), 0, attribute_offset, node_offset,
                                     pool_offset)
    assert len(header) == HEADER_SIZE
    return header + (stored if compress else body)


def main():
    parser = argparse.ArgumentParser(description="Writes a JSON file as a binary UI file.")
    parser.add_argument("--compress", action="store_true", help="store the body as one zlib stream")
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    try:
        with open(args.input, encoding="utf-8") as source:
            data = convert(source.read(), args.compress)
    except (OSError, ValueError) as error:
        print("make_uib: %s: %s" % (args.input, error), file=sys.stderr)
        return 1
    with open(args.output, "wb") as target:
        target.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
