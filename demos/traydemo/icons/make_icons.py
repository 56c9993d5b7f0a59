#!/usr/bin/python3
# Draws the seven icons of traydemo (32 x 32, 4-bit look): ENABLED.ICO a green light,
# DISABLED.ICO a grey one, SMILEY1..5.ICO a yellow face whose mouth moves, so each frame
# differs. Run from this folder: /usr/bin/python3 make_icons.py
from PIL import Image, ImageDraw


def light(name, colour):
    im = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse((3, 3, 28, 28), fill=colour, outline=(0, 0, 0, 255))
    im.save(name, sizes=[(32, 32)])


def smiley(n):
    im = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse((1, 1, 30, 30), fill=(255, 255, 0, 255), outline=(0, 0, 0, 255))
    d.rectangle((9, 9, 11, 12), fill=(0, 0, 0, 255))
    d.rectangle((20, 9, 22, 12), fill=(0, 0, 0, 255))
    # The mouth opens wider frame by frame; frame n also carries n blue dots along the top.
    d.rectangle((9, 20, 22, 20 + n), fill=(200, 0, 0, 255))
    for i in range(n):
        d.point((12 + 2 * i, 4), fill=(0, 0, 255, 255))
    im.save("SMILEY%d.ICO" % n, sizes=[(32, 32)])


light("ENABLED.ICO", (0, 192, 0, 255))
light("DISABLED.ICO", (128, 128, 128, 255))
for n in range(1, 6):
    smiley(n)
