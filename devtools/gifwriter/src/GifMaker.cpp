// The GIF writer: header, logical screen, global colour table, one image descriptor and the
// pixels compressed with GIF's variable-width LZW (codes packed least significant bit first,
// in sub-blocks of at most 254 bytes). The string table is the classic open-addressed hash of
// 5003 slots keyed by (pixel << 12) + prefix code.
#include <gifwriter/GifMaker.h>

// Read-only published properties leave the class layer's setter slot unused.
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <classes/Published.h>
#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <rtl/SysErrors.h>
#include <rtl/TextFile.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TgdImageGifException::~TgdImageGifException() = default;

IMPLEMENT_CLASS(TBmpToGif) {
  Published<&TBmpToGif::GetBitmap, &TBmpToGif::SetBitmap>("Bitmap");
  Published<&TBmpToGif::GetFileName, &TBmpToGif::SetFileName>("FileName");
  Published<&TBmpToGif::GetInterlaced, &TBmpToGif::SetInterlaced>("Interlaced", false);
  Published<&TBmpToGif::GetNumPixels>("NumPixels");
  Published<&TBmpToGif::GetProgress, &TBmpToGif::SetProgress>("Progress", 0);
  Published<&TBmpToGif::GetCurrent>("Current");
  Published<&TBmpToGif::OnStatus>("OnStatus");
}

TBmpToGif::TBmpToGif(TComponent* owner) : TComponent(owner), bitmap_(new TBitmap) {}

TBmpToGif::~TBmpToGif() { delete bitmap_; }

void TBmpToGif::SetBitmap(TBitmap* value) {
  if (value == nullptr) {
    delete bitmap_;
    bitmap_ = new TBitmap;
  } else if (value != bitmap_) {
    bitmap_->Assign(value);
  }
}

void TBmpToGif::SetProgress(Integer value) {
  if (value == progress_) return;
  progress_ = value;
  if (OnStatus) OnStatus(this);
}

namespace {

constexpr int kHashSize = 5003;
constexpr int kMaxBits = 12;
constexpr int kMaxMaxCode = 1 << kMaxBits;  // 4096: no code may reach it

// One run of the compressor: the output bytes, the LZW state and the packing of codes into
// bytes and of bytes into sub-blocks.
class LzwEncoder {
public:
  LzwEncoder(std::vector<Byte>& out, int minCodeSize) : out_(out) {
    initBits_ = minCodeSize + 1;
    clearCode_ = 1 << minCodeSize;
    endCode_ = clearCode_ + 1;
    bits_ = initBits_;
    maxCode_ = (1 << bits_) - 1;
    freeCode_ = clearCode_ + 2;
    ClearHash();
  }

  void Start(int firstPixel) {
    Output(clearCode_);
    prefix_ = firstPixel;
  }

  void Add(int c) {
    const std::int32_t key = (std::int32_t(c) << kMaxBits) + prefix_;
    int i = (c << 4) ^ prefix_;  // 4: 5003 doubled four times reaches 65536
    if (keys_[i] == key) {
      prefix_ = codes_[i];
      return;
    }
    if (keys_[i] >= 0) {
      const int disp = i == 0 ? 1 : kHashSize - i;
      do {
        i -= disp;
        if (i < 0) i += kHashSize;
        if (keys_[i] == key) {
          prefix_ = codes_[i];
          return;
        }
      } while (keys_[i] >= 0);
    }
    Output(prefix_);
    if (freeCode_ < kMaxMaxCode) {
      codes_[i] = static_cast<std::uint16_t>(freeCode_++);
      keys_[i] = key;
    } else {
      ClearHash();
      freeCode_ = clearCode_ + 2;
      resetPending_ = true;
      Output(clearCode_);
    }
    prefix_ = c;
  }

  void Finish() {
    Output(prefix_);
    Output(endCode_);
  }

private:
  void ClearHash() {
    std::fill(std::begin(keys_), std::end(keys_), -1);
  }

  void Output(int code) {
    accum_ &= (std::uint32_t(1) << accumBits_) - 1;
    accum_ |= std::uint32_t(code) << accumBits_;
    accumBits_ += bits_;
    while (accumBits_ >= 8) {
      PutByte(static_cast<Byte>(accum_ & 0xFF));
      accum_ >>= 8;
      accumBits_ -= 8;
    }
    if (freeCode_ > maxCode_ || resetPending_) {
      if (resetPending_) {
        bits_ = initBits_;
        maxCode_ = (1 << bits_) - 1;
        resetPending_ = false;
      } else {
        ++bits_;
        maxCode_ = bits_ == kMaxBits ? kMaxMaxCode : (1 << bits_) - 1;
      }
    }
    if (code == endCode_) {
      while (accumBits_ > 0) {
        PutByte(static_cast<Byte>(accum_ & 0xFF));
        accum_ >>= 8;
        accumBits_ = accumBits_ > 8 ? accumBits_ - 8 : 0;
      }
      FlushBlock();
    }
  }

  void PutByte(Byte b) {
    block_[blockCount_++] = b;
    if (blockCount_ >= 254) FlushBlock();
  }

  void FlushBlock() {
    if (blockCount_ == 0) return;
    out_.push_back(static_cast<Byte>(blockCount_));
    out_.insert(out_.end(), block_, block_ + blockCount_);
    blockCount_ = 0;
  }

  std::vector<Byte>& out_;
  std::int32_t keys_[kHashSize];
  std::uint16_t codes_[kHashSize] = {};
  int initBits_, clearCode_, endCode_;
  int bits_, maxCode_, freeCode_;
  bool resetPending_ = false;
  int prefix_ = 0;
  std::uint32_t accum_ = 0;
  int accumBits_ = 0;
  Byte block_[256];
  int blockCount_ = 0;
};

void Put16(std::vector<Byte>& out, int v) {
  out.push_back(static_cast<Byte>(v & 0xFF));
  out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}

// The rows in the order they are written: top to bottom, or the four interlace passes.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static const int start[4] = {0, 4, 2, 1};
  static const int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

std::vector<Byte> TBmpToGif::EncodeGif() {
  gdi::Surface* surface = bitmap_->Empty() ? nullptr : gdi::SurfaceOf(bitmap_->GetHandle());
  if (surface == nullptr) throw TgdImageGifException("Bitmap is empty");
  const int b = surface->Bpp();  // one colour plane
  if (b > 8) throw TgdImageGifException("Too Many Planes and Bits Per Pixels");
  const int width = surface->Width();
  const int height = surface->Height();
  if (width > 0xFFFF || height > 0xFFFF) throw TgdImageGifException("Bitmap is too large for a GIF file");

  numPixels_ = width * height;
  current_ = 0;
  progress_ = 0;

  std::vector<Byte> out;
  out.reserve(std::size_t(numPixels_) * b / 8 + 1024);
  const char* signature = "GIF87a";
  out.insert(out.end(), signature, signature + 6);
  Put16(out, width);
  Put16(out, height);
  out.push_back(static_cast<Byte>(0x80 | (b - 1) << 4 | (b - 1)));
  out.push_back(0);  // background colour index
  out.push_back(0);  // pixel aspect ratio
  const std::vector<RGBQUAD>& table = surface->ColorTable();
  for (int i = 0; i < (1 << b); ++i) {
    RGBQUAD q = i < int(table.size()) ? table[i] : RGBQUAD{};
    out.push_back(q.rgbRed);
    out.push_back(q.rgbGreen);
    out.push_back(q.rgbBlue);
  }
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  out.push_back(interlaced_ ? 0x40 : 0x00);
  const int minCodeSize = b < 2 ? 2 : b;
  out.push_back(static_cast<Byte>(minCodeSize));

  auto encoder = std::make_unique<LzwEncoder>(out, minCodeSize);
  // The pixel count at which the percentage next changes.
  const Int64 total = numPixels_;
  auto nextStep = [total](Integer percent) -> Int64 { return ((percent + 1) * total + 99) / 100; };
  Int64 threshold = total > 0 ? nextStep(0) : 0;
  bool first = true;
  std::vector<int> row(width);
  const int mask = (1 << b) - 1;
  for (int y : RowOrder(height, interlaced_)) {
    const Byte* bits = surface->Row(y);
    for (int x = 0; x < width; ++x) {
      const int bitPos = x * b;
      row[x] = (bits[bitPos >> 3] >> (8 - b - (bitPos & 7))) & mask;
    }
    for (int x = 0; x < width; ++x) {
      if (first) {
        encoder->Start(row[x]);
        first = false;
      } else {
        encoder->Add(row[x]);
      }
      ++current_;
      if (current_ >= threshold) {
        SetProgress(Integer(Int64(current_) * 100 / total));
        threshold = nextStep(progress_);
      }
    }
  }
  if (!first) encoder->Finish();
  out.push_back(0x00);
  out.push_back(0x3B);
  return out;
}

void TBmpToGif::WriteGifFile() {
  // Encoding first: a bitmap that cannot be stored leaves any existing file alone and makes
  // no empty one.
  std::vector<Byte> data = EncodeGif();
  try {
    SaveFileWhole(fileName_, data.data(), data.size());
  } catch (const ESaveError& e) {
    // The run-time library's I/O error codes: 101 is a full disk.
    throw EInOutError(e.GetMessage(), e.ErrorCode == int(ERROR_DISK_FULL) ? 101 : e.ErrorCode);
  }
}
