/*
 * Presents the desktop, the drives and the file system as one tree of shell folders. Each item is
 * a small block of bytes holding a kind and a raw name, and an absolute list chains such items
 * from the desktop down. A Folder lists its children as kind and name pairs, which EnumList turns
 * into items on request; ChildPath goes the other way, from an item to a system path, and binding,
 * attributes and display names build on it. Item lists and wide strings come from the task
 * allocator and belong to the receiver, while the allocator object and the icon list are shared
 * and live as long as the process.
 */
#include <shell/ShellObj.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>
#include <rtl/CodePage.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>

const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// An item: [count][kind][raw name][0].
enum Kind : Byte { kComputer = 1, kHome = 2, kEntry = 3, kDrive = 4 };
// The name follows the two count bytes and the kind byte. GetDisplayNameOf also hands this offset
// to callers.
constexpr UINT kNameOffset = 3;

// Builds one item with a terminator behind it, so the result is a complete list by itself. "abc"
// gives a count of 2 + 1 + 3 + 1 = 7 in a block of 9 bytes. Null means that the name does not fit
// a 16-bit count or that memory ran out.
LPITEMIDLIST MakeItem(Kind kind, const std::string& name) {
  std::size_t cb = 2 + 1 + name.size() + 1;
  if (cb > 0xFFFF) return nullptr;
  auto* p = static_cast<Byte*>(CoTaskMemAlloc(cb + 2));
  if (!p) return nullptr;
  // The count is stored low byte first, as CountOf reads it.
  p[0] = Byte(cb);
  p[1] = Byte(cb >> 8);
  p[2] = kind;
  std::memcpy(p + 3, name.data(), name.size());
  p[3 + name.size()] = 0;
  p[cb] = p[cb + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

// Reads the count byte by byte, because items have any length and the next one may start at an odd
// address. A count of 0 is the terminator.
Word CountOf(LPCITEMIDLIST item) {
  const Byte* p = reinterpret_cast<const Byte*>(item);
  return Word(p[0] | (p[1] << 8));
}
// Valid only for a real item; a terminator has no kind byte.
Kind KindOf(LPCITEMIDLIST item) { return Kind(reinterpret_cast<const Byte*>(item)[2]); }
std::string NameOf(LPCITEMIDLIST item) {
  Word cb = CountOf(item);
  // Four bytes are the count, the kind and the closing zero, so anything shorter has no room for a
  // name.
  if (cb < 4) return "";
  return std::string(reinterpret_cast<const char*>(item) + kNameOffset, cb - 4);
}

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

std::string DesktopDir() {
  const char* d = std::getenv("XDG_DESKTOP_DIR");
  return d && *d ? d : Home() + "/Desktop";
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names that differ only in case are ordered by their bytes. Without that, "a" and "A" would
// compare equal and the sort could leave them in either order.
bool LessNoCase(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

// The entries of a folder; false when it cannot be read.
bool ReadFolder(const std::string& path, bool folders, bool files, bool hidden, std::vector<std::string>& out) {
  // Fails only when the folder cannot be opened; an empty folder is a success with no names.
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!hidden && name[0] == '.') continue;
    // The entry's type from the listing where the file system gives it; links and unknown
    // types are followed.
    bool isDir = e->d_type == DT_DIR ||
                 ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDir(path + "/" + name));
    if ((isDir && folders) || (!isDir && files)) out.push_back(name);
  }
  ::closedir(dir);
  // Sorts the whole vector, so callers pass an empty one and add the fixed items separately.
  std::sort(out.begin(), out.end(), LessNoCase);
  return true;
}

// Stops at the first visible subfolder, since the answer needs no more. A folder whose subfolders
// all start with '.' counts as having none, and so does one that cannot be opened.
bool HasSubFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name[0] == '.') continue;
    if (e->d_type == DT_DIR || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDir(path + "/" + name))) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The named drives: letters given by COLLECTION_DRIVE_X or a line of the "drives" file.
std::vector<char> NamedDrives() {
  std::vector<char> drives;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string var = std::string("COLLECTION_DRIVE_") + c;
    // It is enough that the variable exists; an empty value names the drive too.
    if (std::getenv(var.c_str())) drives.push_back(c);
  }
  // Read bounded (a table linked to /dev/zero is one endless line); a damaged one lists none.
  std::string text, error;
  rtl::detail::ReadSettingsFile(GetSettingsRoot() + "/drives", &text, &error);
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    // A line counts when it has a letter followed directly by '=', so "d=/data" names drive D and
    // "d =/data" is passed over.
    if (line.size() >= 2 && line[1] == '=' && std::isalpha(static_cast<unsigned char>(line[0]))) {
      char c = char(std::toupper(static_cast<unsigned char>(line[0])));
      // A letter given both by a variable and in the file is listed once.
      if (std::find(drives.begin(), drives.end(), c) == drives.end()) drives.push_back(c);
    }
  }
  std::sort(drives.begin(), drives.end());
  return drives;
}

// Reference counting for the heap objects. The count starts at 1, which is the creator's own
// reference, so a new object can be handed out without AddRef and one Release then destroys it.
template <class Base>
class Counted : public Base {
public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  // Must be virtual: Release deletes through this base, and the members of EnumList and Folder
  // have to be destroyed with it.
  virtual ~Counted() = default;

private:
  std::atomic<ULONG> refs_{1};
};

// The one allocator object, a static that is never freed. Its counts are fixed numbers, so extra
// or missing Release calls have no effect.
class TaskMalloc : public IMalloc {
public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMalloc) {
      *object = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }   // one for the process
  ULONG Release() override { return 1; }
  void* Alloc(std::size_t size) override { return CoTaskMemAlloc(size); }
  // The task allocator keeps no sizes to copy by: only a fresh block can be had this way.
  void* Realloc(void* block, std::size_t size) override { return block ? nullptr : CoTaskMemAlloc(size); }
  void Free(void* block) override { CoTaskMemFree(block); }
  // All bits set stands for a size that is not known.
  std::size_t GetSize(void*) override { return std::size_t(-1); }
  // -1 says that it cannot tell whether the block is its own.
  int DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}
};

// Walks a snapshot taken when the folder was listed, so later changes on disk do not show. Items
// are built only when asked for.
class EnumList : public Counted<IEnumIDList> {
public:
  explicit EnumList(std::vector<std::pair<Kind, std::string>> items) : items_(std::move(items)) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumIDList) {
      AddRef();
      *object = static_cast<IEnumIDList*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Next(ULONG count, LPITEMIDLIST* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    while (n < count && next_ < items_.size()) {
      out[n] = MakeItem(items_[next_].first, items_[next_].second);
      if (!out[n]) return E_OUTOFMEMORY;
      ++n;
      ++next_;
    }
    if (fetched) *fetched = n;
    // S_FALSE tells the caller that the list ended early: asking for 5 with 3 left gives 3 items
    // and S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Stops at the end, so a later Next finds nothing and does not index past the items.
    next_ = std::min(items_.size(), next_ + count);
    return next_ < items_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumIDList** copy) override {
    if (!copy) return E_POINTER;
    // The copy gets its own items and position, and the two then move independently.
    auto* c = new EnumList(items_);
    c->next_ = next_;
    *copy = c;
    return S_OK;
  }

private:
  std::vector<std::pair<Kind, std::string>> items_;
  std::size_t next_ = 0;
};

// Desktop and Computer have a made-up content; only Path uses the stored path.
enum class FolderKind { Desktop, Computer, Path };

class Folder : public Counted<IShellFolder> {
public:
  Folder(FolderKind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IShellFolder) {
      AddRef();
      *object = static_cast<IShellFolder*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // The system path of a child item of this folder (empty for Computer).
  std::string ChildPath(LPCITEMIDLIST item) const {
    switch (KindOf(item)) {
      case kComputer: return "";
      case kHome: return Home();
      case kDrive: {
        std::string name = NameOf(item);
        // The "/" item has the drive kind but no letter, so it is handled before the drive table
        // is asked. For "C:" the first character is the letter.
        return name == "/" ? "/" : ToSystemPath(GetDriveRoot(name[0]));
      }
      case kEntry: {
        std::string base = kind_ == FolderKind::Desktop ? DesktopDir() : path_;
        // Avoids a doubled slash at the root: "/" and "usr" give "/usr".
        return (base == "/" ? "" : base) + "/" + NameOf(item);
      }
    }
    return "";
  }

  HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** list) override {
    if (!list) return E_POINTER;
    *list = nullptr;
    bool folders = flags & SHCONTF_FOLDERS, files = flags & SHCONTF_NONFOLDERS, hidden = flags & SHCONTF_INCLUDEHIDDEN;
    std::vector<std::pair<Kind, std::string>> items;
    if (kind_ == FolderKind::Desktop) {
      if (folders) {
        // The fixed items come first and are not sorted among the names of the desktop folder.
        items.push_back({kComputer, "Computer"});
        items.push_back({kHome, "Home"});
      }
      std::vector<std::string> names;
      ReadFolder(DesktopDir(), folders, files, hidden, names);  // no desktop folder: none
      for (auto& n : names) items.push_back({kEntry, n});
    } else if (kind_ == FolderKind::Computer) {
      // Drives are folders, so a request for files alone gets an empty list and still succeeds.
      if (folders) {
        for (char d : NamedDrives()) items.push_back({kDrive, std::string(1, d) + ":"});
        items.push_back({kDrive, "/"});
      }
    } else {
      std::vector<std::string> names;
      // This is where a drive without a medium fails: binding to it worked, but its folder cannot
      // be opened.
      if (!ReadFolder(path_, folders, files, hidden, names)) return E_FAIL;
      for (auto& n : names) items.push_back({kEntry, n});
    }
    *list = new EnumList(std::move(items));
    return S_OK;
  }

  HRESULT BindToObject(LPCITEMIDLIST item, void*, const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // A terminator or an item too short for a name cannot be bound.
    if (!item || CountOf(item) < 4) return E_INVALIDARG;
    Folder* f = KindOf(item) == kComputer ? new Folder(FolderKind::Computer, "")
                                          : new Folder(FolderKind::Path, ChildPath(item));
    // The folder must exist for other kinds. A drive is let through without one, so it can be
    // opened in the tree and fails only on listing.
    if (f->kind_ == FolderKind::Path && !IsDir(f->path_) && KindOf(item) != kDrive) {
      f->Release();
      return E_FAIL;
    }
    // On success the query adds the caller's reference and the Release below drops the creator's,
    // leaving one. If the interface is refused, that same Release destroys the folder.
    HRESULT hr = f->QueryInterface(iid, object);
    f->Release();
    return hr;
  }

  HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) override {
    if (!attributes || (count && !items)) return E_POINTER;
    // Starts with the attributes asked for and keeps those that each item has, so one plain file
    // among folders clears SFGAO_FOLDER. With no items the request comes back unchanged.
    ULONG all = *attributes;
    for (UINT i = 0; i < count; ++i) {
      ULONG a = 0;
      Kind k = KindOf(items[i]);
      if (k == kComputer || k == kHome || k == kDrive) {
        // Taken as given, without looking at the disk, so a drive whose medium is missing or slow
        // is not touched.
        a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
      } else {
        std::string path = ChildPath(items[i]);
        if (IsDir(path)) {
          a |= SFGAO_FOLDER;
          // Looking for subfolders means reading the folder, so it is done only when the caller
          // asked for it.
          if ((*attributes & SFGAO_HASSUBFOLDER) && HasSubFolder(path)) a |= SFGAO_HASSUBFOLDER;
        }
      }
      all &= a;
    }
    *attributes = all;
    return S_OK;
  }

  HRESULT GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET* name) override {
    if (!item || !name) return E_POINTER;
    Kind k = KindOf(item);
    if (k == kComputer || k == kHome) {
      // Wide text, as the shell's own items give.
      std::string text = NameOf(item);
      auto* w = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
      if (!w) return E_OUTOFMEMORY;
      // Widening byte by byte is enough, because "Computer" and "Home" are plain ASCII.
      for (std::size_t i = 0; i < text.size(); ++i) w[i] = char16_t(static_cast<unsigned char>(text[i]));
      w[text.size()] = 0;
      name->uType = STRRET_WSTR;
      name->pOleStr = w;
      return S_OK;
    }
    std::string raw = (flags & SHGDN_FORPARSING) ? ChildPath(item) : NameOf(item);
    bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Only an ASCII name can be shown straight from the identifier, as its bytes are the same in
    // UTF-8 and Windows-1252. A parsing name is a whole path, which the identifier does not
    // contain.
    if (ascii && !(flags & SHGDN_FORPARSING)) {
      // The name inside the identifier.
      name->uType = STRRET_OFFSET;
      name->uOffset = kNameOffset;
      return S_OK;
    }
    std::string text = Utf8ToAnsi(raw);
    name->uType = STRRET_CSTR;
    std::memset(name->cStr, 0, sizeof name->cStr);
    // At most 259 bytes are copied into the cleared buffer, so the text stays terminated and a
    // longer one is cut.
    std::memcpy(name->cStr, text.data(), std::min(text.size(), sizeof name->cStr - 1));
    return S_OK;
  }

  FolderKind kind_;
  std::string path_;
};

// The system small-icon list: closed folder, open folder, computer, home (16 x 16, drawn).
TImageList* SystemSmallIcons() {
  // Built on first use and kept for good, since callers hold its handle without owning it.
  static TImageList* list = [] {
    auto* l = new TImageList(nullptr, 16, 16);
    auto draw = [l](TColor body, TColor tab, bool open) {
      TBitmap b;
      b.SetWidth(16);
      b.SetHeight(16);
      TCanvas* c = b.GetCanvas();
      c->GetBrush()->SetColor(clFuchsia);
      // The whole square is painted in the mask colour first; what the shapes leave uncovered
      // becomes transparent when the image is added.
      c->FillRect(TRect(0, 0, 16, 16));
      c->GetPen()->SetColor(clBlack);
      c->GetBrush()->SetColor(tab);
      c->Rectangle(1, 2, 7, 5);
      c->GetBrush()->SetColor(body);
      if (open)
        c->Rectangle(1, 4, 15, 14), c->GetBrush()->SetColor(clWhite), c->Rectangle(4, 7, 15, 14);
      else
        c->Rectangle(1, 4, 15, 14);
      l->AddMasked(&b, clFuchsia);
    };
    // The order of these four calls fixes the indexes 0 to 3 that SHGetFileInfo returns.
    draw(clYellow, clOlive, false);
    draw(clYellow, clOlive, true);
    draw(clSilver, clNavy, false);
    draw(clRed, clMaroon, false);
    return l;
  }();
  return list;
}

}  // namespace

UINT ILGetSize(LPCITEMIDLIST list) {
  if (!list) return 0;
  UINT size = 2;
  // The next item is never null inside the loop, because the count was just found not to be 0. One
  // item of 7 bytes gives a size of 9.
  for (LPCITEMIDLIST p = list; CountOf(p) != 0; p = ILNext(p)) size += CountOf(p);
  return size;
}

LPCITEMIDLIST ILNext(LPCITEMIDLIST list) {
  if (!list || CountOf(list) == 0) return nullptr;
  // After the last item this points at the terminator and is not null; the call after that returns
  // null.
  return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const Byte*>(list) + CountOf(list));
}

LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST list) {
  // A null list counts as empty and yields a terminator alone, which SHGetSpecialFolderLocation
  // uses as the desktop's list.
  Word cb = list ? CountOf(list) : 0;
  auto* p = static_cast<Byte*>(CoTaskMemAlloc(cb + 2u));
  if (!p) return nullptr;
  if (cb) std::memcpy(p, list, cb);
  p[cb] = p[cb + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST parent, LPCITEMIDLIST child) {
  // The parent loses its terminator and the child brings its own: two lists of 9 bytes each join
  // as 7 + 9 = 16. A null child leaves room for a bare terminator.
  UINT a = parent ? ILGetSize(parent) - 2 : 0, b = child ? ILGetSize(child) : 2;
  auto* p = static_cast<Byte*>(CoTaskMemAlloc(a + b));
  if (!p) return nullptr;
  if (a) std::memcpy(p, parent, a);
  if (child)
    std::memcpy(p + a, child, b);
  else
    p[a] = p[a + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

std::string StrRetToString(STRRET& value, LPCITEMIDLIST item) {
  switch (value.uType) {
    case STRRET_WSTR: {
      std::string out;
      if (!value.pOleStr) return out;
      std::string utf8;
      for (const char16_t* w = value.pOleStr; *w; ++w) {
        char16_t c = *w;
        // Turns each unit into one, two or three UTF-8 bytes; 0xE9 becomes C3 A9. The whole text
        // then goes through the same conversion as file names.
        if (c < 0x80) utf8 += char(c);
        else if (c < 0x800) utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
        else utf8 += char(0xE0 | (c >> 12)), utf8 += char(0x80 | ((c >> 6) & 0x3F)), utf8 += char(0x80 | (c & 0x3F));
      }
      CoTaskMemFree(value.pOleStr);
      // Cleared after freeing, so a second call on the same value returns an empty text and does
      // not free twice.
      value.pOleStr = nullptr;
      return Utf8ToAnsi(utf8);
    }
    case STRRET_OFFSET: {
      if (!item || value.uOffset >= CountOf(item)) return "";
      const char* s = reinterpret_cast<const char*>(item) + value.uOffset;
      // The search for the closing zero ends at the item's last byte, so an unterminated name is
      // not read past. No conversion is done here; GetDisplayNameOf uses offsets only for ASCII
      // names.
      return std::string(s, strnlen(s, CountOf(item) - value.uOffset));
    }
    case STRRET_CSTR:
      return std::string(value.cStr, strnlen(value.cStr, sizeof value.cStr));
  }
  return "";
}

HRESULT SHGetMalloc(IMalloc** malloc) {
  if (!malloc) return E_POINTER;
  static TaskMalloc task;
  *malloc = &task;
  return S_OK;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  // The new folder's first reference passes to the caller, who must release it.
  if (!folder) return E_POINTER;
  *folder = new Folder(FolderKind::Desktop, "");
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  if (folder != CSIDL_DESKTOP) return E_INVALIDARG;
  *list = ILCloneFirst(nullptr);
  return *list ? S_OK : E_OUTOFMEMORY;
}

// The first item is resolved on the desktop and one following Computer as a drive; later names are
// appended. Computer, "/", "usr" gives "", then "/", then "/usr".
std::string ShellPathOf(LPCITEMIDLIST absolute) {
  // A folder on the stack must never be released, as its count would reach 0 and delete it. Only
  // ChildPath is called on it.
  Folder desktop(FolderKind::Desktop, "");
  std::string path;
  bool underDesktop = true, computer = false;
  for (LPCITEMIDLIST p = absolute; p && CountOf(p) != 0; p = ILNext(p)) {
    if (underDesktop) {
      path = desktop.ChildPath(p);
      computer = KindOf(p) == kComputer;
      underDesktop = false;
    } else if (computer) {
      Folder c(FolderKind::Computer, "");
      path = c.ChildPath(p);
      computer = false;
    } else {
      path = (path == "/" ? "" : path) + "/" + NameOf(p);
    }
  }
  return path;
}

DWORD_PTR SHGetFileInfo(LPCITEMIDLIST item, DWORD, SHFILEINFO* info, UINT, UINT flags) {
  if (!(flags & SHGFI_PIDL) || !(flags & SHGFI_SYSICONINDEX)) return 0;
  if (info) {
    int index = (flags & SHGFI_OPENICON) ? 1 : 0;
    LPCITEMIDLIST last = nullptr;
    for (LPCITEMIDLIST p = item; p && CountOf(p) != 0; p = ILNext(p)) last = p;
    // True when the list holds exactly one item. Only there can Computer and Home stand, and their
    // own icons then replace the folder icon, open or closed.
    if (last && ILNext(item) && CountOf(ILNext(item)) == 0) {  // a desktop child
      if (KindOf(last) == kComputer) index = 2;
      if (KindOf(last) == kHome) index = 3;
    }
    info->iIcon = index;
  }
  // The list object itself stands for its handle.
  return reinterpret_cast<DWORD_PTR>(SystemSmallIcons()->GetHandle());
}
