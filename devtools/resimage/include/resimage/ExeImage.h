// The resource model of an executable image (program or library, 32-bit PE or 64-bit PE32+):
// TExeImage maps the file read-only and finds its resource section; the resource directory is
// presented as TResourceList objects holding TResourceItem objects, which know their names,
// types, offsets and sizes, render themselves into a picture or text lines and save their
// data to a stream.
//
// The file is outside input: every header, table, entry, name and data range is checked
// against the file's size before it is read, and one that does not fit raises EExeError.
#pragma once
#include <classes/Component.h>
#include <rtl/Types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TStream;
class TStrings;
class TResourceList;
class TResourceItem;

enum TResourceType {
  rtUnknown0, rtCursorEntry, rtBitmap, rtIconEntry, rtMenu, rtDialog, rtString, rtFontDir, rtFont,
  rtAccelerators, rtRCData, rtMessageTable, rtCursor, rtUnknown13, rtIcon, rtUnknown15, rtVersion
};

// The display name of a resource type number: "Bitmap", "CursorEntry", ... for 0 to 16, else
// the number in decimal.
std::string ResourceTypeName(int typeNumber);

RTL_DECLARE_EXCEPTION(EExeError, Exception)

class TExeImage : public TComponent {
  DECLARE_CLASS(TExeImage, TComponent)
public:
  // Opens and maps the file and checks its headers: "Couldn't open: <name>", "unrecognized
  // file format", "Not a PE (WIN32 Executable) file".
  TExeImage(TComponent* owner, const std::string& fileName);
  ~TExeImage() override;

  const std::string& GetFileName() const { return fileName_; }
  // The root list, made on the first call; "No resources in this file." without a ".rsrc"
  // section.
  TResourceList* GetResources();

  // ---- For the lists and items
  // size bytes of the file at offset, or EExeError when they do not lie inside it.
  const Byte* At(std::uint64_t offset, std::uint64_t size) const;
  std::uint16_t U16(std::uint64_t offset) const;
  std::uint32_t U32(std::uint64_t offset) const;
  std::uint64_t GetFileSize() const { return size_; }
  // File offset of the resource section's raw data, and the section's virtual address.
  std::uint32_t GetResourceRaw() const { return rsrcRaw_; }
  std::uint32_t GetResourceRva() const { return rsrcRva_; }
  // The hidden type items of the icon images (type 3) and cursor images (type 1), found
  // while the root list is built; null when the image has none.
  TResourceItem* GetIconImages() const { return iconImages_; }
  TResourceItem* GetCursorImages() const { return cursorImages_; }
  void SetIconImages(TResourceItem* item) { iconImages_ = item; }
  void SetCursorImages(TResourceItem* item) { cursorImages_ = item; }

private:
  std::string fileName_;
  const Byte* view_ = nullptr;
  std::uint64_t size_ = 0;
  bool hasResources_ = false;
  std::uint32_t rsrcRaw_ = 0;
  std::uint32_t rsrcRva_ = 0;
  TResourceList* root_ = nullptr;
  TResourceItem* iconImages_ = nullptr;
  TResourceItem* cursorImages_ = nullptr;
};

// A resource directory table and its items.
class TResourceList : public TComponent {
  DECLARE_CLASS(TResourceList, TComponent)
public:
  // dirOffset: the table's offset within the resource section; depth 0 for the root.
  TResourceList(TComponent* owner, TExeImage* image, std::uint32_t dirOffset, int resType, int depth);
  ~TResourceList() override;

  Integer GetCount();
  TResourceItem* GetItem(Integer index);
  TExeImage* GetImage() const { return image_; }
  int GetResType() const { return resType_; }
  int GetDepth() const { return depth_; }
  std::uint32_t GetDirOffset() const { return dirOffset_; }

protected:
  virtual void MakeItems();
  void AddItem(TResourceItem* item) { items_.push_back(item); }
  TExeImage* image_;
  std::uint32_t dirOffset_;
  int resType_;
  int depth_;

private:
  bool made_ = false;
  std::vector<TResourceItem*> items_;
};

class TResourceItem : public TComponent {
  DECLARE_CLASS(TResourceItem, TComponent)
public:
  // entryOffset: the file offset of the item's 8-byte directory entry (already checked).
  TResourceItem(TResourceList* owner, std::uint64_t entryOffset);
  ~TResourceItem() override;

  virtual std::string NameText();
  virtual TResourceList* ItemList();
  virtual bool IsList();
  // Writes the item's data: the bytes as stored unless a kind says otherwise.
  virtual void SaveData(TStream* stream);
  // Creates the file and writes SaveData into it.
  void SaveToFile(const std::string& fileName);
  // Renders into a list of text lines (string blocks and menus); other items raise the
  // class library's assignment error.
  virtual void AssignToStrings(TStrings* dest);
  // Renders into a picture (bitmaps, icon and cursor images).
  void AssignTo(TPersistent* dest) override;

  // Offset: a list's subdirectory offset within the resource section, or the data's RVA.
  std::uint32_t GetOffset();
  // 0 for a list, else the data size.
  std::uint32_t GetSize();
  std::uint32_t GetDataAddress();
  // The data bytes (checked against the file).
  const Byte* GetData(std::uint32_t* size);
  std::vector<Byte> GetDataBytes();
  // The resource type of the item's list (the item's own number for a root item).
  int GetResType() const;
  std::string GetResTypeName() const { return ResourceTypeName(GetResType()); }
  // The type number of a root item: its id (0 for a named type).
  int GetTypeNumber() const;
  // The entry's number, or -1 for a named entry.
  int GetId() const;
  bool HasName() const { return (nameField_ & 0x80000000u) != 0; }
  TResourceList* GetList() const { return list_; }
  TExeImage* GetImage() const;
  // The file offset of the item's directory entry.
  std::uint64_t GetEntryOffset() const { return entryOffset_; }

protected:
  // The entry and its fields.
  std::uint64_t entryOffset_;
  std::uint32_t nameField_;
  std::uint32_t offsetField_;
  TResourceList* list_;
  TResourceList* subList_ = nullptr;
  // The file offset of the data entry (16 bytes) of a data item.
  std::uint64_t DataEntry();
  virtual TResourceList* MakeList();
};

class TBitMapResource : public TResourceItem {
  DECLARE_CLASS(TBitMapResource, TResourceItem)
public:
  using TResourceItem::TResourceItem;
  ~TBitMapResource() override;
  // The bitmap file: a 14-byte file header, then the data.
  void SaveData(TStream* stream) override;
  void AssignTo(TPersistent* dest) override;
};

class TIconResEntry : public TResourceItem {
  DECLARE_CLASS(TIconResEntry, TResourceItem)
public:
  using TResourceItem::TResourceItem;
  ~TIconResEntry() override;
  std::string NameText() override;
  // The image in the icon file format (a cursor file for cursor images).
  void SaveData(TStream* stream) override;
  void AssignTo(TPersistent* dest) override;
  // The 14-byte group directory entry this image was reached through (file offset), or 0.
  void SetGroupEntry(std::uint64_t offset) { groupEntry_ = offset; }
  std::uint64_t GetGroupEntry() const { return groupEntry_; }
  virtual bool IsCursor() const { return false; }
  // The icon (or cursor) file of the image.
  std::vector<Byte> IconFileBytes();

protected:
  std::uint64_t groupEntry_ = 0;
};

class TCursorResEntry : public TIconResEntry {
  DECLARE_CLASS(TCursorResEntry, TIconResEntry)
public:
  using TIconResEntry::TIconResEntry;
  ~TCursorResEntry() override;
  std::string NameText() override;
  bool IsCursor() const override { return true; }
};

class TStringResource : public TResourceItem {
  DECLARE_CLASS(TStringResource, TResourceItem)
public:
  using TResourceItem::TResourceItem;
  ~TStringResource() override;
  void AssignToStrings(TStrings* dest) override;
};

class TMenuResource : public TResourceItem {
  DECLARE_CLASS(TMenuResource, TResourceItem)
public:
  using TResourceItem::TResourceItem;
  ~TMenuResource() override;
  void AssignToStrings(TStrings* dest) override;
};

// A group icon: always a list, of the icon images its group directory names.
class TIconResource : public TResourceItem {
  DECLARE_CLASS(TIconResource, TResourceItem)
public:
  using TResourceItem::TResourceItem;
  ~TIconResource() override;
  bool IsList() override { return true; }

protected:
  TResourceList* MakeList() override;
};

class TCursorResource : public TIconResource {
  DECLARE_CLASS(TCursorResource, TIconResource)
public:
  using TIconResource::TIconResource;
  ~TCursorResource() override;
};

// The images of one group icon (or group cursor), read from the group directory data.
class TIconResourceList : public TResourceList {
  DECLARE_CLASS(TIconResourceList, TResourceList)
public:
  TIconResourceList(TIconResource* group, bool cursors);
  ~TIconResourceList() override;

protected:
  void MakeItems() override;

private:
  TIconResource* group_;
  bool cursors_;
};

class TCursorResourceList : public TIconResourceList {
  DECLARE_CLASS(TCursorResourceList, TIconResourceList)
public:
  explicit TCursorResourceList(TIconResource* group) : TIconResourceList(group, true) {}
  ~TCursorResourceList() override;
};
