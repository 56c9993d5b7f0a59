// A PNG read back through an outside decoder: python3 with its standard library only (zlib)
// decodes 8-bit RGB or RGBA pictures of any filter, so a test's screenshot is probed by a
// reader that shares no code with the writer.
#pragma once
#include <testing/TempRoot.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

namespace detail {
// Writes width, height and the RGB bytes of a PNG as a raw file.
inline const char* kPngDecode = R"PY(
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
out, prev, i = bytearray(), bytearray(stride), 0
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
    for x in range(0, stride, bpp):
        out += line[x:x + 3]
    prev = line
open(sys.argv[2], 'wb').write(struct.pack('<II', width, height) + bytes(out))
)PY";
}  // namespace detail

struct TPngPicture {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;  // 3 bytes a pixel, rows top-down

  // Decodes pngFile, with the decoder's script and output in workFolder.
  bool Load(const std::string& pngFile, const std::string& workFolder) {
    std::string script = workFolder + "/decode_png.py";
    std::string raw = workFolder + "/decoded.raw";
    WriteFile(script, detail::kPngDecode);
    int status = -1;
    RunCommand("python3 " + script + " " + pngFile + " " + raw, &status);
    if (status != 0) return false;
    std::string bytes = ReadFile(raw);
    if (bytes.size() < 8) return false;
    auto u32 = [&](size_t at) {
      auto b = [&](size_t k) { return unsigned(static_cast<unsigned char>(bytes[at + k])); };
      return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    };
    Width = int(u32(0));
    Height = int(u32(4));
    if (bytes.size() != 8 + size_t(Width) * Height * 3) return false;
    Rgb.assign(bytes.begin() + 8, bytes.end());
    return true;
  }
  unsigned Pixel(int x, int y) const {  // 0xRRGGBB
    size_t i = (size_t(y) * Width + x) * 3;
    return (unsigned(Rgb[i]) << 16) | (unsigned(Rgb[i + 1]) << 8) | Rgb[i + 2];
  }
  // Pixels of a colour within a rectangle (right and bottom excluded).
  int Count(unsigned rgb, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, Height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, Width); ++x) n += Pixel(x, y) == rgb ? 1 : 0;
    return n;
  }
  // Pixels of a colour in the whole picture.
  int Count(unsigned rgb) const { return Count(rgb, 0, 0, Width, Height); }
};

}  // namespace testing_support
