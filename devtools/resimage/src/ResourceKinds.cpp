// The item classes that know their data: bitmaps, icon and cursor images, group icons and
// cursors with their image lists, string blocks and menus.
#include <resimage/ExeImage.h>

#include "ResUtil.h"

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <gdi/IconCodec.h>
#include <gdi/Picture.h>
#include <rtl/CodePage.h>
#include <rtl/Format.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>

// Turns the raw bytes of resource items into files, pictures and lines of text. MakeItem picks the
// item class from a type code, and the classes then fetch their bytes with GetData and check sizes
// before reading fields. Bitmaps and icon images build a complete file in memory, which serves
// both saving and assigning to a picture, so the two agree. A group holds just a directory of
// image numbers; its list finds the matching items in the executable's own image lists and makes
// new items that remember their group entry for naming.
IMPLEMENT_CLASS(TBitMapResource) {}
IMPLEMENT_CLASS(TIconResEntry) {}
IMPLEMENT_CLASS(TCursorResEntry) {}
IMPLEMENT_CLASS(TStringResource) {}
IMPLEMENT_CLASS(TMenuResource) {}
IMPLEMENT_CLASS(TIconResource) {}
IMPLEMENT_CLASS(TCursorResource) {}
IMPLEMENT_CLASS(TIconResourceList) {}
IMPLEMENT_CLASS(TCursorResourceList) {}

TBitMapResource::~TBitMapResource() = default;
TIconResEntry::~TIconResEntry() = default;
TCursorResEntry::~TCursorResEntry() = default;
TStringResource::~TStringResource() = default;
TMenuResource::~TMenuResource() = default;
TIconResource::~TIconResource() = default;
TCursorResource::~TCursorResource() = default;
TIconResourceList::~TIconResourceList() = default;
TCursorResourceList::~TCursorResourceList() = default;

namespace resimage::detail {

// The item is allocated with new and returned as a raw pointer, so the caller has to take it over.
// A type without a class of its own gets a plain TResourceItem.
TResourceItem* MakeItem(TResourceList* list, std::uint64_t entryOffset, int type) {
  switch (type) {
    case rtCursorEntry: return new TCursorResEntry(list, entryOffset);
    case rtBitmap: return new TBitMapResource(list, entryOffset);
    case rtIconEntry: return new TIconResEntry(list, entryOffset);
    case rtMenu: return new TMenuResource(list, entryOffset);
    case rtString: return new TStringResource(list, entryOffset);
    case rtCursor: return new TCursorResource(list, entryOffset);
    case rtIcon: return new TIconResource(list, entryOffset);
    default: return new TResourceItem(list, entryOffset);
  }
}

// Reads 2 * count bytes without a bounds check or a stop at a zero character, so callers must have
// checked the length. The result can be shorter than count.
std::string Utf16ToAnsi(const Byte* data, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned c = unsigned(data[2 * i]) | unsigned(data[2 * i + 1]) << 8;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Skips the second half, so D83D DE00 gives one '?' and not two. The test on i keeps a high
      // surrogate at the very end from stepping past count.
      if (c <= 0xDBFF && i + 1 < count) ++i;  // a surrogate pair: one character
      out += '?';
      continue;
    }
    const int a = UnicodeToAnsiChar(c);
    out += a < 0 ? '?' : char(a);
  }
  return out;
}

}  // namespace resimage::detail

namespace {

// Joins single bytes, low byte first, so the data needs no alignment: 34 12 reads as 0x1234. The
// caller makes sure the bytes exist.
std::uint16_t Get16(const Byte* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Get32(const Byte* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Size of a full colour table: 16 for 4 bits, 256 for 8 bits, and none for deeper bitmaps, which
// hold colours directly.
std::uint32_t ColoursOf(unsigned bitCount) { return bitCount <= 8 ? (1u << bitCount) : 0; }

// The bitmap file of a bitmap resource's data: a file header whose pixel offset follows the
// information header, the bit masks of a bit-field bitmap and the colour table.
std::vector<Byte> BitmapFile(const Byte* data, std::uint32_t size) {
  // Counts from the start of the file, whose header takes 14 bytes. The sum is kept in 64 bits so
  // that a huge colour count in damaged data cannot wrap round.
  std::uint64_t pixels = 14;
  if (size >= 12 && Get32(data) == 12) {
    // The old 12-byte header has three-byte colour entries: with 8 bits the pixels start at 26 + 3
    // * 256 = 794.
    pixels = 26 + 3 * std::uint64_t(ColoursOf(Get16(data + 10)));
  } else if (size >= 40 && Get32(data) >= 40) {
    const std::uint32_t headerSize = Get32(data);
    const unsigned bitCount = Get16(data + 14);
    const std::uint32_t compression = Get32(data + 16);
    const std::uint32_t used = Get32(data + 32);
    // A count stated in the header wins over the one derived from the depth. With a 40-byte
    // header, 8 bits and no stated count, the pixels start at 14 + 40 + 4 * 256 = 1078.
    const std::uint64_t colours = used != 0 ? used : ColoursOf(bitCount);
    pixels = 14 + std::uint64_t(headerSize) + 4 * colours;
    if (headerSize == 40 && compression == 3) pixels += 12;  // the three masks follow the header
  } else if (size >= 4) {
    pixels = 14 + std::uint64_t(Get32(data));
  }
  // A header that claims more than the data holds gets an offset at the end of the file, not
  // beyond it.
  if (pixels > 14 + std::uint64_t(size)) pixels = 14 + std::uint64_t(size);
  std::vector<Byte> out;
  out.reserve(std::size_t(size) + 14);
  const std::uint32_t fileSize = size + 14;
  const std::uint32_t offset = std::uint32_t(pixels);
  const Byte header[14] = {'B', 'M', Byte(fileSize), Byte(fileSize >> 8), Byte(fileSize >> 16), Byte(fileSize >> 24),
                           0, 0, 0, 0, Byte(offset), Byte(offset >> 8), Byte(offset >> 16), Byte(offset >> 24)};
  out.insert(out.end(), header, header + 14);
  out.insert(out.end(), data, data + size);
  return out;
}

}  // namespace

// ---- Bitmaps ----------------------------------------------------------------------------------

void TBitMapResource::SaveData(TStream* stream) {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  std::vector<Byte> file = BitmapFile(data, size);
  stream->WriteBuffer(file.data(), LongInt(file.size()));
}

void TBitMapResource::AssignTo(TPersistent* dest) {
  if (auto* picture = dynamic_cast<TPicture*>(dest)) {
    TStringStream stream;
    SaveData(&stream);
    // Writing left the position at the end, and the bitmap loads from the current position.
    stream.SetPosition(0);
    picture->GetBitmap()->LoadFromStream(&stream);
    return;
  }
  TResourceItem::AssignTo(dest);
}

// ---- Icon and cursor images -------------------------------------------------------------------

std::string TIconResEntry::NameText() {
  // Zero means the item was not reached through a group, so there is no directory entry to
  // describe it.
  if (groupEntry_ == 0) return TResourceItem::NameText();
  const Byte* e = GetImage()->At(groupEntry_, 14);
  return Format("%d X %d %d Colors", {int(e[0]), int(e[1]), int(e[2])});
}

std::string TCursorResEntry::NameText() {
  if (groupEntry_ == 0) return TResourceItem::NameText();
  const Byte* e = GetImage()->At(groupEntry_, 14);
  return Format("%d X %d %d Bit(s)", {int(Get16(e)), int(Get16(e)), int(Get16(e + 6))});
}

std::vector<Byte> TIconResEntry::IconFileBytes() {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  const bool cursor = IsCursor();
  const std::uint32_t skip = cursor ? 4 : 0;  // a cursor image starts with its hotspot
  // Also protects what follows: the hotspot bytes can be read, and size - skip cannot wrap below
  // zero.
  if (size < skip + 8) throw EExeError("Resource " + NameText() + " is not a valid icon image");
  // The image as a one-image icon (or cursor) file, read by the icon codec and written anew.
  std::vector<Byte> file(22 + size - skip, 0);
  // The file starts with a 6-byte header, holding type and image count, and one 16-byte entry,
  // hence 22 bytes before the image. Cursor data of 1000 bytes gives 22 + 996 = 1018.
  file[2] = cursor ? 2 : 1;
  file[4] = 1;
  if (cursor) {
    // In a cursor file the entry's bytes 10 to 13 hold the hotspot, so it moves there from the
    // front of the data.
    file[10] = data[0];
    file[11] = data[1];
    file[12] = data[2];
    file[13] = data[3];
  }
  const std::uint32_t bytes = size - skip;
  for (int i = 0; i < 4; ++i) file[14 + i] = Byte(bytes >> (8 * i));
  file[18] = 22;
  std::copy(data + skip, data + size, file.begin() + 22);
  try {
    gdi::IconFile icon = gdi::ReadIcon(file.data(), file.size());
    return gdi::WriteIcon(icon);
  } catch (const EExeError&) {
    throw;
  } catch (const Exception& e) {
    throw EExeError("Resource " + NameText() + " is not a valid icon image: " + e.GetMessage());
  }
}

void TIconResEntry::SaveData(TStream* stream) {
  std::vector<Byte> file = IconFileBytes();
  stream->WriteBuffer(file.data(), LongInt(file.size()));
}

void TIconResEntry::AssignTo(TPersistent* dest) {
  if (auto* picture = dynamic_cast<TPicture*>(dest)) {
    std::vector<Byte> file = IconFileBytes();
    TStringStream stream(std::string(file.begin(), file.end()));
    TIcon icon;
    icon.LoadFromStream(&stream);
    picture->SetIcon(&icon);
    return;
  }
  TResourceItem::AssignTo(dest);
}

// ---- Group icons and cursors ------------------------------------------------------------------

TResourceList* TIconResource::MakeList() {
  // Cursor groups run this same method, so the object's real class decides. This works on a fully
  // built object; during a base constructor the cast would fail.
  if (dynamic_cast<TCursorResource*>(this)) return new TCursorResourceList(this);
  return new TIconResourceList(this, false);
}

// The images of a group are icon or cursor images (types 3 and 1), whatever the group's own
// type: they show as pictures and carry the image symbols, as the same images do when they
// are listed under their own type.
TIconResourceList::TIconResourceList(TIconResource* group, bool cursors)
    : TResourceList(group, group->GetImage(), 0, cursors ? rtCursorEntry : rtIconEntry,
                    group->GetList()->GetDepth() + 1),
      group_(group),
      cursors_(cursors) {}

void TIconResourceList::MakeItems() {
  std::uint32_t size = 0;
  const Byte* data = group_->GetData(&size);
  // Turns the pointer into an offset within the image, the form in which SetGroupEntry keeps the
  // entry and NameText later looks it up.
  const std::uint64_t base = data - image_->At(0, 0);
  if (size < 6) throw EExeError("Group " + group_->NameText() + " is damaged");
  const std::uint32_t count = Get16(data + 4);
  // Each entry takes 14 bytes after the 6-byte header: three images need 6 + 42 = 48 bytes.
  if (6 + std::uint64_t(count) * 14 > size) throw EExeError("Group " + group_->NameText() + " is damaged");
  TResourceItem* images = cursors_ ? image_->GetCursorImages() : image_->GetIconImages();
  // An executable without such images leaves the group's list empty and raises no error.
  if (!images || !images->IsList()) return;
  TResourceList* list = images->ItemList();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = base + 6 + std::uint64_t(i) * 14;
    const int number = Get16(data + 6 + std::size_t(i) * 14 + 12);
    // The search goes on after a match, so several images with the same number each get an item,
    // while a number that matches nothing adds none.
    for (Integer k = 0; k < list->GetCount(); ++k) {
      TResourceItem* image = list->GetItem(k);
      if (image->GetId() != number) continue;
      // The image's own directory entry, seen through this group.
      const std::uint64_t imageEntry = image->GetEntryOffset();
      TIconResEntry* item = cursors_ ? new TCursorResEntry(this, imageEntry) : new TIconResEntry(this, imageEntry);
      // From here on NameText describes the image from the group's entry.
      item->SetGroupEntry(entry);
      AddItem(item);
    }
  }
}

// ---- String blocks and menus ------------------------------------------------------------------

void TStringResource::AssignToStrings(TStrings* dest) {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  const int block = GetId() < 0 ? 0 : GetId();
  dest->Clear();
  std::uint32_t pos = 0;
  for (int i = 0; i < 16 && pos + 2 <= size; ++i) {
    const std::uint32_t length = Get16(data + pos);
    pos += 2;
    // Adds in 64 bits and checks before any character is read. Lines added for earlier strings
    // stay in dest when this throws.
    if (std::uint64_t(pos) + 2 * std::uint64_t(length) > size)
      throw EExeError("String block " + std::to_string(block) + " is damaged");
    if (length > 0) {
      std::string text = resimage::detail::Utf16ToAnsi(data + pos, length);
      // An empty slot gives no line but still uses up its number: in block 7 the slot i = 3 is
      // string (7 - 1) * 16 + 3 = 99.
      dest->Add(Format("%d,  \"%s\"", {Int64(block - 1) * 16 + i, text}));
    }
    pos += 2 * length;
  }
}

void TMenuResource::AssignToStrings(TStrings* dest) {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  dest->Clear();
  // A level of zero or below gives no indent; converted to size_t, a negative level would ask for
  // an enormous string.
  auto indent = [](int level) { return level > 0 ? std::string(std::size_t(level) * 2, ' ') : std::string(); };
  int level = 0;
  std::uint32_t pos = 4;  // the menu header
  while (pos + 2 <= size) {
    const std::uint16_t flags = Get16(data + pos);
    pos += 2;
    const bool popup = (flags & 0x10) != 0;
    int command = 0;
    // A popup has no command number: its text follows the flags directly, so reading one here
    // would swallow the first character.
    if (!popup) {
      if (pos + 2 > size) break;
      command = Get16(data + pos);
      pos += 2;
    }
    std::uint32_t end = pos;
    while (end + 2 <= size && Get16(data + end) != 0) end += 2;
    std::string text = resimage::detail::Utf16ToAnsi(data + pos, (end - pos) / 2);
    // Steps over the terminating zero. If the data ended without one, pos now lies past size and
    // the loop ends.
    pos = end + 2;
    std::string line = indent(level);
    // An entry with neither text nor popup flag is a separator, and its command number is dropped.
    // With the text Open and command 101 the line reads MENUITEM "Open",  101.
    if (text.empty() && !popup) line += "MENUITEM SEPARATOR";
    else if (popup) line += "POPUP \"" + text + "\"";
    else line += Format("MENUITEM \"%s\",  %d", {text, command});
    dest->Add(line);
    if (flags & 0x80) {
      --level;
      dest->Add(indent(level) + "ENDPOPUP");
    }
    if (popup) ++level;
  }
}
