// Screenshot decoding and headless runs of the programs for the windowed-program tests.
#include "DemoFormSupport.h"

#include <cstdio>

namespace {

// Decodes a PNG (8-bit RGB or RGBA, any filter) with the standard library only and writes
// width, height and the RGB bytes as a raw file.
const char* kDecode = R"PY(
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

}  // namespace

bool TDemoPicture::Load(const std::string& pngFile, const std::string& workFolder) {
  std::string script = workFolder + "/decode_png.py";
  std::string raw = workFolder + "/decoded.raw";
  testing_support::WriteFile(script, kDecode);
  int status = -1;
  testing_support::RunCommand("python3 " + script + " " + pngFile + " " + raw, &status);
  if (status != 0) return false;
  std::string bytes = testing_support::ReadFile(raw);
  if (bytes.size() < 8) return false;
  auto u32 = [&](size_t at) {
    return unsigned(Byte(bytes[at])) | unsigned(Byte(bytes[at + 1])) << 8 | unsigned(Byte(bytes[at + 2])) << 16 |
           unsigned(Byte(bytes[at + 3])) << 24;
  };
  Width = int(u32(0));
  Height = int(u32(4));
  if (bytes.size() != 8 + size_t(Width) * Height * 3) return false;
  Rgb.assign(bytes.begin() + 8, bytes.end());
  return true;
}

int TDemoPicture::Count(unsigned rgb, int left, int top, int right, int bottom) const {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, Height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, Width); ++x) n += Pixel(x, y) == rgb ? 1 : 0;
  return n;
}

int RunProgramForScreenshot(const std::string& program, const std::string& folder, const std::string& png,
                            std::string& output, const std::string& env) {
  int status = -1;
  // Under the leak checker: the project's suppressions (system libraries' caches kept to the
  // end of the process are not leaks of the program).
  output = testing_support::RunCommand("cd " + folder + " && LSAN_OPTIONS=suppressions=" PROJECT_SOURCE_DIR
                                       "/scripts/lsan.supp COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + png + " " + env +
                                           " " TEST_BINARY_DIR "/" + program + " 2>&1",
                                       &status);
  return status;
}
