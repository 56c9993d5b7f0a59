// The page reader behind the rebuild's row recovery and the verify's attribution of damage
// (see TablePages.h). Every number read from the file is checked against the page and the
// file before it is used: a damaged page costs its own rows, never a crash or a loop.
#include "TablePages.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace tutil {

namespace {

// The flag byte at the start of a page's b-tree header. An interior page has a 12-byte header
// whose last four bytes are the right-most child, a leaf has an 8-byte one; so the cell pointers
// start at 12 or 8, plus 100 on page 1, which begins with the file header.
constexpr unsigned char kIndexInterior = 0x02, kTableInterior = 0x05, kIndexLeaf = 0x0A, kTableLeaf = 0x0D;

std::uint32_t Be16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Reads a varint of at most 9 bytes that must end before `end`; 0 bytes when it does not.
std::size_t Varint(const unsigned char* p, const unsigned char* end, std::uint64_t& v) {
  v = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    // The ninth byte gives all eight of its bits: 8 * 7 + 8 = 64. Shorter varints carry seven bits
    // a byte, so 0x81 0x00 is 1 * 128 + 0 = 128 in two bytes.
    if (i == 8) {
      v = (v << 8) | p[i];
      return 9;
    }
    v = (v << 7) | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0;
}

// The size of a value of a serial type; false for the reserved types.
bool SerialSize(std::uint64_t t, std::uint64_t& n) {
  // Indexed by serial type: type 5 is a six-byte integer, and types 0, 8 and 9 take no bytes
  // because the type alone gives the value.
  static const int kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
  if (t < 10) {
    n = static_cast<std::uint64_t>(kFixed[t]);
    return true;
  }
  if (t < 12) return false;
  // Even types are blobs and odd ones text, and both round to the same length: 16 and 17 each give
  // 2 bytes.
  n = (t - 12) / 2;
  return true;
}

}  // namespace

bool TablePages::Open(sqlite3* db, std::string* why) {
  file_ = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK || !file_ || !file_->pMethods) {
    if (why) *why = "The database file is not open";
    file_ = nullptr;
    return false;
  }
  sqlite3_int64 size = 0;
  if (file_->pMethods->xFileSize(file_, &size) != SQLITE_OK || size < 100) {
    if (why) *why = "The database file is too short";
    return false;
  }
  unsigned char h[100];
  // Sixteen bytes are compared, so the string's terminating zero must be in the file too.
  if (file_->pMethods->xRead(file_, h, sizeof h, 0) != SQLITE_OK || std::memcmp(h, "SQLite format 3", 16) != 0) {
    if (why) *why = "The database file's header is damaged";
    return false;
  }
  std::uint32_t ps = Be16(h + 16);
  // The size is stored in two bytes, which cannot hold 65536; 1 stands for it.
  if (ps == 1) ps = 65536;
  // The page size must be a power of two, and the reserved tail (h[20]) must leave at least 480
  // usable bytes: a 512-byte page may reserve 32 at most. The subtractions from usable_ further
  // down rely on this.
  if (ps < 512 || ps > 65536 || (ps & (ps - 1)) || h[20] > ps - 480) {
    if (why) *why = "The database file's page size is damaged";
    return false;
  }
  pageSize_ = ps;
  usable_ = ps - h[20];
  // Counted from the file's real length, not from the header's own count, and a partial last page
  // is left out: 10000 bytes of 4096-byte pages make 2. The cap keeps page numbers clear of the
  // 0xFFFFFFFF tag that MarkFreeList uses.
  pageCount_ = static_cast<std::uint32_t>(std::min<sqlite3_int64>(size / ps, 0x7FFFFFFF));
  freeTrunk_ = Be32(h + 32);
  encoding_ = static_cast<int>(Be32(h + 56));
  // An unknown encoding is taken as 1 (UTF-8), so that a damaged header field alone does not stop
  // the recovery.
  if (encoding_ < 1 || encoding_ > 3) encoding_ = 1;
  return true;
}

bool TablePages::Read(std::uint32_t page, std::vector<unsigned char>& buf) {
  if (!file_ || page < 1 || page > pageCount_) return false;
  buf.resize(pageSize_);
  return file_->pMethods->xRead(file_, buf.data(), static_cast<int>(pageSize_),
                                static_cast<sqlite3_int64>(page - 1) * pageSize_) == SQLITE_OK;
}

// Rebuilds a record in `out`: the `local` bytes kept in the cell, then the overflow chain whose
// first page number follows them. On false, `out` may hold a part of the record and must not be
// used.
bool TablePages::Payload(const unsigned char* cell, std::size_t avail, std::uint64_t total, std::size_t local,
                         std::vector<unsigned char>& out) {
  if (local > avail) return false;
  out.assign(cell, cell + local);
  if (local == total) return true;
  if (local + 4 > avail) return false;
  std::uint32_t next = Be32(cell + local);
  std::uint64_t left = total - local;
  std::vector<unsigned char> page;
  // A chain can be no longer than the file: a loop ends there.
  for (std::uint32_t hops = 0; left > 0; ++hops) {
    // Page 0 marks the end of a chain and page 1 holds the file header, so neither can supply
    // bytes that are still owed.
    if (hops > pageCount_ || next < 2 || !Read(next, page)) return false;
    // The first four bytes of an overflow page name the next one, the rest is content: with 4096
    // usable bytes, 5000 left are taken as 4092 and then 908.
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, usable_ - 4));
    out.insert(out.end(), page.data() + 4, page.data() + 4 + take);
    left -= take;
    next = Be32(page.data());
  }
  return true;
}

// Two cursors move together: `t` over the types in the header, `body` over the values behind it.
// Text and blob values point into `p` and are not copied, so that buffer must stay unchanged while
// `out` is in use.
bool TablePages::Record(const unsigned char* p, std::size_t n, std::vector<PageValue>& out) {
  out.clear();
  const unsigned char* end = p + n;
  std::uint64_t hdr = 0;
  std::size_t k = Varint(p, end, hdr);
  // The header length counts its own varint, so it can be neither smaller than that nor larger
  // than the record.
  if (!k || hdr < k || hdr > n) return false;
  const unsigned char* t = p + k;
  const unsigned char* tEnd = p + hdr;
  const unsigned char* body = tEnd;
  while (t < tEnd) {
    std::uint64_t type = 0, size = 0;
    std::size_t m = Varint(t, tEnd, type);
    if (!m || !SerialSize(type, size) || size > static_cast<std::uint64_t>(end - body)) return false;
    t += m;
    PageValue v;
    if (type == 0) {
      v.kind = PageValue::Null;
    } else if (type <= 6) {
      // The first byte is read as signed, which extends the sign: FF 38 starts at -1 and becomes
      // -200. The shift is done unsigned because the value may be negative.
      std::int64_t x = static_cast<signed char>(body[0]);
      for (std::uint64_t i = 1; i < size; ++i) x = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << 8 | body[i]);
      v.kind = PageValue::Integer;
      v.i = x;
    } else if (type == 7) {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 8 | body[i];
      v.kind = PageValue::Real;
      std::memcpy(&v.r, &bits, 8);
    } else if (type == 8 || type == 9) {
      v.kind = PageValue::Integer;
      v.i = type == 9;
    } else {
      v.kind = (type & 1) ? PageValue::Text : PageValue::Blob;
      v.data = body;
      v.size = static_cast<std::size_t>(size);
    }
    body += size;
    out.push_back(v);
  }
  return true;
}

// With `wantFields` 0 a bad cell is counted and skipped, and false means only that the cell
// pointers cannot fit the page. Otherwise a single bad cell or a record with another number of
// values refuses the page before `fn` has seen any of its rows.
bool TablePages::DecodeLeaf(std::uint32_t page, const std::vector<unsigned char>& buf, std::size_t wantFields,
                            const RowFn& fn, PageWalk& w, bool* stop) {
  std::uint32_t hdr = page == 1 ? 100 : 0;
  std::uint32_t cells = Be16(buf.data() + hdr + 3);
  std::uint32_t ptrs = hdr + 8;
  if (ptrs + 2 * cells > usable_) return false;
  // X is the largest payload a table leaf cell holds without overflow, M the least it keeps when
  // it does overflow. For 4096 usable bytes they are 4061 and 489.
  const std::uint32_t X = usable_ - 35;
  const std::uint32_t M = ((usable_ - 12) * 32 / 255) - 23;
  // Orphaned pages are taken only when every record on them has the table's shape: a page
  // of some other table is left alone. The first pass checks, the second hands rows out.
  for (int pass = wantFields ? 0 : 1; pass < 2; ++pass) {
    for (std::uint32_t i = 0; i < cells; ++i) {
      std::uint32_t off = Be16(buf.data() + ptrs + 2 * i);
      if (off < ptrs + 2 * cells || off >= usable_) {
        if (pass == 0) return false;
        ++w.badRows;
        continue;
      }
      const unsigned char* c = buf.data() + off;
      const unsigned char* end = buf.data() + usable_;
      std::uint64_t total = 0, key = 0;
      std::size_t a = Varint(c, end, total);
      std::size_t b = a ? Varint(c + a, end, key) : 0;
      // Checked before Payload collects anything: a damaged length must not ask for more memory
      // than the file could fill.
      bool ok = a && b && total <= 1000000000ull && total <= std::uint64_t(pageCount_) * usable_;
      if (ok) {
        std::size_t local = total;
        if (total > X) {
          // The local part is chosen so that the last overflow page is full where possible. With
          // 4096 usable bytes, a total of 5000 gives K = 489 + 4511 % 4092 = 908, leaving exactly
          // 4092; a total of 4500 gives K = 4500, above X, so only 489 bytes stay.
          std::uint32_t K = M + static_cast<std::uint32_t>((total - M) % (usable_ - 4));
          local = K <= X ? K : M;
        }
        const unsigned char* body = c + a + b;
        // values_ points into scratch_, which the next cell overwrites; this is why the values
        // last only for the callback.
        ok = Payload(body, static_cast<std::size_t>(end - body), total, local, scratch_) &&
             Record(scratch_.data(), scratch_.size(), values_) && (!wantFields || values_.size() == wantFields);
      }
      if (!ok) {
        if (pass == 0) return false;
        ++w.badRows;
        continue;
      }
      if (pass == 1) {
        ++w.rows;
        if (!fn(static_cast<std::int64_t>(key), values_)) {
          *stop = true;
          return true;
        }
      }
    }
  }
  return true;
}

// Walks depth first with a stack of its own. Pages that fail are set aside with their depth and
// sorted into leaves and interior pages at the end, once the depth of the leaves is known.
PageWalk TablePages::WalkTable(std::uint32_t root, const RowFn& fn) {
  PageWalk w;
  struct Item {
    std::uint32_t page;
    int depth;
  };
  std::vector<Item> stack{{root, 0}};
  std::vector<bool> seen(pageCount_ + 1, false);
  std::vector<Item> damaged;
  int leafDepth = -1;
  std::vector<unsigned char> buf;
  bool stop = false;
  while (!stack.empty() && !stop) {
    Item it = stack.back();
    stack.pop_back();
    // A page reached a second time counts as damage too, which also ends any cycle among the child
    // pointers.
    if (it.page < 1 || it.page > pageCount_ || seen[it.page] || !Read(it.page, buf)) {
      damaged.push_back(it);
      continue;
    }
    seen[it.page] = true;
    ++w.pages;
    std::uint32_t hdr = it.page == 1 ? 100 : 0;
    unsigned char type = buf[hdr];
    std::uint32_t cells = Be16(buf.data() + hdr + 3);
    if (type == kTableLeaf) {
      if (leafDepth < 0) leafDepth = it.depth;
      ++w.leaves;
      if (!DecodeLeaf(it.page, buf, 0, fn, w, &stop)) damaged.push_back(it);
      continue;
    }
    std::uint32_t ptrs = hdr + 12;
    if (type != kTableInterior || ptrs + 2 * cells > usable_) {
      damaged.push_back(it);
      continue;
    }
    // Children in key order: the cells' left children, then the right-most one; pushed in
    // reverse so that the first is visited first.
    std::vector<std::uint32_t> kids;
    bool bad = false;
    for (std::uint32_t i = 0; i < cells; ++i) {
      std::uint32_t off = Be16(buf.data() + ptrs + 2 * i);
      if (off < ptrs + 2 * cells || off + 4 > usable_) {
        bad = true;
        continue;
      }
      kids.push_back(Be32(buf.data() + off));
    }
    kids.push_back(Be32(buf.data() + hdr + 8));
    // Page 0 stands for children whose numbers are unknown: the loss is counted below but adds
    // nothing to damagedPages.
    if (bad) damaged.push_back({0, it.depth});  // children lost with their cells
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({*k, it.depth + 1});
  }
  for (const Item& d : damaged) {
    // All leaves of a b-tree lie at one depth, so a bad page at the depth of the first leaf met
    // was a leaf. If no leaf was reached, everything counts as interior, and that is what makes
    // RecoverRows turn to the orphaned leaves.
    if (leafDepth >= 0 && d.depth == leafDepth) ++w.damagedLeaves;
    else ++w.damagedInterior;
    if (d.page) w.damagedPages.push_back(d.page);
  }
  return w;
}

void TablePages::MarkTree(std::uint32_t root, std::vector<std::uint32_t>& owner, std::uint32_t tag) {
  std::vector<std::uint32_t> stack{root};
  std::vector<unsigned char> buf;
  while (!stack.empty()) {
    std::uint32_t p = stack.back();
    stack.pop_back();
    // `owner` needs pageCount_ + 1 entries. A nonzero entry also serves as the visited mark, so
    // the first tree to reach a page keeps it and a cycle ends here.
    if (p < 1 || p > pageCount_ || owner[p]) continue;
    // Tagged before it is read, so that an unreadable page still belongs to the tree pointing at
    // it.
    owner[p] = tag;
    if (!Read(p, buf)) continue;
    std::uint32_t hdr = p == 1 ? 100 : 0;
    unsigned char type = buf[hdr];
    if (type != kTableInterior && type != kIndexInterior) continue;
    std::uint32_t cells = Be16(buf.data() + hdr + 3);
    std::uint32_t ptrs = hdr + 12;
    if (ptrs + 2 * cells > usable_) continue;
    for (std::uint32_t i = 0; i < cells; ++i) {
      std::uint32_t off = Be16(buf.data() + ptrs + 2 * i);
      if (off >= ptrs + 2 * cells && off + 4 <= usable_) stack.push_back(Be32(buf.data() + off));
    }
    stack.push_back(Be32(buf.data() + hdr + 8));
  }
}

void TablePages::MarkFreeList(std::vector<std::uint32_t>& owner) {
  std::vector<unsigned char> buf;
  std::uint32_t trunk = freeTrunk_;
  for (std::uint32_t hops = 0; trunk && hops <= pageCount_; ++hops) {
    if (trunk > pageCount_ || owner[trunk] || !Read(trunk, buf)) return;
    // Root page numbers serve as tags for trees; this value lies above any page number and cannot
    // be mistaken for one.
    owner[trunk] = 0xFFFFFFFF;
    std::uint32_t n = Be32(buf.data() + 4);
    // A trunk page holds the next trunk, a count and then the leaf numbers, so 4096 usable bytes
    // have room for 1022. A larger count ends the marking, and the rest of the list stays
    // untagged.
    if (n > usable_ / 4 - 2) return;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t leaf = Be32(buf.data() + 8 + 4 * i);
      if (leaf >= 1 && leaf <= pageCount_ && !owner[leaf]) owner[leaf] = 0xFFFFFFFF;
    }
    trunk = Be32(buf.data());
  }
}

// Unlike WalkTable, this gives up at the first flaw. It looks at page types, cell pointers and
// child links, not at the records, so a sound tree may still hold records that cannot be decoded.
bool TablePages::TreeSound(std::uint32_t root) {
  if (!file_) return false;
  std::vector<bool> seen(pageCount_ + 1, false);
  std::vector<std::uint32_t> stack{root};
  std::vector<unsigned char> buf;
  bool index = false, first = true;
  while (!stack.empty()) {
    std::uint32_t p = stack.back();
    stack.pop_back();
    if (p < 1 || p > pageCount_ || seen[p] || !Read(p, buf)) return false;
    seen[p] = true;
    std::uint32_t hdr = p == 1 ? 100 : 0;
    unsigned char type = buf[hdr];
    // The root decides whether this is a table or an index; every page below must be of the same
    // kind.
    if (first) index = type == kIndexInterior || type == kIndexLeaf;
    first = false;
    bool leaf = type == (index ? kIndexLeaf : kTableLeaf);
    bool inner = type == (index ? kIndexInterior : kTableInterior);
    if (!leaf && !inner) return false;
    std::uint32_t cells = Be16(buf.data() + hdr + 3);
    std::uint32_t ptrs = hdr + (leaf ? 8 : 12);
    if (ptrs + 2 * cells > usable_) return false;
    for (std::uint32_t i = 0; i < cells; ++i) {
      std::uint32_t off = Be16(buf.data() + ptrs + 2 * i);
      if (off < ptrs + 2 * cells || off + 4 > usable_) return false;
      if (inner) stack.push_back(Be32(buf.data() + off));
    }
    if (inner) stack.push_back(Be32(buf.data() + hdr + 8));
  }
  return true;
}

std::vector<std::uint32_t> TablePages::OrphanLeaves(const std::vector<std::uint32_t>& roots) {
  std::vector<std::uint32_t> out;
  if (!file_) return out;
  std::vector<std::uint32_t> owner(pageCount_ + 1, 0);
  // The schema's own tree starts at page 1 and is tagged apart from `roots`, or its leaves would
  // pass for orphans.
  MarkTree(1, owner, 1);
  for (std::uint32_t r : roots) MarkTree(r, owner, r);
  MarkFreeList(owner);
  std::vector<unsigned char> buf;
  // Starts at 2 because page 1 is the schema's root; on the other pages the type is byte 0. Only
  // the type is tested here, the records are checked by ReadOrphanLeaves.
  for (std::uint32_t p = 2; p <= pageCount_; ++p)
    if (!owner[p] && Read(p, buf) && buf[0] == kTableLeaf) out.push_back(p);
  return out;
}

// `fields` must not be 0, which would turn off DecodeLeaf's shape check. Bad and good rows are
// counted in a local walk that is dropped, so callers count rows in `fn`. A leaf without cells
// counts as taken.
int TablePages::ReadOrphanLeaves(const std::vector<std::uint32_t>& pages, std::size_t fields, const RowFn& fn) {
  PageWalk w;
  std::vector<unsigned char> buf;
  int found = 0;
  bool stop = false;
  for (std::uint32_t p : pages) {
    if (stop) break;
    if (p < 2 || p > pageCount_ || !Read(p, buf) || buf[0] != kTableLeaf) continue;
    if (DecodeLeaf(p, buf, fields, fn, w, &stop)) ++found;
  }
  return found;
}

std::vector<std::uint32_t> TablePages::PageOwners(const std::vector<std::uint32_t>& roots) {
  std::vector<std::uint32_t> owner(pageCount_ + 1, 0);
  if (!file_) return owner;
  // A page claimed by two trees goes to the root listed first.
  for (std::uint32_t r : roots) MarkTree(r, owner, r);
  return owner;
}

}  // namespace tutil
