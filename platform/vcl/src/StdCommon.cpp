// Helpers shared by the standard controls: accelerator characters of captions.
#include <vcl/StdCtrls.h>

#include <cctype>

namespace vcl::stdctl {

// The first single ampersand decides the match, ignoring case; a doubled one is skipped as literal
// text. "R&&D &Plan" matches P and p.
bool IsAccel(Word key, const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(caption[i + 1]);
    return key < 256 && std::toupper(c) == std::toupper(static_cast<unsigned char>(key));
  }
  return false;
}

// Drops marker ampersands and a lone trailing one, and keeps one of each pair: "R&&D &Plan" gives
// "R&D Plan".
std::string StripAccel(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size()) out += caption[++i];
    } else {
      out += caption[i];
    }
  }
  return out;
}

}  // namespace vcl::stdctl
