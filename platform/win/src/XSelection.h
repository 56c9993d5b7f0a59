// The X display's CLIPBOARD selection, shared with every other program on the display.
//
// A thread with its own X connection owns the selection while this program's data is on the
// clipboard and answers other programs' requests at any time, also while the program's own
// thread is busy (TARGETS, TIMESTAMP, the offered targets, big data through INCR). It reads
// another owner's data on request, each wait bounded. Nothing here knows the window layer:
// the clipboard (Clipboard.cpp) turns its formats into targets and back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win::xselection {

using Bytes = std::vector<unsigned char>;
// Makes a target's data when a program first asks for it (called on the selection thread,
// once per offer; an empty result refuses the request).
using Producer = std::function<Bytes()>;

struct Target {
  std::string name;  // "UTF8_STRING", "image/png", ...
  Producer produce;
};

// Whether the clipboard is the display's (true once the selection thread runs on `display`).
// Started on the first call; false when the display cannot be opened.
bool Start(const char* display);
bool Running();

// This program takes the display's clipboard with these targets. False when the display
// refused (another program took it at the same moment) or the thread did not answer.
bool Publish(std::vector<Target> targets);

struct Owner {
  bool ours = false;            // this program's data is on the clipboard
  std::uint64_t generation = 0; // grows each time another program takes or drops the clipboard
};
// The state as the display has it now (a round trip: a change another program made before the
// call is seen). nullopt when the thread does not answer in time.
std::optional<Owner> Query();

// The targets another program offers now (empty when none owns the clipboard, on refusal or
// when the owner does not answer in time).
std::vector<std::string> Targets();
// The data of a target from the current owner; nullopt when refused, too big (more than
// kMaxBytes) or not there in time. Text comes as the owner sent it.
std::optional<Bytes> Fetch(const std::string& target);

constexpr std::size_t kMaxBytes = std::size_t(256) << 20;

}  // namespace win::xselection
