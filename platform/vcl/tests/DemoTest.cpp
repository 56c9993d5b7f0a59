// The demo program, run as a user would on a machine without a display: it shows its form
// of lamps and writes the screen, which python3 decodes on its own to count the lamps.
#include <gtest/gtest.h>

#include <string>

#include <testing/TempRoot.h>

namespace {

// Decodes a PNG (8-bit RGB or RGBA, any filter) with the standard library only and counts
// the pixels of a few colours.
const char* kCountColours = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, width, height, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        width, height, depth, ctype = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and ctype in (2, 6)
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
bpp = 3 if ctype == 2 else 4
stride = width * bpp
rows, prev, i = [], bytearray(stride), 0
for y in range(height):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
count = {}
for line in rows:
    for x in range(0, stride, bpp):
        key = tuple(line[x:x + 3])
        count[key] = count.get(key, 0) + 1
print(width, height, count.get((0, 255, 0), 0), count.get((0, 128, 0), 0), count.get((255, 255, 0), 0))
)PY";

TEST(VclDemo, ShowsItsFormOfLampsHeadless) {
  testing_support::TempRoot root("vcldemo");
  std::string shot = root.Path("demo.png");
  std::string script = root.Path("count.py");
  testing_support::WriteFile(script, kCountColours);
  int status = -1;
  std::string out = testing_support::RunCommand("cd " + root.Work() + " && COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + shot +
                                                    " " TEST_BINARY_DIR "/vcldemo 2>&1",
                                                &status);
  ASSERT_EQ(status, 0) << out;
  std::string counts = testing_support::RunCommand("python3 " + script + " " + shot, &status);
  ASSERT_EQ(status, 0) << counts;
  int width = 0, height = 0, lime = 0, green = 0, yellow = 0;
  ASSERT_EQ(std::sscanf(counts.c_str(), "%d %d %d %d %d", &width, &height, &lime, &green, &yellow), 5) << counts;
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  // One lamp on (a lime disc of radius 26), two off (green), the third on a yellow square.
  EXPECT_NEAR(lime, 2100, 300);
  EXPECT_NEAR(green, 4200, 600);
  EXPECT_NEAR(yellow, 60 * 60 - 2100, 400);
}

}  // namespace
