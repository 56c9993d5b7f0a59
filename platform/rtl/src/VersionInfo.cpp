// Version information: parsing of the version resource tree (nodes of length, value length,
// type, zero-terminated UTF-16 key, value and children, each 32-bit aligned).
#include <rtl/VersionInfo.h>
#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>

#include <cstring>

namespace {

// Reads a module's version resource and flattens it into a TVersionInfo. FromModule finds the
// resource and hands its bytes to ParseVersionInfo, which has ParseNode build a checked tree of
// Nodes and then copies out the fixed fields, strings and translations. Bounds are checked while
// the tree is built, so the later passes rely on each node's value and valueBytes. Malformed data
// leaves the parser as an EReadError through Damaged.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const unsigned char* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

[[noreturn]] void Damaged(const std::string& why) { throw EReadError("Damaged version information: " + why); }

// value points into the buffer being parsed and is not owned, so a Node must not outlive that
// buffer. It stays null when the node has no value.
struct Node {
  std::string key;
  const unsigned char* value = nullptr;
  std::size_t valueBytes = 0;
  bool text = false;
  std::vector<Node> children;
};

// Stops at the first zero unit, so a terminator counted in the length does not reach the result.
// Units with no ANSI equivalent become '?'.
std::string Utf16(const unsigned char* p, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    unsigned cp = U16(p + 2 * i);
    if (cp == 0) break;
    int c = UnicodeToAnsiChar(cp);
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

// Parses the node at base[pos..end); offsets align to 4 from base.
Node ParseNode(const unsigned char* base, std::size_t pos, std::size_t end, int depth) {
  // The root is depth 0, so nine levels are accepted; the limit bounds the recursion on damaged
  // data.
  if (depth > 8) Damaged("nested too deeply");
  // The subtraction is unsigned and needs pos <= end, which both callers ensure.
  if (end - pos < 6) Damaged("truncated node");
  std::size_t length = U16(base + pos), valueLength = U16(base + pos + 2);
  std::uint16_t type = U16(base + pos + 4);
  if (length < 6 || length > end - pos) Damaged("node length out of bounds");
  std::size_t nodeEnd = pos + length;
  Node node;
  node.text = type == 1;
  std::size_t p = pos + 6;
  std::size_t keyStart = p;
  while (true) {
    if (nodeEnd - p < 2) Damaged("unterminated key");
    if (U16(base + p) == 0) break;
    p += 2;
  }
  node.key = Utf16(base + keyStart, (p - keyStart) / 2);
  p += 2;
  // For a root at 0 with the key VS_VERSION_INFO, the header takes 6 bytes and the key 32 with its
  // terminator, so p goes from 38 to 40.
  p = (p + 3) & ~std::size_t(3);
  // Text values give their length in 16-bit units, other values in bytes.
  std::size_t valueBytes = node.text ? valueLength * 2 : valueLength;
  if (valueBytes > 0) {
    // Alignment may have moved p past nodeEnd, so that is tested first; otherwise the subtraction
    // would wrap.
    if (p > nodeEnd || valueBytes > nodeEnd - p) Damaged("value out of bounds");
    node.value = base + p;
    node.valueBytes = valueBytes;
    p += valueBytes;
  }
  for (;;) {
    // A child's length excludes the padding after it: one at 40 with length 30 ends at 70, and the
    // next starts at 72.
    p = (p + 3) & ~std::size_t(3);
    if (p >= nodeEnd) break;
    Node child = ParseNode(base, p, nodeEnd, depth + 1);
    // ParseNode has already checked this length to be at least 6 and within the parent, so the
    // loop advances and cannot overrun.
    p += U16(base + p);
    node.children.push_back(std::move(child));
  }
  return node;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AnsiUpperChar(static_cast<unsigned char>(a[i])) != AnsiUpperChar(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool FromModule(HMODULE module, TVersionInfo& info) {
  HRSRC res = FindResource(module, TResName(1), RT_VERSION);
  if (!res) {
    // Any name will do: the platform looks for the first version resource.
    EnumResourceNames(module, RT_VERSION, [&](const TResName& name) {
      res = FindResource(module, name, RT_VERSION);
      // Returning false ends the enumeration at the first name.
      return false;
    });
  }
  if (!res) return false;
  // The assignment happens only after parsing succeeds, so info keeps its old contents when this
  // throws.
  info = ParseVersionInfo(LoadResource(module, res), SizeofResource(module, res));
  return true;
}

}  // namespace

// Each 32-bit half packs two numbers, high word first: an MS of 0x00020005 gives 2 and 5.
void TVersionInfo::GetFileVersion(Word version[4]) const {
  version[0] = static_cast<Word>(Fixed.dwFileVersionMS >> 16);
  version[1] = static_cast<Word>(Fixed.dwFileVersionMS & 0xFFFF);
  version[2] = static_cast<Word>(Fixed.dwFileVersionLS >> 16);
  version[3] = static_cast<Word>(Fixed.dwFileVersionLS & 0xFFFF);
}

void TVersionInfo::GetProductVersion(Word version[4]) const {
  version[0] = static_cast<Word>(Fixed.dwProductVersionMS >> 16);
  version[1] = static_cast<Word>(Fixed.dwProductVersionMS & 0xFFFF);
  version[2] = static_cast<Word>(Fixed.dwProductVersionLS >> 16);
  version[3] = static_cast<Word>(Fixed.dwProductVersionLS & 0xFFFF);
}

// Ignores case and returns the first match across all string tables. A missing name and an empty
// value both give an empty string.
std::string TVersionInfo::GetString(const std::string& name) const {
  for (const TVersionString& s : Strings)
    if (SameText(s.Name, name)) return s.Value;
  return std::string();
}

TVersionInfo ParseVersionInfo(const void* data, std::size_t size) {
  if (!data || size < 6) Damaged("too short");
  const unsigned char* base = static_cast<const unsigned char*>(data);
  Node root = ParseNode(base, 0, size, 0);
  if (root.key != "VS_VERSION_INFO") Damaged("not a version resource");
  TVersionInfo info;
  if (root.valueBytes >= 52) {
    const unsigned char* f = root.value;
    if (U32(f) != 0xFEEF04BD) Damaged("bad fixed-part signature");
    // The order is that of the 13 consecutive 32-bit values in the data, 52 bytes together, so it
    // must not be rearranged.
    DWORD* fields[] = {&info.Fixed.dwSignature,       &info.Fixed.dwStrucVersion,     &info.Fixed.dwFileVersionMS,
                       &info.Fixed.dwFileVersionLS,   &info.Fixed.dwProductVersionMS, &info.Fixed.dwProductVersionLS,
                       &info.Fixed.dwFileFlagsMask,   &info.Fixed.dwFileFlags,        &info.Fixed.dwFileOS,
                       &info.Fixed.dwFileType,        &info.Fixed.dwFileSubtype,      &info.Fixed.dwFileDateMS,
                       &info.Fixed.dwFileDateLS};
    for (std::size_t i = 0; i < 13; ++i) *fields[i] = U32(f + 4 * i);
  } else if (root.valueBytes != 0) {
    Damaged("fixed part too short");
  }
  for (const Node& child : root.children) {
    if (child.key == "StringFileInfo") {
      // Each string keeps its table's key, so equal names from different tables stay apart. A
      // value not marked as text is stored as empty.
      for (const Node& table : child.children)
        for (const Node& s : table.children)
          info.Strings.push_back({table.key, s.key, s.text ? Utf16(s.value, s.valueBytes / 2) : std::string()});
    } else if (child.key == "VarFileInfo") {
      // A translation is a pair of 16-bit numbers; a remainder shorter than 4 bytes is ignored.
      for (const Node& var : child.children)
        if (var.key == "Translation")
          for (std::size_t i = 0; i + 4 <= var.valueBytes; i += 4)
            info.Translations.emplace_back(U16(var.value + i), U16(var.value + i + 2));
    }
  }
  return info;
}

bool GetModuleVersionInfo(HMODULE module, TVersionInfo& info) { return FromModule(module, info); }

bool GetFileVersionInfo(const std::string& path, TVersionInfo& info) {
  HMODULE module = nullptr;
  try {
    module = LoadModuleResources(path);
    bool ok = FromModule(module, info);
    FreeModuleResources(module);
    return ok;
  } catch (const Exception&) {
    // module is still null if loading itself threw, and then there is nothing to release.
    if (module) FreeModuleResources(module);
    return false;
  }
}
