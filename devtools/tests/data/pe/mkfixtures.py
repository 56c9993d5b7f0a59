#!/usr/bin/env python3
"""Makes the executable-image fixtures of the resource model's tests.

Draws small bitmaps, icons and cursors, writes a resource script that holds them with string
tables, a menu, version information, raw data and named resources, and builds it with the
LLVM tools into a 32-bit library (res32.dll) and a 64-bit one (res64.dll):

    llvm-rc-14 /FO fixtures.res fixtures.rc
    llvm-cvtres-14 /machine:x86 /out:fixtures32.obj fixtures.res
    lld-link-14 /dll /noentry /machine:x86 /out:res32.dll fixtures32.obj

Run it in this folder: python3 mkfixtures.py. The tests use the committed .dll files; the
images are also committed so the tests can compare what they export against them.
"""
import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def tool(name):
    for candidate in (name + "-14", name):
        if shutil.which(candidate):
            return candidate
    raise SystemExit("missing tool: " + name)


def pixels(width, height, bpp, seed):
    """Deterministic index or colour values for every pixel, top row first."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = (x * 7 + y * 13 + seed * (x ^ y)) & 0xFFFFFF
            if bpp <= 8:
                v %= (1 << bpp)
            row.append(v)
        rows.append(row)
    return rows


def palette(bpp, seed):
    return [((i * 37 + seed) & 255, (i * 91 + seed * 3) & 255, (i * 53 + 17) & 255) for i in range(1 << bpp)]


def dib_bits(rows, width, bpp):
    """Bottom-up rows padded to 4 bytes."""
    out = b""
    stride = ((width * bpp + 31) // 32) * 4
    for row in reversed(rows):
        data = bytearray()
        if bpp in (1, 4, 8):
            acc, nbits = 0, 0
            for v in row:
                acc = (acc << bpp) | v
                nbits += bpp
                if nbits == 8:
                    data.append(acc)
                    acc, nbits = 0, 0
            if nbits:
                data.append(acc << (8 - nbits))
        elif bpp == 24:
            for v in row:
                data += bytes((v & 255, (v >> 8) & 255, (v >> 16) & 255))
        elif bpp == 32:
            for v in row:
                data += bytes((v & 255, (v >> 8) & 255, (v >> 16) & 255, 255))
        out += bytes(data) + b"\0" * (stride - len(data))
    return out


def info_header(width, height, bpp, colours, image_size, pels=2835):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_size, pels, pels, colours, 0)


def colour_table(pal):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in pal)


def bmp_file(width, height, bpp, seed, used=0):
    rows = pixels(width, height, bpp, seed)
    if used:
        rows = [[v % used for v in row] for row in rows]
    pal = palette(bpp, seed)[: used or None] if bpp <= 8 else []
    bits = dib_bits(rows, width, bpp)
    table = colour_table(pal)
    offset = 14 + 40 + len(table)
    header = info_header(width, height, bpp, used, len(bits))
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + table + bits


def icon_image(size, bpp, seed):
    rows = pixels(size, size, bpp, seed)
    pal = palette(bpp, seed) if bpp <= 8 else []
    xor = dib_bits(rows, size, bpp)
    mask_rows = [[1 if (x + y) % 5 == 0 else 0 for x in range(size)] for y in range(size)]
    mask = dib_bits(mask_rows, size, 1)
    header = info_header(size, size * 2, bpp, 0, len(xor) + len(mask), pels=0)
    return header + colour_table(pal) + xor + mask


def icon_file(images, cursor=False):
    out = struct.pack("<HHH", 0, 2 if cursor else 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for size, bpp, seed in images:
        blob = icon_image(size, bpp, seed)
        colours = (1 << bpp) if bpp < 8 else 0
        if cursor:
            out += struct.pack("<BBBBHHII", size, size, 0, 0, 3, 5, len(blob), offset)
        else:
            out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


RC = r'''
#include "fixtures.h"
1 BITMAP "mono.bmp"
2 BITMAP "four.bmp"
3 BITMAP "eight.bmp"
4 BITMAP "true.bmp"
LOGO BITMAP "used.bmp"
1 ICON "three.ico"
MAINICON ICON "one.ico"
1 CURSOR "arrow.cur"
1 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open...", 101
    MENUITEM SEPARATOR
    MENUITEM "E&xit", 102
  END
  MENUITEM "&Help", 103
END
STRINGTABLE
BEGIN
  0 "Zero"
  1 "One"
  5 "Five with ""quotes"" and it's"
  15 "Fifteen"
  32 "Thirty-two"
  40 "Caf@E9"
  47 "Forty-seven"
END
101 RCDATA "raw.bin"
CONFIG RCDATA { "text data", 1, 2L }
300 CUSTOMTYPE { "custom bytes" }
7 257 { "type 257" }
8 259 { "type 259" }
1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 1,2,0,0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "Resource fixture"
      VALUE "FileVersion", "1.2.3.4"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
'''


def main():
    work = tempfile.mkdtemp(prefix="pefix-")
    files = {
        "mono.bmp": bmp_file(33, 17, 1, 1),
        "four.bmp": bmp_file(20, 10, 4, 2),
        "eight.bmp": bmp_file(31, 29, 8, 3),
        "true.bmp": bmp_file(19, 23, 24, 4),
        "used.bmp": bmp_file(16, 16, 8, 5, used=40),
        "three.ico": icon_file([(32, 4, 6), (16, 8, 7), (32, 32, 8)]),
        "one.ico": icon_file([(16, 4, 9)]),
        "arrow.cur": icon_file([(32, 1, 10)], cursor=True),
        "raw.bin": bytes(range(256)) * 3,
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        shutil.copy(os.path.join(HERE, name), work)
    with open(os.path.join(work, "fixtures.h"), "w") as f:
        f.write("\n")
    with open(os.path.join(work, "fixtures.rc"), "w", encoding="cp1252") as f:
        f.write(RC.replace("@E9", "\u00e9"))
    rc, cvtres, link = tool("llvm-rc"), tool("llvm-cvtres"), tool("lld-link")
    subprocess.run([rc, "/C", "1252", "/FO", "fixtures.res", "fixtures.rc"], cwd=work, check=True)
    for machine, bits in (("x86", "32"), ("x64", "64")):
        obj = "fixtures%s.obj" % bits
        subprocess.run([cvtres, "/machine:" + machine, "/out:" + obj, "fixtures.res"], cwd=work, check=True)
        out = os.path.join(HERE, "res%s.dll" % bits)
        subprocess.run([link, "/dll", "/noentry", "/machine:" + machine, "/out:" + out, os.path.join(work, obj)],
                       cwd=work, check=True)
    shutil.copy(os.path.join(work, "fixtures.rc"), os.path.join(HERE, "fixtures.rc"))
    for bits in ("32", "64"):
        lib = os.path.join(HERE, "res%s.lib" % bits)
        if os.path.exists(lib):
            os.remove(lib)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
