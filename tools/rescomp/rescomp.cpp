// rescomp: turns a target's res/ folder into an embedded resource blob.
//
//   rescomp <resdir> <out.bin> <out.cpp> <symbol-suffix>
//
// Writes the blob (format below) to out.bin and a C++ source to out.cpp that places the blob
// into the ELF section ".collection_res" of the module it is linked into and registers it
// with the run-time library when the module is loaded. The folder convention is described in
// docs/RESOURCES.md. Standalone on purpose: the run-time library itself uses it.
//
// Blob (little-endian), 16-byte aligned, blobs may follow each other in the section:
//   0  "CRES"           magic
//   4  u32 version      1
//   8  u32 total size   of the blob, a multiple of 16
//  12  u32 count        number of entries
//  16  count entries of 24 bytes: u32 type id, u32 type name offset, u32 name id,
//      u32 name offset, u32 data offset, u32 data size. An id of 0 means the resource is
//      named: the offset points at a zero-terminated upper-case name inside the blob.
//  then the names, then the data (each item 8-byte aligned).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::uint32_t typeId = 0;
  std::string typeName;
  std::uint32_t nameId = 0;
  std::string name;
  std::string data;
  std::string source;  // for messages
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "rescomp: " << message << "\n";
  std::exit(1);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) Fail("cannot read " + p.string());
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sets an id or a name from a folder or file name: digits give a number (1..65535).
void SetIdOrName(const std::string& text, std::uint32_t* id, std::string* name, const std::string& where) {
  if (AllDigits(text)) {
    unsigned long v = std::stoul(text);
    if (v == 0 || v > 0xFFFF) Fail(where + ": resource numbers run from 1 to 65535");
    *id = static_cast<std::uint32_t>(v);
  } else {
    if (text.empty()) Fail(where + ": empty resource name");
    *name = Upper(text);
  }
}

// Code points of Windows-1252 bytes 0x80..0x9F (undefined ones map to themselves).
const std::uint16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool DecodeUtf8(const std::string& s, std::vector<std::uint32_t>* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF) return false;
    out->push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Text of a resource source file as code points: UTF-8 when it is valid UTF-8, else 1252.
std::vector<std::uint32_t> DecodeText(const std::string& s) {
  std::vector<std::uint32_t> cps;
  std::string body = s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? s.substr(3) : s;
  if (DecodeUtf8(body, &cps)) return cps;
  cps.clear();
  for (unsigned char c : s) cps.push_back(c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : c);
  return cps;
}

void PutU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
void PutUtf16(std::string& out, const std::vector<std::uint32_t>& cps) {
  for (std::uint32_t cp : cps) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      PutU16(out, 0xD800 + (cp >> 10));
      PutU16(out, 0xDC00 + (cp & 0x3FF));
    } else {
      PutU16(out, cp);
    }
  }
}
std::size_t Utf16Units(const std::vector<std::uint32_t>& cps) {
  std::size_t n = 0;
  for (std::uint32_t cp : cps) n += cp >= 0x10000 ? 2 : 1;
  return n;
}

std::vector<std::string> Lines(const std::vector<std::uint32_t>& cps) {
  // Lines as UTF-8 (for parsing); the caller re-decodes values.
  std::vector<std::string> lines(1);
  for (std::uint32_t cp : cps) {
    if (cp == '\n') { lines.emplace_back(); continue; }
    if (cp == '\r') continue;
    std::string& l = lines.back();
    if (cp < 0x80) l.push_back(static_cast<char>(cp));
    else if (cp < 0x800) { l.push_back(static_cast<char>(0xC0 | (cp >> 6))); l.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    else if (cp < 0x10000) { l.push_back(static_cast<char>(0xE0 | (cp >> 12))); l.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F))); l.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    else { l.push_back(static_cast<char>(0xF0 | (cp >> 18))); l.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F))); l.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F))); l.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
  }
  return lines;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::uint32_t> Utf8Cps(const std::string& s) {
  std::vector<std::uint32_t> cps;
  DecodeUtf8(s, &cps);
  return cps;
}

// strings.txt: "id=text" lines; blank lines and lines starting with ';' or '#' are skipped.
// In the text, \n, \r, \t, \s and \\ stand for a line feed, carriage return, tab, space and
// backslash; lines are trimmed, so a blank the text must end with is written \s.
void StringTable(const fs::path& file, std::vector<Entry>& entries) {
  std::map<std::uint32_t, std::vector<std::uint32_t>> strings;
  std::vector<std::string> lines = Lines(DecodeText(ReadFile(file)));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = Trim(lines[i]);
    std::string where = file.string() + ":" + std::to_string(i + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) Fail(where + ": expected id=text");
    std::string id = Trim(line.substr(0, eq));
    if (!AllDigits(id) || std::stoul(id) > 0xFFFF) Fail(where + ": string ids run from 0 to 65535");
    std::string raw = line.substr(eq + 1), text;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '\\' || k + 1 == raw.size()) { text.push_back(raw[k]); continue; }
      char e = raw[++k];
      text.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 's' ? ' ' : e);
    }
    std::uint32_t n = static_cast<std::uint32_t>(std::stoul(id));
    if (strings.count(n)) Fail(where + ": string " + id + " is defined twice");
    std::vector<std::uint32_t> cps = Utf8Cps(text);
    if (Utf16Units(cps) > 0xFFFF) Fail(where + ": string too long");
    strings[n] = cps;
  }
  // Blocks of 16 strings, as the platform keeps them: block (id / 16) + 1 holds the strings
  // id & ~15 .. id | 15, each as a 16-bit length and that many UTF-16 units.
  std::map<std::uint32_t, std::string> blocks;
  for (auto& [id, cps] : strings) blocks[id / 16 + 1];
  for (auto& [block, data] : blocks) {
    for (std::uint32_t k = 0; k < 16; ++k) {
      auto it = strings.find((block - 1) * 16 + k);
      if (it == strings.end()) { PutU16(data, 0); continue; }
      PutU16(data, static_cast<std::uint32_t>(Utf16Units(it->second)));
      PutUtf16(data, it->second);
    }
    Entry e;
    e.typeId = 6;
    e.nameId = block;
    e.data = data;
    e.source = file.string();
    entries.push_back(std::move(e));
  }
}

// A node of the version resource tree: length, value length, type, key, value, children.
std::string VersionNode(const std::string& key, const std::string& value, std::uint32_t valueLength, bool text,
                        const std::vector<std::string>& children) {
  std::string node;
  PutU16(node, 0);  // length, patched below
  PutU16(node, valueLength);
  PutU16(node, text ? 1 : 0);
  PutUtf16(node, Utf8Cps(key));
  PutU16(node, 0);
  while (node.size() % 4) node.push_back('\0');
  node += value;
  for (const std::string& child : children) {
    while (node.size() % 4) node.push_back('\0');
    node += child;
  }
  if (node.size() > 0xFFFF) Fail("version information too large");
  node[0] = static_cast<char>(node.size() & 0xFF);
  node[1] = static_cast<char>(node.size() >> 8);
  return node;
}

bool ParseVersion(const std::string& text, std::uint32_t v[4]) {
  std::uint32_t parts[4] = {0, 0, 0, 0};
  std::stringstream ss(text);
  std::string item;
  int n = 0;
  while (std::getline(ss, item, '.')) {
    item = Trim(item);
    if (n == 4 || !AllDigits(item) || std::stoul(item) > 0xFFFF) return false;
    parts[n++] = static_cast<std::uint32_t>(std::stoul(item));
  }
  if (n == 0) return false;
  std::copy(parts, parts + 4, v);
  return true;
}

// version.txt: "Key=Value" lines. FILEVERSION and PRODUCTVERSION (a.b.c.d), FILEFLAGSMASK,
// FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE (numbers, "0x" for hexadecimal) and TRANSLATION
// (language and code page, hexadecimal, "0409 04E4") fill the fixed part; every other key is
// a string value (CompanyName, FileDescription, FileVersion, ProductName, ...).
void VersionResource(const fs::path& file, std::vector<Entry>& entries) {
  std::uint32_t fileVersion[4] = {0, 0, 0, 0}, productVersion[4] = {0, 0, 0, 0};
  std::uint32_t flagsMask = 0x3F, flags = 0, os = 0x40004 /* NT, 32-bit */, type = 1, subtype = 0;
  std::uint32_t language = 0x0409, codePage = 1252;
  bool productSet = false;
  std::vector<std::pair<std::string, std::string>> strings;
  std::vector<std::string> lines = Lines(DecodeText(ReadFile(file)));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = Trim(lines[i]);
    std::string where = file.string() + ":" + std::to_string(i + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) Fail(where + ": expected Key=Value");
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1)), k = Upper(key);
    auto number = [&](std::uint32_t* out) {
      try {
        std::size_t used = 0;
        unsigned long v = std::stoul(value, &used, 0);
        if (used != value.size() || v > 0xFFFFFFFFul) throw std::invalid_argument(value);
        *out = static_cast<std::uint32_t>(v);
      } catch (const std::exception&) {
        Fail(where + ": bad number '" + value + "'");
      }
    };
    if (k == "FILEVERSION") {
      if (!ParseVersion(value, fileVersion)) Fail(where + ": bad version '" + value + "'");
    } else if (k == "PRODUCTVERSION") {
      if (!ParseVersion(value, productVersion)) Fail(where + ": bad version '" + value + "'");
      productSet = true;
    } else if (k == "FILEFLAGSMASK") number(&flagsMask);
    else if (k == "FILEFLAGS") number(&flags);
    else if (k == "FILEOS") number(&os);
    else if (k == "FILETYPE") number(&type);
    else if (k == "FILESUBTYPE") number(&subtype);
    else if (k == "TRANSLATION") {
      unsigned lang = 0, cp = 0;
      if (std::sscanf(value.c_str(), "%x %x", &lang, &cp) != 2 || lang > 0xFFFF || cp > 0xFFFF)
        Fail(where + ": TRANSLATION is a language and a code page in hexadecimal, e.g. 0409 04E4");
      language = lang;
      codePage = cp;
    } else {
      strings.emplace_back(key, value);
    }
  }
  if (!productSet) std::copy(fileVersion, fileVersion + 4, productVersion);

  std::string fixed;
  PutU32(fixed, 0xFEEF04BD);
  PutU32(fixed, 0x00010000);
  PutU32(fixed, (fileVersion[0] << 16) | fileVersion[1]);
  PutU32(fixed, (fileVersion[2] << 16) | fileVersion[3]);
  PutU32(fixed, (productVersion[0] << 16) | productVersion[1]);
  PutU32(fixed, (productVersion[2] << 16) | productVersion[3]);
  PutU32(fixed, flagsMask);
  PutU32(fixed, flags);
  PutU32(fixed, os);
  PutU32(fixed, type);
  PutU32(fixed, subtype);
  PutU32(fixed, 0);
  PutU32(fixed, 0);

  std::vector<std::string> stringNodes;
  for (const auto& [key, value] : strings) {
    std::vector<std::uint32_t> cps = Utf8Cps(value);
    std::string v;
    PutUtf16(v, cps);
    PutU16(v, 0);
    stringNodes.push_back(VersionNode(key, v, static_cast<std::uint32_t>(Utf16Units(cps) + 1), true, {}));
  }
  char tableKey[16];
  std::snprintf(tableKey, sizeof tableKey, "%04X%04X", language, codePage);
  std::string table = VersionNode(tableKey, "", 0, true, stringNodes);
  std::string stringInfo = VersionNode("StringFileInfo", "", 0, true, {table});
  std::string translation;
  PutU16(translation, language);
  PutU16(translation, codePage);
  std::string var = VersionNode("Translation", translation, 4, false, {});
  std::string varInfo = VersionNode("VarFileInfo", "", 0, true, {var});
  Entry e;
  e.typeId = 16;
  e.nameId = 1;
  e.data = VersionNode("VS_VERSION_INFO", fixed, static_cast<std::uint32_t>(fixed.size()), false, {stringInfo, varInfo});
  e.source = file.string();
  entries.push_back(std::move(e));
}

std::uint32_t Get16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8;
}
std::uint32_t Get32(const std::string& s, std::size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

// An .ico or .cur file becomes what the platform keeps: one RT_ICON (RT_CURSOR) resource per
// image, numbered through the module, and an RT_GROUP_ICON (RT_GROUP_CURSOR) directory under
// the file's name that lists them. A cursor image starts with its hot spot (two 16-bit words).
void IconGroup(const Entry& file, bool cursor, std::vector<Entry>& entries, std::uint32_t& nextId) {
  const std::string& d = file.data;
  const std::string& where = file.source;
  if (d.size() < 6 || Get16(d, 0) != 0 || Get16(d, 2) != (cursor ? 2u : 1u))
    Fail(where + (cursor ? ": not a cursor (.cur) file" : ": not an icon (.ico) file"));
  std::uint32_t count = Get16(d, 4);
  if (count == 0 || d.size() < 6 + 16ull * count) Fail(where + ": truncated image directory");
  std::string group;
  PutU16(group, 0);
  PutU16(group, cursor ? 2 : 1);
  PutU16(group, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t at = 6 + 16 * static_cast<std::size_t>(i);
    std::uint32_t bytes = Get32(d, at + 8), offset = Get32(d, at + 12);
    if (offset > d.size() || bytes > d.size() - offset || bytes < 40) Fail(where + ": image " + std::to_string(i + 1) + " out of bounds");
    if (nextId > 0xFFFF) Fail(where + ": too many icon images");
    Entry image;
    image.typeId = cursor ? 1 : 3;
    image.nameId = nextId;
    image.source = where;
    std::string bits = d.substr(offset, bytes);
    if (cursor) {
      PutU16(image.data, Get16(d, at + 4));  // hot spot x
      PutU16(image.data, Get16(d, at + 6));  // hot spot y
      image.data += bits;
      // Directory entry of a cursor: width, height (both halves of the mask), planes and bit
      // count from the image's header, size with the hot spot, and the image's number.
      std::uint32_t w = d[at] ? static_cast<unsigned char>(d[at]) : 256, h = d[at + 1] ? static_cast<unsigned char>(d[at + 1]) : 256;
      PutU16(group, w);
      PutU16(group, h * 2);
      PutU16(group, Get16(bits, 12));
      PutU16(group, Get16(bits, 14));
      PutU32(group, bytes + 4);
    } else {
      image.data = bits;
      group += d.substr(at, 8);  // width, height, colours, reserved, planes, bit count
      PutU32(group, bytes);
    }
    PutU16(group, nextId);
    entries.push_back(std::move(image));
    ++nextId;
  }
  Entry e = file;
  e.data = group;
  entries.push_back(std::move(e));
}

std::uint32_t TypeOfFolder(const std::string& folder, std::string* typeName) {
  static const std::map<std::string, std::uint32_t> known = {
      {"CURSOR", 12},  {"BITMAP", 2},  {"ICON", 14},     {"MENU", 4},  {"DIALOG", 5},
      {"FONT", 8},     {"RCDATA", 10}, {"MESSAGETABLE", 11}, {"HTML", 23}, {"MANIFEST", 24}};
  std::string u = Upper(folder);
  auto it = known.find(u);
  if (it != known.end()) return it->second;
  std::uint32_t id = 0;
  SetIdOrName(folder, &id, typeName, folder);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: rescomp <resdir> <out.bin> <out.cpp> <symbol-suffix>\n";
    return 2;
  }
  fs::path resdir = argv[1];
  std::string symbolSuffix;
  for (const char* p = argv[4]; *p; ++p) symbolSuffix += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';

  std::vector<Entry> entries;
  std::uint32_t nextIconId = 1;
  if (fs::is_directory(resdir)) {
    std::vector<fs::directory_entry> top{fs::directory_iterator(resdir), fs::directory_iterator()};
    std::sort(top.begin(), top.end());
    for (const auto& item : top) {
      std::string fname = item.path().filename().string();
      if (fname.empty() || fname[0] == '.') continue;
      if (item.is_directory()) {
        std::string typeName;
        std::uint32_t typeId = TypeOfFolder(fname, &typeName);
        std::vector<fs::directory_entry> files{fs::directory_iterator(item.path()), fs::directory_iterator()};
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
          std::string n = f.path().filename().string();
          if (n.empty() || n[0] == '.' || !f.is_regular_file()) continue;
          Entry e;
          e.typeId = typeId;
          e.typeName = typeName;
          SetIdOrName(f.path().stem().string(), &e.nameId, &e.name, f.path().string());
          e.data = ReadFile(f.path());
          e.source = f.path().string();
          if (typeId == 2) {
            // Bitmaps are kept as the platform keeps them: the DIB without the file header.
            if (e.data.size() < 14 + 12 || e.data.compare(0, 2, "BM") != 0) Fail(e.source + ": not a BMP file");
            e.data.erase(0, 14);
          }
          if (typeId == 14 || typeId == 12) {
            IconGroup(e, typeId == 12, entries, nextIconId);
            continue;
          }
          entries.push_back(std::move(e));
        }
      } else if (Upper(fname) == "STRINGS.TXT") {
        StringTable(item.path(), entries);
      } else if (Upper(fname) == "VERSION.TXT") {
        VersionResource(item.path(), entries);
      } else {
        Fail(item.path().string() + ": files at the top of a resource folder are strings.txt and version.txt only");
      }
    }
  }
  // Two files may not name the same resource (e.g. NAME.bmp and name.bmp). Each resource's
  // key is looked up once, so a folder of many files costs no more per file than a small one.
  std::map<std::tuple<std::uint32_t, std::string_view, std::uint32_t, std::string_view>, const Entry*> defined;
  for (const Entry& e : entries) {
    auto [it, added] = defined.emplace(std::tuple{e.typeId, std::string_view(e.typeName), e.nameId, std::string_view(e.name)}, &e);
    if (!added) Fail(e.source + ": resource defined twice (also " + it->second->source + ")");
  }

  std::string blob(16 + entries.size() * 24, '\0');
  auto align = [&](std::size_t a) { while (blob.size() % a) blob.push_back('\0'); };
  auto put32At = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) blob[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  std::vector<std::uint32_t> typeOff(entries.size()), nameOff(entries.size()), dataOff(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].typeName.empty()) {
      typeOff[i] = static_cast<std::uint32_t>(blob.size());
      blob += entries[i].typeName + '\0';
    }
    if (!entries[i].name.empty()) {
      nameOff[i] = static_cast<std::uint32_t>(blob.size());
      blob += entries[i].name + '\0';
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    align(8);
    dataOff[i] = static_cast<std::uint32_t>(blob.size());
    blob += entries[i].data;
    if (blob.size() > 0x7FFFFFFF) Fail("resources too large");
  }
  align(16);
  std::memcpy(&blob[0], "CRES", 4);
  put32At(4, 1);
  put32At(8, static_cast<std::uint32_t>(blob.size()));
  put32At(12, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t at = 16 + i * 24;
    put32At(at, entries[i].typeId);
    put32At(at + 4, typeOff[i]);
    put32At(at + 8, entries[i].nameId);
    put32At(at + 12, nameOff[i]);
    put32At(at + 16, dataOff[i]);
    put32At(at + 20, static_cast<std::uint32_t>(entries[i].data.size()));
  }

  std::string binPath = fs::absolute(argv[2]).string();
  {
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
    if (!out) Fail(std::string("cannot write ") + argv[2]);
  }
  // The path goes into an assembler string inside a C++ string literal.
  if (binPath.find_first_of("\\\"\n") != std::string::npos) Fail("unsupported character in path " + binPath);
  const std::string& escaped = binPath;
  std::string sym = "collection_res_" + symbolSuffix;
  std::ostringstream cpp;
  cpp << "// Generated by rescomp from " << resdir.string() << ": do not edit.\n"
      << "#include <cstddef>\n\n"
      << "asm(\".pushsection .collection_res,\\\"a\\\",@progbits\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".globl " << sym << "\\n\"\n"
      << "    \".hidden " << sym << "\\n\"\n"
      << "    \"" << sym << ":\\n\"\n"
      << "    \".incbin \\\"" << escaped << "\\\"\\n\"\n"
      << "    \".popsection\\n\");\n\n"
      << "extern \"C\" const unsigned char " << sym << "[];\n\n"
      << "namespace rtl::detail {\n"
      << "void RegisterResourceBlob(const void* blob, std::size_t size);\n"
      << "void UnregisterResourceBlob(const void* blob);\n"
      << "}  // namespace rtl::detail\n\n"
      << "namespace {\n"
      << "struct ResourceRegistration {\n"
      << "  ResourceRegistration() { rtl::detail::RegisterResourceBlob(" << sym << ", " << blob.size() << "u); }\n"
      << "  ~ResourceRegistration() { rtl::detail::UnregisterResourceBlob(" << sym << "); }\n"
      << "} registration;\n"
      << "}  // namespace\n";
  std::string text = cpp.str();
  // Leave an unchanged source alone so that it does not recompile.
  std::ifstream old(argv[3], std::ios::binary);
  std::ostringstream oldText;
  if (old) oldText << old.rdbuf();
  if (!old || oldText.str() != text) {
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail(std::string("cannot write ") + argv[3]);
  }
  return 0;
}
