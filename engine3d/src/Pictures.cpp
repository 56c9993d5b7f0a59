// Bitmaps, textures made of bitmap patches, flats in the flat atlas and the texture cache.
//
// Bitmaps and textures are column-major (walls and sprites are drawn column by column);
// flats stay row-major in 64 x 64 tiles of one 256-byte-wide atlas.
#include "Engine.h"

#include <climits>
#include <cstring>
#include <new>

namespace vntr {

namespace {

// The destination holds 9 bytes and is zeroed first, so a name cut at 8 characters is still
// terminated: "CEILING12" is kept as "CEILING1". A null name gives an empty one.
void CopyName(char* dest, const char* name) {
  std::memset(dest, 0, 9);
  if (name) std::strncpy(dest, name, 8);
}

bool ValidTexture(int slot) { return slot >= 0 && slot < kMaxTextures; }

// A bitmap whose pixels are replaced must not leave patches pointing at freed memory: every
// patch that showed the old pixels shows the new ones.
void RepointPatches(const uint8_t* oldPixels, int slot) {
  if (!oldPixels) return;
  const BitmapRecord& b = g->bitmaps[slot];
  for (auto& t : g->textures)
    for (int i = 0; i < t.patchCount; ++i) {
      PatchRecord* p = t.patches[i];
      // Patches are matched by pixel address, not by bitmap number, so the old buffer must still
      // be allocated here; callers delete it afterwards.
      if (p->pixels != oldPixels) continue;
      p->pixels = b.pixels;
      // A bitmap that lost its pixels leaves patches of size zero, which TexturePixels skips when
      // it composites.
      p->width = b.pixels ? b.width : 0;
      p->height = b.pixels ? b.height : 0;
    }
  // Composites in the cache still contain the old pixels and have to be built again.
  ForgetCacheKeys();
}

}  // namespace

// Real keys are zero or more, so -1 matches no texture. The buffers stay allocated and are
// refilled by TexturePixels on demand.
void ForgetCacheKeys() {
  for (auto& c : g->cache) c.key = -1;
}

// Patches borrow their pixels from the bitmaps, so deleting a texture frees just the patch records
// and never touches pixels that are already gone.
void FreePictures() {
  for (auto& b : g->bitmaps) {
    delete[] b.pixels;
    b.pixels = nullptr;
  }
  for (int i = 0; i < kMaxTextures; ++i) vntr_deletetexture(i);
}

// A texture without patches counts as absent and reports 0, whatever size it was created with.
int TextureWidth(int slot) {
  if (!ValidTexture(slot) || g->textures[slot].patchCount == 0) return 0;
  return g->textures[slot].width;
}

int TextureHeight(int slot) {
  if (!ValidTexture(slot) || g->textures[slot].patchCount == 0) return 0;
  return g->textures[slot].height;
}

// The result belongs to a bitmap or to a cache slot, so the caller must not free it, and a cached
// one is overwritten when its slot is chosen for another texture.
const uint8_t* TexturePixels(int slot, bool flipped) {
  if (!ValidTexture(slot)) return nullptr;
  TextureRecord& t = g->textures[slot];
  if (t.patchCount == 0 || t.width <= 0 || t.height <= 0) return nullptr;
  // A single upright patch that covers the texture exactly is used straight from its bitmap.
  // (A patch of another size or position is composited, so that drawers that address the
  // texture by its own width and height never read past the bitmap.)
  if (t.patchCount == 1 && !flipped) {
    const PatchRecord* p = t.patches[0];
    if (p->column == 0 && p->row == 0 && p->width == t.width && p->height == t.height)
      return p->pixels;
  }
  // Upright and flipped forms are cached apart: texture 5 uses key 10 upright and key 11 flipped.
  const int key = slot * 2 + (flipped ? 1 : 0);
  for (auto& c : g->cache)
    if (c.key == key) {
      c.lastFrame = g->frameCounter;
      return c.buffer;
    }
  const int need = t.width * t.height;
  // A texture of 256 x 256 texels just passes this limit.
  if (need > 65536) return nullptr;
  int choice = -1;
  // The first slot that is large enough is the fallback. A later one replaces it if it was used
  // neither in this frame nor in the one before: at frame 10 a slot last used in frame 8
  // qualifies, one from frame 9 does not.
  for (int i = 0; i < kCacheSlots; ++i) {
    TextureCacheSlot& c = g->cache[i];
    if (c.size < need) continue;
    if (choice < 0)
      choice = i;
    else if (c.lastFrame + 1 < g->frameCounter)
      choice = i;
  }
  if (choice < 0) return nullptr;
  TextureCacheSlot& c = g->cache[choice];
  c.lastFrame = g->frameCounter;
  c.key = key;
  uint8_t* buf = c.buffer;
  const int h = t.height;
  for (int pi = 0; pi < t.patchCount; ++pi) {
    const PatchRecord* p = t.patches[pi];
    if (!p->pixels) continue;
    for (int i = 0; i < p->width; ++i) {
      const int col = p->column + i;
      // Patches may hang over any edge of the texture; the columns and rows outside are left out,
      // which keeps the writes inside the buffer.
      if (col < 0 || col >= t.width) continue;
      const uint8_t* src = p->pixels + static_cast<ptrdiff_t>(i) * p->height;
      uint8_t* dst = buf + static_cast<ptrdiff_t>(col) * h;
      for (int j = 0; j < p->height; ++j) {
        const uint8_t v = src[j];
        // Colour 0 is transparent in a patch: it leaves what an earlier patch put there, so the
        // order of the patches matters.
        if (v == 0) continue;
        // The flipped form mirrors the rows: with a height of 64, row 0 lands in row 63.
        // DrawMapWall needs this for upper walls, which it draws from the bottom up.
        const int row = flipped ? h - 1 - p->row - j : p->row + j;
        if (row < 0 || row >= h) continue;
        dst[row] = v;
      }
    }
  }
  return buf;
}

void SetBitmapColumns(int slot, int width, int height, const uint8_t* src, int stride,
                      const char* name) {
  BitmapRecord& b = g->bitmaps[slot];
  uint8_t* old = b.pixels;
  // If this allocation throws, b.pixels still holds the old buffer, which the handler in
  // vntr_addbitmap relies on to clear the slot.
  b.pixels = new uint8_t[static_cast<size_t>(width) * height];
  // Rows become columns: with stride 8 and height 3, the texel at x 2, y 1 moves from offset 10 to
  // offset 7.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      b.pixels[static_cast<size_t>(x) * height + y] = src[static_cast<size_t>(y) * stride + x];
  b.width = width;
  b.height = height;
  b.widthMinus1 = width - 1;
  b.heightMinus1 = height - 1;
  if (name) CopyName(g->bitmapNames[slot], name);
  // Width and height must be set before this call, since the patches copy them from the record.
  RepointPatches(old, slot);
  delete[] old;
}

void CopyFlatTile(int slot, int size, const uint8_t* pixels, int rowsAvailable, int stride) {
  FlatRecord& f = g->flats[slot];
  g->flatPresent[slot] = 1;
  g->flatSize[slot] = static_cast<uint8_t>(size);
  // The atlas holds four tiles side by side: slot 6 is in tile row 1, tile column 2, at offset
  // 16384 + 128 = 16512.
  f.pixels = g->flatAtlas + (slot / 4) * 64 * 256 + (slot % 4) * 64;
  // The low byte masks the column and the next byte the row, so size 64 gives 0x3F3F and a masked
  // offset wraps within the tile.
  f.mask = static_cast<unsigned>((size - 1) | ((size - 1) << 8));
  const int rows = rowsAvailable < size ? rowsAvailable : size;
  for (int r = 0; r < rows; ++r) std::memcpy(f.pixels + r * 256, pixels + r * stride, size);
}

}  // namespace vntr

using namespace vntr;

extern "C" {

// On failure the slot is emptied and patches showing it go blank, but the new name is kept.
// Passing null pixels therefore clears a bitmap.
int vntr_addbitmap(int slot, int width, int height, int stride, int bytesPerPixel,
                   const unsigned char* pixels, const char* name) {
  if (!g || slot < 0 || slot >= kMaxBitmaps) return -1;
  BitmapRecord& b = g->bitmaps[slot];
  CopyName(g->bitmapNames[slot], name);
  // An image whose byte count an int cannot hold fails as an allocation would.
  const bool tooLarge = static_cast<long long>(width) * height > INT_MAX;
  if (bytesPerPixel == 2 || width <= 0 || height <= 0 || tooLarge || !pixels || stride < width) {
    uint8_t* old = b.pixels;
    b.pixels = nullptr;
    b.width = b.height = 0;
    RepointPatches(old, slot);
    delete[] old;
    return -1;
  }
  try {
    SetBitmapColumns(slot, width, height, pixels, stride, nullptr);
  } catch (const std::bad_alloc&) {
    uint8_t* old = b.pixels;
    b.pixels = nullptr;
    b.width = b.height = 0;
    RepointPatches(old, slot);
    delete[] old;
    return -1;
  }
  return 0;
}

unsigned char* vntr_getbitmap(int slot) {
  if (!g || slot < 0 || slot >= kMaxBitmaps) return nullptr;
  return g->bitmaps[slot].pixels;
}

int vntr_getbitmapwidth(int slot) {
  if (!g || slot < 0 || slot >= kMaxBitmaps) return 0;
  return g->bitmaps[slot].width;
}

int vntr_getbitmapheight(int slot) {
  if (!g || slot < 0 || slot >= kMaxBitmaps) return 0;
  return g->bitmaps[slot].height;
}

const char* vntr_getbitmapname(int slot) {
  if (!g || slot < 0 || slot >= kMaxBitmaps) return nullptr;
  return g->bitmapNames[slot];
}

// An existing texture in the slot is deleted first, with its patches. The new one yields no pixels
// and no size until vntr_addpatch gives it a patch.
int vntr_createtexture(int slot, int width, int height, const char* name) {
  if (!g || !ValidTexture(slot)) return -1;
  vntr_deletetexture(slot);
  TextureRecord& t = g->textures[slot];
  CopyName(g->textureNames[slot], name);
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  t.width = width;
  t.height = height;
  t.widthMinus1 = width - 1;
  t.heightMinus1 = height - 1;
  t.widthF = static_cast<float>(width);
  t.heightF = static_cast<float>(height);
  t.slot = slot;
  t.patchCount = 0;
  return 0;
}

void vntr_deletetexture(int slot) {
  if (!g || !ValidTexture(slot)) return;
  TextureRecord& t = g->textures[slot];
  for (int i = 0; i < t.patchCount; ++i) {
    delete t.patches[i];
    t.patches[i] = nullptr;
  }
  // Textures without patches never enter the cache, so the keys need forgetting just when there
  // were patches.
  if (t.patchCount) {
    t.patchCount = 0;
    ForgetCacheKeys();
  }
}

// The patch borrows the bitmap's pixels and copies its size. The result is -1 for a bad slot or a
// bitmap without pixels and -2 for a full texture.
int vntr_addpatch(int texture, int bitmap, int column, int row) {
  if (!g || !ValidTexture(texture) || bitmap < 0 || bitmap >= kMaxBitmaps) return -1;
  const BitmapRecord& b = g->bitmaps[bitmap];
  if (!b.pixels) return -1;
  if (b.width * b.height == 0) return -2;
  TextureRecord& t = g->textures[texture];
  if (t.patchCount >= kMaxPatches) {
    Log("Texture %d has no room for patch %d\n", texture, t.patchCount);
    return -2;
  }
  auto* p = new PatchRecord{};
  p->column = column;
  p->row = row;
  p->width = b.width;
  p->height = b.height;
  p->pixels = b.pixels;
  p->bitmap = bitmap;
  t.patches[t.patchCount++] = p;
  return 0;
}

int vntr_modifypatch(int texture, int patch, int column, int row) {
  if (!g || !ValidTexture(texture)) return texture;
  TextureRecord& t = g->textures[texture];
  if (patch < 0 || patch >= t.patchCount) return patch;
  t.patches[patch]->column = column;
  t.patches[patch]->row = row;
  return row;
}

// This may be the bitmap's own buffer, so writing through it changes every texture that shows the
// bitmap.
unsigned char* vntr_gettexture(int slot) {
  if (!g) return nullptr;
  return const_cast<unsigned char*>(TexturePixels(slot, false));
}

TextureRecord* vntr_getmetatexture(int slot) {
  if (!g || !ValidTexture(slot) || g->textures[slot].patchCount == 0) return nullptr;
  return &g->textures[slot];
}

int vntr_gettexturewidth(int slot) { return g ? TextureWidth(slot) : 0; }
int vntr_gettextureheight(int slot) { return g ? TextureHeight(slot) : 0; }

const char* vntr_gettexturename(int slot) {
  if (!g || !ValidTexture(slot)) return nullptr;
  return g->textureNames[slot];
}

// Adding or moving a patch leaves cached composites as they are; once a texture has been drawn,
// such a change to it shows after its key is forgotten.
void vntr_flushtexturecache(void) {
  if (g) ForgetCacheKeys();
}

// The unnamed third parameter is ignored: a flat is square, with rows packed size bytes apart.
int vntr_createflat(int slot, int size, int, const unsigned char* pixels, const char* name) {
  if (!g || slot < 0 || slot >= kMaxFlats) return -1;
  // The tile holds 64 x 64 texels: a larger flat would be copied over its neighbours. A size
  // that is no power of two is the host's to avoid; its mask still stays inside the tile.
  if (size < 1 || size > 64 || !pixels) {
    Log("Flat %d refused: size %d is not 1 to 64\n", slot, size);
    return -1;
  }
  CopyName(g->flatNames[slot], name);
  CopyFlatTile(slot, size, pixels, size, size);
  return 0;
}

// The pointer leads into the shared atlas, so rows lie 256 bytes apart whatever the size of the
// flat.
unsigned char* vntr_getflat(int slot) {
  if (!g || slot < 0 || slot >= kMaxFlats) return nullptr;
  return g->flats[slot].pixels;
}

// An absent or invalid flat reports the full tile width of 64 rather than 0.
int vntr_getflatwidth(int slot) {
  if (!g || slot < 0 || slot >= kMaxFlats || !g->flatPresent[slot]) return 64;
  return g->flatSize[slot];
}

const char* vntr_getflatname(int slot) {
  if (!g || slot < 0 || slot >= kMaxFlats) return nullptr;
  return g->flatNames[slot];
}

}  // extern "C"
