# Prints every image of an icon file as "W H" and a line of RRGGBBAA values, using PIL as an
# outside reader.
import sys
from PIL import Image

im = Image.open(sys.argv[1])
for size in sorted(im.info.get("sizes", {im.size})):
    frame = im.ico.getimage(size).convert("RGBA")
    print(frame.size[0], frame.size[1])
    print(" ".join("%02x%02x%02x%02x" % px for px in frame.getdata()))
