// Opening an executable image and walking its resource directory. The file is mapped
// read-only as a whole; every read goes through At(), which checks the range against the
// file's size, so a damaged or hostile image ends in EExeError and never in a read outside
// the mapping.
#include <resimage/ExeImage.h>

#include "ResUtil.h"

#include <classes/Published.h>
#include <rtl/Format.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/FileModes.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

EExeError::~EExeError() = default;

IMPLEMENT_CLASS(TExeImage) {}
IMPLEMENT_CLASS(TResourceList) {}
IMPLEMENT_CLASS(TResourceItem) {}

std::string ResourceTypeName(int typeNumber) {
  static const char* const names[] = {"Unknown0", "CursorEntry", "Bitmap", "IconEntry", "Menu", "Dialog",
                                      "String", "FontDir", "Font", "Accelerators", "RCData",
                                      "MessageTable", "Cursor", "Unknown13", "Icon", "Unknown15", "Version"};
  // The table holds 17 names, so the test must stay at 0 to 16 in step with it. Any other number,
  // a negative one included, comes back in decimal: 24 gives "24".
  if (typeNumber >= 0 && typeNumber <= 16) return names[typeNumber];
  return std::to_string(typeNumber);
}

// ---- TExeImage ------------------------------------------------------------------------------

TExeImage::TExeImage(TComponent* owner, const std::string& fileName) : TComponent(owner), fileName_(fileName) {
  const std::string path = ToSystemPath(fileName);
  // Not waiting: the open of a named pipe without a writer would block for good. Only a
  // regular file is taken.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    throw EExeError("Couldn't open: " + fileName);
  }
  size_ = std::uint64_t(st.st_size);
  // mmap refuses a zero length, so an empty file is left unmapped with view_ null. The size test
  // that opens the header checks then rejects it before view_ is read.
  if (size_ > 0) {
    void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
      ::close(fd);
      throw EExeError("MapViewOfFile failed");
    }
    view_ = static_cast<const Byte*>(view);
  }
  ::close(fd);  // the mapping keeps the file's pages

  // A constructor that throws never gets its destructor run, so the mapping has to be released
  // here before the error goes on.
  try {
    if (size_ < 2 || view_[0] != 'M' || view_[1] != 'Z') throw EExeError("unrecognized file format");
    const char* notPe = "Not a PE (WIN32 Executable) file";
    if (size_ < 64) throw EExeError(notPe);
    // Kept in 64 bits so that adding to a huge 32-bit header offset cannot wrap round and pass the
    // size check.
    const std::uint64_t pe = U32(60);
    // The signature and the file header must be there; the optional header is as long as the
    // file header says (224 bytes for PE32, 240 for PE32+).
    if (pe + 24 > size_) throw EExeError(notPe);
    if (std::memcmp(view_ + pe, "PE\0\0", 4) != 0) throw EExeError(notPe);
    const std::uint16_t sections = U16(pe + 6);
    const std::uint16_t optionalSize = U16(pe + 20);
    // The section table follows the optional header. With pe at 128 and a 224-byte optional header
    // it starts at 376, and the second 40-byte section header at 416.
    const std::uint64_t table = pe + 24 + optionalSize;
    if (table > size_) throw EExeError(notPe);
    for (std::uint16_t i = 0; i < sections; ++i) {
      const std::uint64_t s = table + std::uint64_t(i) * 40;
      if (s + 40 > size_) throw EExeError("The section table lies outside the file");
      // A section name may fill all 8 bytes without a terminator; the ninth byte keeps it a valid
      // C string.
      char name[9] = {};
      std::memcpy(name, view_ + s, 8);
      if (strcasecmp(name, ".rsrc") == 0) {
        rsrcRva_ = U32(s + 12);
        rsrcRaw_ = U32(s + 20);
        // Only the start of the section is checked here. Each later read inside it is checked on
        // its own by At().
        if (rsrcRaw_ >= size_) throw EExeError("The resource section lies outside the file");
        hasResources_ = true;
        break;
      }
    }
  } catch (...) {
    if (view_) ::munmap(const_cast<Byte*>(view_), size_);
    view_ = nullptr;
    throw;
  }
}

TExeImage::~TExeImage() {
  // The lists are owned components and go first (the base destroys them), then the view.
  DestroyComponents();
  if (view_) ::munmap(const_cast<Byte*>(view_), size_);
}

const Byte* TExeImage::At(std::uint64_t offset, std::uint64_t size) const {
  // Written as a subtraction because offset + size could overflow. In a 100-byte file, offset 90
  // leaves 10 bytes, so a size of 20 raises the error. A size of 0 at offset 100 passes and yields
  // a pointer that must not be read.
  if (offset > size_ || size > size_ - offset)
    throw EExeError(Format("Damaged image: %d bytes at offset %d lie outside the file", {Int64(size), Int64(offset)}));
  return view_ + offset;
}

std::uint16_t TExeImage::U16(std::uint64_t offset) const {
  const Byte* p = At(offset, 2);
  // Built byte by byte, low byte first, so neither the host's byte order nor an unaligned offset
  // matters.
  return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t TExeImage::U32(std::uint64_t offset) const {
  const Byte* p = At(offset, 4);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

TResourceList* TExeImage::GetResources() {
  if (!hasResources_) throw EExeError("No resources in this file.");
  // The image owns the root list. Its entries are not read yet: the first GetCount() does that,
  // and until then the icon and cursor image items are still null.
  if (!root_) root_ = new TResourceList(this, this, 0, 0, 0);
  return root_;
}

// ---- TResourceList --------------------------------------------------------------------------

TResourceList::TResourceList(TComponent* owner, TExeImage* image, std::uint32_t dirOffset, int resType, int depth)
    : TComponent(owner), image_(image), dirOffset_(dirOffset), resType_(resType), depth_(depth) {}

TResourceList::~TResourceList() = default;

// Builds the items on first use. If that fails, the partial list is dropped and made_ is cleared,
// so a later call starts again from an empty list instead of adding the same items twice.
Integer TResourceList::GetCount() {
  if (!made_) {
    made_ = true;
    try {
      MakeItems();
    } catch (...) {
      made_ = false;
      for (TResourceItem* item : items_) delete item;
      items_.clear();
      throw;
    }
  }
  return Integer(items_.size());
}

TResourceItem* TResourceList::GetItem(Integer index) {
  // GetCount() also builds the list, so items_ is filled before it is indexed.
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return items_[std::size_t(index)];
}

void TResourceList::MakeItems() {
  const std::uint64_t table = std::uint64_t(image_->GetResourceRaw()) + dirOffset_;
  // The table header is 16 bytes and ends with two counts, named entries and then numbered ones.
  // With 2 named and 3 numbered there are 5 entries, taking 40 bytes from table + 16.
  const std::uint32_t count = std::uint32_t(image_->U16(table + 12)) + image_->U16(table + 14);
  image_->At(table + 16, std::uint64_t(count) * 8);  // every entry lies inside the file
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = table + 16 + std::uint64_t(i) * 8;
    const std::uint32_t nameField = image_->U32(entry);
    if (depth_ == 0 && (nameField & 0x80000000u) == 0 && (nameField == rtCursorEntry || nameField == rtIconEntry)) {
      // Cursor and icon images are reached through their groups: kept, not listed.
      auto* hidden = new TResourceItem(this, entry);
      if (nameField == rtIconEntry) image_->SetIconImages(hidden);
      else image_->SetCursorImages(hidden);
      continue;
    }
    // The root list has no single type, so -1 is passed for its items. Deeper lists pass on the
    // type they were given.
    AddItem(resimage::detail::MakeItem(this, entry, depth_ == 0 ? -1 : resType_));
  }
}

// ---- TResourceItem --------------------------------------------------------------------------

TResourceItem::TResourceItem(TResourceList* owner, std::uint64_t entryOffset) : TComponent(owner), entryOffset_(entryOffset), list_(owner) {
  nameField_ = owner->GetImage()->U32(entryOffset);
  offsetField_ = owner->GetImage()->U32(entryOffset + 4);
}

TResourceItem::~TResourceItem() = default;

TExeImage* TResourceItem::GetImage() const { return list_->GetImage(); }

int TResourceItem::GetId() const { return HasName() ? -1 : int(nameField_ & 0x7FFFFFFF); }

// A named type counts as 0, and MakeList() hands that 0 down to everything below it.
int TResourceItem::GetTypeNumber() const { return HasName() ? 0 : int(nameField_ & 0x7FFFFFFF); }

int TResourceItem::GetResType() const { return list_->GetResType(); }

std::string TResourceItem::NameText() {
  // Type names apply only at the root. Deeper down, the number 2 is an ordinary id and shows as
  // "2", not "Bitmap".
  if (list_->GetDepth() == 0 && !HasName() && GetTypeNumber() <= 16) return ResourceTypeName(GetTypeNumber());
  if (HasName()) {
    TExeImage* image = GetImage();
    const std::uint64_t at = std::uint64_t(image->GetResourceRaw()) + (nameField_ & 0x7FFFFFFF);
    // The name is stored as a 16-bit count of UTF-16 units followed by the units, so a count of 4
    // means 8 bytes of text.
    const std::uint16_t length = image->U16(at);
    return resimage::detail::Utf16ToAnsi(image->At(at + 2, std::uint64_t(length) * 2), length);
  }
  return std::to_string(nameField_);
}

bool TResourceItem::IsList() {
  // The directory has three levels (type, name, language): entries of a language table are
  // never lists, which also keeps a looping directory from nesting without end.
  if (list_->GetDepth() >= 2 || (offsetField_ & 0x80000000u) == 0) return false;
  TExeImage* image = GetImage();
  const std::uint64_t table = std::uint64_t(image->GetResourceRaw()) + (offsetField_ & 0x7FFFFFFF);
  if (std::uint32_t(image->U16(table + 12)) + image->U16(table + 14) == 0) return false;
  // A subdirectory counts as a list only if its first entry leads to another directory. A name
  // whose language table points straight at data is therefore shown as a single data item, and
  // DataEntry() steps through that table.
  return (image->U32(table + 16 + 4) & 0x80000000u) != 0;
}

TResourceList* TResourceItem::MakeList() {
  // A root item gives its own number to its sublist; lower items repeat their list's type.
  // Everything under type 2 thus reports type 2.
  const int type = list_->GetDepth() == 0 ? GetTypeNumber() : list_->GetResType();
  return new TResourceList(this, GetImage(), offsetField_ & 0x7FFFFFFF, type, list_->GetDepth() + 1);
}

TResourceList* TResourceItem::ItemList() {
  if (!IsList()) throw EExeError("ResourceItem is not a list");
  // Made once and owned by this item. MakeList() is virtual, so a kind can supply a different
  // list.
  if (!subList_) subList_ = MakeList();
  return subList_;
}

std::uint64_t TResourceItem::DataEntry() {
  TExeImage* image = GetImage();
  std::uint32_t field = offsetField_;
  if (field & 0x80000000u) {
    // A name entry: the data entry of its first language entry.
    const std::uint64_t table = std::uint64_t(image->GetResourceRaw()) + (field & 0x7FFFFFFF);
    if (std::uint32_t(image->U16(table + 12)) + image->U16(table + 14) == 0)
      throw EExeError("Resource " + NameText() + " has no data");
    field = image->U32(table + 16 + 4);
    // The first language entry must lead to data; another directory here is refused, not followed.
    if (field & 0x80000000u) throw EExeError("Resource " + NameText() + " has no data");
  }
  const std::uint64_t entry = std::uint64_t(image->GetResourceRaw()) + field;
  // Checks the whole 16-byte entry, so callers can read the address at 0 and the size at 4.
  image->At(entry, 16);
  return entry;
}

std::uint32_t TResourceItem::GetOffset() {
  if (IsList()) return offsetField_ & 0x7FFFFFFF;
  return GetDataAddress();
}

std::uint32_t TResourceItem::GetSize() {
  if (IsList()) return 0;
  return GetImage()->U32(DataEntry() + 4);
}

std::uint32_t TResourceItem::GetDataAddress() { return GetImage()->U32(DataEntry()); }

const Byte* TResourceItem::GetData(std::uint32_t* size) {
  TExeImage* image = GetImage();
  const std::uint64_t entry = DataEntry();
  const std::uint32_t rva = image->U32(entry);
  const std::uint32_t length = image->U32(entry + 4);
  // Without this test the unsigned subtraction below would wrap to a huge offset.
  if (rva < image->GetResourceRva()) throw EExeError("Resource data lies outside the resource section");
  // Turns a virtual address into a file offset. With the section at address 0x5000 and raw offset
  // 0x3000, data at 0x5100 lies at 0x3100 in the file.
  const std::uint64_t at = std::uint64_t(rva - image->GetResourceRva()) + image->GetResourceRaw();
  const Byte* data = image->At(at, length);
  if (size) *size = length;
  // Points into the mapping, so it is valid only while the image object lives. GetDataBytes()
  // returns a copy that outlasts it.
  return data;
}

std::vector<Byte> TResourceItem::GetDataBytes() {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  return std::vector<Byte>(data, data + size);
}

void TResourceItem::SaveData(TStream* stream) {
  std::uint32_t size = 0;
  const Byte* data = GetData(&size);
  if (size) stream->WriteBuffer(data, LongInt(size));
}

void TResourceItem::SaveToFile(const std::string& fileName) {
  TSaveStream stream(fileName);
  // A virtual call, so each kind writes its own file format. If it throws, Commit() is never
  // reached.
  SaveData(&stream);
  stream.Commit();
}

void TResourceItem::AssignToStrings(TStrings* dest) {
  throw EConvertError(Format("Cannot assign a %s to a %s", {ClassName(), std::string("TStrings")}));
}

void TResourceItem::AssignTo(TPersistent* dest) { TComponent::AssignTo(dest); }
