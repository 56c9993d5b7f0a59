#!/usr/bin/env python3
"""Reads a saved DRENNIC control state (layout in oleedit/drennic/README.md) and prints one
"name=value" line per field; exits 1 on a damaged stream."""
import struct
import sys
import zlib

FIELDS = [
    ("AutoIndent", "b"), ("BackColorSelected", "u"), ("BorderStyle", "h"), ("CanChangeFile", "b"),
    ("CanChangeFont", "b"), ("DefaultSelection", "b"), ("UnixStyleSave", "b"), ("CurrentWordAsText", "b"),
    ("MultilineItems", "b"), ("ExtraHorzSpacing", "h"), ("ExtraVertSpacing", "h"), ("FileMask", "s"),
    ("FileName", "s"), ("ForeColorSelected", "u"), ("HasFile", "b"), ("HasMenu", "h"), ("Highlight", "b"),
    ("InsertMode", "h"), ("ScrollBars", "h"), ("Syntax", "s"), ("PaintMode", "h"), ("TabStopSize", "h"),
    ("ReadOnly", "b"), ("UndoDepth", "h"), ("InitializeType", "h"), ("GroupNumber", "h"),
    ("StartInComments", "b"), ("MacStyleSave", "b"), ("WantTab", "b"), ("Enabled", "b"), ("BackColor", "u"),
    ("ForeColor", "u"), ("FontName", "s"), ("FontSize", "i"), ("FontBold", "b"), ("FontItalic", "b"),
    ("FontStrikethru", "b"), ("FontUnderline", "b"),
]


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 8 or zlib.crc32(data[:-4]) != struct.unpack("<I", data[-4:])[0]:
        sys.exit("damaged")
    minor, major = struct.unpack_from("<HH", data, 0)
    print(f"Version={major}.{minor}")
    pos = 4
    for name, kind in FIELDS:
        if kind == "b":
            value = data[pos]
            pos += 1
            if value > 1:
                sys.exit("damaged")
        elif kind == "h":
            value = struct.unpack_from("<h", data, pos)[0]
            pos += 2
        elif kind in "ui":
            value = struct.unpack_from("<I" if kind == "u" else "<i", data, pos)[0]
            pos += 4
        else:
            n = struct.unpack_from("<I", data, pos)[0]
            value = data[pos + 4:pos + 4 + n].decode("cp1252")
            pos += 4 + n
        print(f"{name}={value}")
    if pos != len(data) - 4:
        sys.exit("damaged")


main()
