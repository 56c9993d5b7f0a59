// Embedded resources: the registry of loaded modules' resource blobs, module files read from
// disk through their ELF section table, lookup, enumeration and string tables.
#include <rtl/Resources.h>
#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

// Parses resource blobs into ResEntry records and answers lookups from them. Blobs of loaded
// modules arrive through RegisterResourceBlob and the section of a module file through
// LoadModuleResources; both go through ParseSection and end up in the one Registry. FindResource
// hands out the address of a ResEntry as the HRSRC, and SizeofResource and LoadResource cast it
// back without a lock or a lookup, so a handle is good only while its module stays registered.
// Registry's mutex is not recursive: code that holds it must not call FindResource or anything
// built on it, such as the string functions.
struct HRSRC__ {};  // never defined otherwise: HRSRC points at a ResEntry

namespace {

// The bytes are not copied: data points into the mapped blob, or into Module::owned for a module
// file.
struct ResEntry {
  TResName type{0};
  TResName name{0};
  const unsigned char* data = nullptr;
  DWORD size = 0;
  // UnregisterResourceBlob finds its entries by this pointer. It is the start of the whole range
  // given to ParseSection, so several blobs parsed in one call share it.
  const void* blob = nullptr;  // the registered blob it came from
};

// Entries are held by unique_ptr because their addresses serve as HRSRC handles: growing the
// vector moves only the pointers.
struct Module {
  std::string path;
  std::vector<std::unique_ptr<ResEntry>> entries;
  // Must not be resized once parsed, since the entries point into it.
  std::vector<unsigned char> owned;  // the section's bytes for a module file read from disk
};

struct Registry {
  std::mutex mutex;
  std::map<HMODULE, std::unique_ptr<Module>> loaded;  // by load address
  // Gives LoadStrAnyModule a search order that does not depend on load addresses, by which the map
  // is sorted.
  std::vector<HMODULE> order;                          // registration order
  // The handle of such a module is the Module pointer itself, so membership here is what makes a
  // handle valid.
  std::set<Module*> files;                             // opened with LoadModuleResources
};

// Never destroyed: modules unregister from their destructors at exit, in any order.
Registry& Reg() {
  static Registry* registry = new Registry;
  return *registry;
}

// Reads little-endian byte by byte, so p needs no alignment: 78 56 34 12 gives 0x12345678.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint64_t U64(const unsigned char* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }

// Parses the blobs of a ".collection_res" section into entries; every offset is checked
// against the blob's bounds. Raises EReadError naming `where` for damaged data.
void ParseSection(const unsigned char* p, std::size_t n, const std::string& where, std::vector<std::unique_ptr<ResEntry>>& out) {
  auto damaged = [&](const std::string& why) { return EReadError("Damaged resources in '" + where + "': " + why); };
  std::size_t pos = 0;
  while (pos < n) {
    // Fewer than 16 bytes cannot hold a blob header, so such a tail passes only as zero padding.
    if (n - pos < 16 || std::memcmp(p + pos, "CRES", 4) != 0) {
      // Alignment padding between blobs is all zero.
      std::size_t step = std::min<std::size_t>(16, n - pos);
      for (std::size_t i = 0; i < step; ++i)
        if (p[pos + i] != 0) throw damaged("bad blob header at offset " + std::to_string(pos));
      // Padding is skipped 16 bytes at a time. After a blob that ends at offset 40 the next may
      // start at 40, 56 or 72; a start at 48 would put its magic among the bytes that must be
      // zero.
      pos += step;
      continue;
    }
    const unsigned char* b = p + pos;
    std::uint32_t version = U32(b + 4), total = U32(b + 8), count = U32(b + 12);
    if (version != 1) throw damaged("unknown version " + std::to_string(version));
    // The size includes the 16 header bytes, and the lower bound also guarantees that the outer
    // loop moves on.
    if (total < 16 || total > n - pos) throw damaged("blob size out of bounds");
    // Computed in 64 bits: a count of 0x0AAAAAAB times 24 would wrap to 8 in 32 bits and pass for
    // a tiny table.
    if ((static_cast<std::uint64_t>(count) * 24 + 16) > total) throw damaged("entry table out of bounds");
    // Name offsets count from the start of the blob, and the terminating zero must lie inside the
    // same blob.
    auto nameAt = [&](std::uint32_t off) -> std::string {
      if (off < 16 || off >= total) throw damaged("name offset out of bounds");
      const void* zero = std::memchr(b + off, 0, total - off);
      if (!zero || zero == b + off) throw damaged("unterminated or empty name");
      return std::string(reinterpret_cast<const char*>(b + off), static_cast<const unsigned char*>(zero) - (b + off));
    };
    for (std::uint32_t i = 0; i < count; ++i) {
      const unsigned char* e = b + 16 + static_cast<std::size_t>(i) * 24;
      auto entry = std::make_unique<ResEntry>();
      std::uint32_t typeId = U32(e), nameId = U32(e + 8), dataOff = U32(e + 16), dataSize = U32(e + 20);
      // A nonzero id wins and the name offset is then not even checked. A stored name goes through
      // the TResName constructor, so it is upper-cased, and "#12" becomes id 12, just as in a
      // caller's request.
      entry->type = typeId ? TResName(typeId) : TResName(nameAt(U32(e + 4)));
      entry->name = nameId ? TResName(nameId) : TResName(nameAt(U32(e + 12)));
      // Subtracting avoids an overflow in dataOff + dataSize. With a total of 100 and an offset of
      // 60, size 40 passes and 41 is refused; an empty item may sit exactly at the end.
      if (dataOff > total || dataSize > total - dataOff) throw damaged("data out of bounds");
      entry->data = b + dataOff;
      entry->size = dataSize;
      entry->blob = p;
      // A later damaged entry leaves the earlier ones in out, so callers must throw the list away
      // when this raises.
      out.push_back(std::move(entry));
    }
    pos += total;
  }
}

// The caller must hold the registry's mutex. The handle is cast to Module* but only compared with
// the known pointers, so an unknown or null handle gives nullptr without being dereferenced.
Module* ModuleOf(HMODULE module) {
  Registry& r = Reg();
  auto it = r.loaded.find(module);
  if (it != r.loaded.end()) return it->second.get();
  Module* file = reinterpret_cast<Module*>(module);
  return r.files.count(file) ? file : nullptr;
}

// A plain comparison ignores letter case because the string constructor has already upper-cased
// Name.
bool Matches(const TResName& a, const TResName& b) { return a.Id == b.Id && a.Name == b.Name; }

std::string ModulePath(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

// Reads `size` bytes at `offset` of a file; false when they are not all there.
bool ReadAt(std::ifstream& in, std::uint64_t fileSize, std::uint64_t offset, std::uint64_t size, std::vector<unsigned char>& out) {
  // Checked before the resize, so a nonsensical size in a damaged header does not cause a huge
  // allocation. In a file of 1000 bytes, offset 900 allows at most 100.
  if (offset > fileSize || size > fileSize - offset || size > (1ull << 31)) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(in.gcount()) == size;
}

// The bytes of the ".collection_res" section of an ELF file (empty when it has none).
std::vector<unsigned char> ReadResourceSection(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file " + path);
  in.seekg(0, std::ios::end);
  std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
  auto bad = [&](const std::string& why) { return EReadError("'" + path + "' is not a valid module: " + why); };
  std::vector<unsigned char> h;
  if (!ReadAt(in, fileSize, 0, 64, h) || std::memcmp(h.data(), "\x7F" "ELF", 4) != 0) throw bad("not an ELF file");
  // The field offsets below are those of the 64-bit layout, and U16, U32 and U64 assume
  // little-endian data.
  if (h[4] != 2 || h[5] != 1) throw bad("only 64-bit little-endian ELF files are supported");
  std::uint64_t shoff = U64(&h[0x28]);
  std::uint32_t shentsize = U16(&h[0x3A]), shnum = U16(&h[0x3C]), shstrndx = U16(&h[0x3E]);
  // No section table is not an error: the module simply has no resources.
  if (shoff == 0) return {};
  if (shentsize < 64) throw bad("bad section header size");
  std::vector<unsigned char> sh0;
  if (!ReadAt(in, fileSize, shoff, 64, sh0)) throw bad("section table out of bounds");
  // The cap comes before the narrowing to 32 bits, which would otherwise turn a count of
  // 0x100000001 into 1.
  if (shnum == 0) shnum = static_cast<std::uint32_t>(std::min<std::uint64_t>(U64(&sh0[0x20]), 0x1000000));  // extended count
  if (shstrndx == 0xFFFF) shstrndx = U32(&sh0[0x28]);                                                    // extended index
  std::vector<unsigned char> table;
  if (!ReadAt(in, fileSize, shoff, static_cast<std::uint64_t>(shnum) * shentsize, table)) throw bad("section table out of bounds");
  // Must precede the first use of header(), which does not check its index.
  if (shstrndx >= shnum) throw bad("bad section name table index");
  auto header = [&](std::uint32_t i) { return table.data() + static_cast<std::size_t>(i) * shentsize; };
  std::vector<unsigned char> names;
  if (!ReadAt(in, fileSize, U64(header(shstrndx) + 0x18), U64(header(shstrndx) + 0x20), names))
    throw bad("section name table out of bounds");
  static const char kName[] = ".collection_res";
  for (std::uint32_t i = 0; i < shnum; ++i) {
    const unsigned char* s = header(i);
    std::uint32_t nameOff = U32(s);
    // sizeof kName is 16, the 15 characters and the closing zero, so a section whose name merely
    // starts the same does not match.
    if (nameOff >= names.size() || names.size() - nameOff < sizeof kName ||
        std::memcmp(names.data() + nameOff, kName, sizeof kName) != 0)
      continue;
    // Such a section occupies no room in the file, so its offset would lead to bytes that belong
    // to something else.
    if (U32(s + 4) == 8 /* SHT_NOBITS */) throw bad("resource section has no contents");
    std::vector<unsigned char> section;
    if (!ReadAt(in, fileSize, U64(s + 0x18), U64(s + 0x20), section)) throw bad("resource section out of bounds");
    // The first section of that name is taken and later ones are ignored.
    return section;
  }
  return {};
}

std::string Utf16ToAnsi(const unsigned char* p, std::size_t units) {
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    unsigned cp = U16(p + 2 * i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
      ++i;  // a surrogate pair: outside 1252
      out.push_back('?');
      continue;
    }
    int c = UnicodeToAnsiChar(cp);
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

// Looks up a string in a module's string table blocks; false when it is not there.
bool FindString(HMODULE module, int id, std::string* out) {
  if (id < 0 || id > 0xFFFF) return false;
  // Strings are stored in blocks of 16, numbered from 1: id 37 is in block 37 / 16 + 1 = 3, at
  // position 37 % 16 = 5.
  HRSRC res = FindResource(module, TResName(static_cast<DWORD>(id / 16 + 1)), RT_STRING);
  if (!res) return false;
  const unsigned char* p = static_cast<const unsigned char*>(LoadResource(module, res));
  std::size_t size = SizeofResource(module, res), pos = 0;
  // The strings vary in length, so the ones before the wanted one have to be stepped over by their
  // length prefixes.
  for (int k = 0; k < 16; ++k) {
    if (size - pos < 2) return false;
    std::size_t len = U16(p + pos);
    pos += 2;
    // Keeps pos from passing size, on which the unsigned subtraction at the top of the loop
    // relies.
    if (len > (size - pos) / 2) return false;
    if (k == id % 16) {
      // An empty slot counts as not there, so LoadStrAnyModule goes on to the next module.
      if (len == 0) return false;
      *out = Utf16ToAnsi(p + pos, len);
      return true;
    }
    pos += len * 2;
  }
  return false;
}

}  // namespace

// A null pointer is taken as an empty name.
TResName::TResName(const char* name) : TResName(std::string(name ? name : "")) {}

TResName::TResName(const std::string& name) {
  // At most five digits reach stoul, so it cannot overflow. "#12" and "#012" both become id 12,
  // while "#", "#0", "#65536" and "#123456" stay names.
  if (name.size() > 1 && name[0] == '#' && name.size() <= 6 &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    unsigned long v = std::stoul(name.substr(1));
    if (v > 0 && v <= 0xFFFF) {
      Id = static_cast<DWORD>(v);
      return;
    }
  }
  Name = name;
  // The cast to unsigned char keeps characters from 0x80 up from arriving as negative values.
  for (char& c : Name) c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
}

std::string TResName::ToString() const { return IsId() ? "#" + std::to_string(Id) : Name; }

namespace rtl::detail {

// The load address serves as the module handle; an address that lies in no loaded module gives
// nullptr.
HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// The blob must stay mapped until UnregisterResourceBlob is called with the same pointer. Parsing
// happens before the lock and into a local list, so damaged data leaves the registry untouched.
void RegisterResourceBlob(const void* blob, std::size_t size) {
  HMODULE module = ModuleFromAddress(blob);
  if (!module) return;
  std::vector<std::unique_ptr<ResEntry>> entries;
  try {
    ParseSection(static_cast<const unsigned char*>(blob), size, ModulePath(blob), entries);
  } catch (const Exception&) {
    return;  // a damaged blob in a loaded module is left out rather than ending the program
  }
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto& slot = r.loaded[module];
  // Only a module's first blob creates its record and adds it to order, so a module with several
  // blobs is listed once.
  if (!slot) {
    slot = std::make_unique<Module>();
    slot->path = ModulePath(blob);
    r.order.push_back(module);
  }
  for (auto& e : entries) slot->entries.push_back(std::move(e));
}

void UnregisterResourceBlob(const void* blob) {
  HMODULE module = ModuleFromAddress(blob);
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.loaded.find(module);
  if (it == r.loaded.end()) return;
  auto& entries = it->second->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e->blob == blob; }), entries.end());
  // The module goes from both the map and order once its last entry is gone; LoadStrAnyModule
  // would otherwise keep searching it.
  if (entries.empty()) {
    r.loaded.erase(it);
    r.order.erase(std::remove(r.order.begin(), r.order.end(), module), r.order.end());
  }
}

std::string LoadStrAnyModule(HMODULE first, int id) {
  std::string s;
  if (FindString(first, id, &s)) return s;
  std::vector<HMODULE> order;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Copied so that the lock is released before FindString, which takes it again through
    // FindResource.
    order = r.order;
  }
  for (HMODULE m : order)
    if (m != first && FindString(m, id, &s)) return s;
  return std::string();
}

}  // namespace rtl::detail

HMODULE GetMainInstance() {
  // AT_PHDR is the address of the main program's own program headers in memory, so the module
  // containing it is the executable.
  return rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

std::string GetModuleFileName(HMODULE module) {
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Compared by address only, so a stale or foreign handle is never followed.
    for (Module* m : r.files)
      if (reinterpret_cast<HMODULE>(m) == module) return m->path;
  }
  // The loader reports an empty name for the main program, so its path comes from /proc instead.
  if (module && module == GetMainInstance()) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length has to come from its result.
    if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  }
  std::string found;
  // The callback must be a plain function pointer and cannot capture, so its input and result
  // travel through this struct.
  struct Search {
    HMODULE module;
    std::string* found;
  } search{module, &found};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        Dl_info dl{};
        // The module's base as dladdr reports it: the address of its first loaded segment.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          const void* first = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          if (dladdr(first, &dl) && dl.dli_fbase == static_cast<void*>(s->module) && info->dlpi_name) {
            *s->found = info->dlpi_name;
            return 1;
          }
          // Only the first loaded segment identifies the module; the others need no test.
          break;
        }
        return 0;
      },
      &search);
  return found;
}

HMODULE LoadModuleResources(const std::string& path) {
  auto module = std::make_unique<Module>();
  module->path = path;
  module->owned = ReadResourceSection(path);
  // Reading and parsing raise before anything is registered, and the unique_ptr then frees the
  // module. A file without the section gives a valid handle with no entries.
  ParseSection(module->owned.data(), module->owned.size(), path, module->entries);
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = module.release();
  r.files.insert(m);
  return reinterpret_cast<HMODULE>(m);
}

void FreeModuleResources(HMODULE module) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = reinterpret_cast<Module*>(module);
  // The erase decides ownership: a loaded module's handle is not in files and is ignored. Deleting
  // ends the life of the module's HRSRC handles and of the data pointers obtained from them.
  if (r.files.erase(m)) delete m;
}

HRSRC FindResource(HMODULE module, const TResName& name, const TResName& type) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = ModuleOf(module);
  if (!m) return nullptr;
  // With duplicates the entry registered first wins.
  for (const auto& e : m->entries)
    if (Matches(e->type, type) && Matches(e->name, name)) return reinterpret_cast<HRSRC>(e.get());
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const ResEntry*>(resource)->size : 0;
}

// Returns a pointer into the module's own bytes, so there is nothing for the caller to free.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const ResEntry*>(resource)->data : nullptr;
}

// The types are copied under the lock and the callback runs after it is released, so the callback
// may itself call FindResource. Each type is reported once, in order of first appearance. The
// result tells whether there were types, not whether the callback stopped early.
bool EnumResourceTypes(HMODULE module, const std::function<bool(const TResName&)>& callback) {
  std::vector<TResName> types;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    Module* m = ModuleOf(module);
    if (!m) return false;
    for (const auto& e : m->entries)
      if (std::none_of(types.begin(), types.end(), [&](const TResName& t) { return Matches(t, e->type); }))
        types.push_back(e->type);
  }
  for (const TResName& t : types)
    if (!callback(t)) break;
  return !types.empty();
}

// Works like EnumResourceTypes, but repeated names are not filtered out.
bool EnumResourceNames(HMODULE module, const TResName& type, const std::function<bool(const TResName&)>& callback) {
  std::vector<TResName> names;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    Module* m = ModuleOf(module);
    if (!m) return false;
    for (const auto& e : m->entries)
      if (Matches(e->type, type)) names.push_back(e->name);
  }
  for (const TResName& n : names)
    if (!callback(n)) break;
  return !names.empty();
}

std::string LoadStr(HMODULE module, int id) {
  std::string s;
  // The result can be ignored because a failed lookup leaves s empty.
  FindString(module, id, &s);
  return s;
}

std::string LoadResString(HMODULE module, int id) { return LoadStr(module, id); }

int LoadString(HMODULE module, unsigned id, char* buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  // Any larger id is cut to 0x10000, which still fits an int and which FindString refuses.
  std::string s = LoadStr(module, static_cast<int>(std::min<unsigned>(id, 0x10000)));
  // Leaves room for the zero: a text of 10 characters and a bufferMax of 5 give 4 characters and
  // the result 4.
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(bufferMax - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Rebuilds a complete icon or cursor file from a group resource and the image resources it refers
// to. The group's 14-byte entries end in a 2-byte image id, where the file's 16-byte entries have
// a 4-byte offset. *file is written only when every image was found, so a failure leaves it
// unchanged.
bool LoadIconResourceFile(HMODULE module, const TResName& name, bool cursor, std::string* file) {
  HRSRC groupRes = FindResource(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (!groupRes) return false;
  const unsigned char* g = static_cast<const unsigned char*>(LoadResource(module, groupRes));
  std::size_t gsize = SizeofResource(module, groupRes);
  if (gsize < 6 || U16(g) != 0 || U16(g + 2) != (cursor ? 2 : 1)) return false;
  std::size_t count = U16(g + 4);
  if (count == 0 || gsize < 6 + 14 * count) return false;
  auto put16 = [](std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  std::string header, images;
  put16(header, 0);
  put16(header, cursor ? 2 : 1);
  put16(header, static_cast<unsigned>(count));
  // Images start after the whole directory: with two entries the first is at 6 + 32 = 38, and if
  // it takes 744 bytes the second is at 782.
  std::size_t offset = 6 + 16 * count;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = g + 6 + 14 * i;
    HRSRC imageRes = FindResource(module, TResName(static_cast<DWORD>(U16(e + 12))), cursor ? RT_CURSOR : RT_ICON);
    if (!imageRes) return false;
    const unsigned char* img = static_cast<const unsigned char*>(LoadResource(module, imageRes));
    std::size_t size = SizeofResource(module, imageRes);
    if (cursor) {
      // A cursor image resource starts with 4 bytes of hot spot, which move to the directory entry
      // and are left out of the image data.
      if (size < 4) return false;
      // A cursor's group entry holds 16-bit sizes, and its height covers both masks stacked, so 32
      // by 64 means a 32 by 32 cursor.
      unsigned w = U16(e), h = U16(e + 2) / 2;
      // The file has one byte per dimension, where 0 stands for 256.
      header.push_back(static_cast<char>(w >= 256 ? 0 : w));
      header.push_back(static_cast<char>(h >= 256 ? 0 : h));
      header.push_back(0);
      header.push_back(0);
      put16(header, U16(img));      // hot spot
      put16(header, U16(img + 2));
      put32(header, static_cast<std::uint32_t>(size - 4));
      images.append(reinterpret_cast<const char*>(img + 4), size - 4);
    } else {
      // The first 8 bytes are laid out alike in both formats. The size is taken from the resource
      // actually found, not from the group entry.
      header.append(reinterpret_cast<const char*>(e), 8);
      put32(header, static_cast<std::uint32_t>(size));
      images.append(reinterpret_cast<const char*>(img), size);
    }
    put32(header, static_cast<std::uint32_t>(offset));
    offset = 6 + 16 * count + images.size();
  }
  *file = header + images;
  return true;
}
