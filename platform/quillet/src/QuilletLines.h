// The lines of a text: a loaded file's bytes stay in one buffer and its lines are views into it
// until they are written to. The edit window's load, search and typing run on these; they are
// defined here, inline, for the sources that use them.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::detail {


// Calls f(begin, end) for each line of a text with CR LF, LF or lone CR line ends (a text
// always has at least one line); both ends are found with memchr.
template <class F>
void ForEachLine(const char* p, std::size_t size, F f) {
  const char* end = p + size;
  bool anyCr = size && std::memchr(p, '\r', size);
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = anyCr ? static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p))) : nullptr;
    const char* q = cr ? cr : stop;
    f(p, q);
    if (q == end) break;
    p = q + 1;
    if (*q == '\r' && p < end && *p == '\n') ++p;
  }
}

// A file's bytes. Large ones get memory of their own from the system, in huge pages where it
// offers them (fewer page faults while the file is read in).
class TBuffer {
public:
  TBuffer() = default;
  explicit TBuffer(std::size_t size) : size_(size) {
    if (size >= (1u << 20)) {
      void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) {
        ::madvise(p, size, MADV_HUGEPAGE);
        data_ = static_cast<char*>(p);
        mapped_ = true;
        return;
      }
    }
    data_ = new char[size + 1];
  }
  TBuffer(TBuffer&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) { o.data_ = nullptr; }
  TBuffer& operator=(TBuffer&& o) noexcept {
    if (this != &o) {
      Free();
      data_ = o.data_, size_ = o.size_, mapped_ = o.mapped_;
      o.data_ = nullptr;
    }
    return *this;
  }
  ~TBuffer() { Free(); }
  char* get() const { return data_; }
  void reset() { Free(); }

private:
  void Free() {
    if (data_ && mapped_) ::munmap(data_, size_);
    else delete[] data_;
    data_ = nullptr;
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// The lines of a text. The lines of a loaded file stay views into the file's one buffer until
// they are written to (then the line gets a string of its own), so loading fills one buffer
// and a small line table instead of making a string per line. Reading goes through View and
// Length; operator[] gives the line to change.
class TLines {
public:
  TLines() { items_.push_back(TLine{0, 0, Own(std::string())}); }
  std::size_t size() const { return items_.size(); }
  std::string& operator[](std::size_t i) {
    TLine& l = items_[i];
    if (l.own < 0) l.own = Own(std::string(buffer_.get() + l.offset, l.length));
    return owned_[std::size_t(l.own)];
  }
  std::string_view View(std::size_t i) const {
    const TLine& l = items_[i];
    return l.own < 0 ? std::string_view(buffer_.get() + l.offset, l.length)
                     : std::string_view(owned_[std::size_t(l.own)]);
  }
  std::size_t Length(std::size_t i) const {
    const TLine& l = items_[i];
    return l.own < 0 ? l.length : owned_[std::size_t(l.own)].size();
  }
  std::vector<std::string> Copy(std::size_t first, std::size_t count) const {
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) out.emplace_back(View(i));
    return out;
  }
  // Puts `with` in place of the count lines from first.
  void Replace(std::size_t first, std::size_t count, std::vector<std::string> with) {
    auto at = items_.begin() + std::ptrdiff_t(first);
    for (auto it = at; it != at + std::ptrdiff_t(count); ++it)
      if (it->own >= 0) std::string().swap(owned_[std::size_t(it->own)]), ++dead_;  // its room is freed
    at = items_.erase(at, at + std::ptrdiff_t(count));
    std::vector<TLine> added;
    added.reserve(with.size());
    for (auto& text : with) added.push_back(TLine{0, 0, Own(std::move(text))});
    items_.insert(at, added.begin(), added.end());
    if (items_.empty()) items_.push_back(TLine{0, 0, Own(std::string())});
    if (dead_ > 1024 && dead_ > owned_.size() / 2) Compact();
  }
  void Reset(std::vector<std::string> lines) {
    items_.clear();
    owned_.clear();
    dead_ = 0;
    buffer_.reset();
    Replace(0, 0, std::move(lines));
  }
  // Takes a file's bytes (at most kMaxText); a final line end starts no further line.
  void Load(TBuffer buffer, std::size_t size) {
    std::vector<TLine> items;
    items.reserve(size / 32 + 16);  // grows for shorter lines
    const char* base = buffer.get();
    ForEachLine(base, size, [&](const char* a, const char* b) {
      items.push_back(TLine{std::uint32_t(a - base), std::uint32_t(b - a), -1});
    });
    if (items.size() > 1 && items.back().length == 0) items.pop_back();
    items_ = std::move(items);
    owned_.clear();
    dead_ = 0;
    buffer_ = std::move(buffer);
  }

private:
  struct TLine {
    std::uint32_t offset;  // a view of the buffer while own < 0
    std::uint32_t length;
    std::int32_t own;      // else its string in owned_
  };
  // Drops the strings of lines that are gone.
  void Compact() {
    std::vector<std::string> live;
    live.reserve(owned_.size() - dead_);
    for (TLine& l : items_)
      if (l.own >= 0) {
        live.push_back(std::move(owned_[std::size_t(l.own)]));
        l.own = std::int32_t(live.size() - 1);
      }
    owned_ = std::move(live);
    dead_ = 0;
  }
  std::int32_t Own(std::string text) {
    owned_.push_back(std::move(text));
    return std::int32_t(owned_.size() - 1);
  }
  std::vector<TLine> items_;
  std::vector<std::string> owned_;
  std::size_t dead_ = 0;  // strings in owned_ whose line is gone
  TBuffer buffer_;
};

}  // namespace quillet::detail
