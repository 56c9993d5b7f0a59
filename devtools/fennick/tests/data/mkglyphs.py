#!/usr/bin/env python3
"""Writes glyph bitmaps for the Fennick tests from the 16x16 icons of the Adwaita icon theme.

Usage: mkglyphs.py FOLDER COUNT [STRIPS]
Writes COUNT 16x16 bitmaps named 001.bmp, 002.bmp, ... (each icon drawn on the button face
colour, 24 bits per pixel) and, with STRIPS, as many 64x16 strips of four icons named
strip01.bmp, ... into FOLDER."""
import glob
import os
import sys

from PIL import Image

THEME = "/usr/share/icons/Adwaita/16x16"


def icons():
    files = sorted(glob.glob(os.path.join(THEME, "*", "*.png")))
    if not files:
        sys.exit("no icons under %s: install adwaita-icon-theme" % THEME)
    return files


def glyph(path):
    icon = Image.open(path).convert("RGBA").resize((16, 16))
    face = Image.new("RGBA", (16, 16), (192, 192, 192, 255))
    face.alpha_composite(icon)
    return face.convert("RGB")


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    strips = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    os.makedirs(folder, exist_ok=True)
    files = icons()
    for i in range(count):
        glyph(files[i % len(files)]).save(os.path.join(folder, "%03d.bmp" % (i + 1)), "BMP")
    for s in range(strips):
        strip = Image.new("RGB", (64, 16))
        for k in range(4):
            strip.paste(glyph(files[(s * 4 + k) % len(files)]), (16 * k, 0))
        strip.save(os.path.join(folder, "strip%02d.bmp" % (s + 1)), "BMP")


if __name__ == "__main__":
    main()
