// Lines of standard input read by a thread of their own and handed to the main thread.
#include "CommandInput.h"

#include <rtl/Threads.h>
#include <win/Window.h>

#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

namespace idehost {

namespace {

struct Queue {
  std::mutex lock;
  std::deque<std::string> lines;
  bool ended = false;
  DWORD mainThread = 0;
};

// Never freed: the reader thread may still wait in a read when the program ends.
Queue& TheQueue() {
  static auto* queue = new Queue;
  return *queue;
}

void Wake() {
  // A message of no meaning: it only ends the main thread's wait for input.
  PostThreadMessage(TheQueue().mainThread, WM_NULL, 0, 0);
}

}  // namespace

void CommandInput::StartReadingStdin() {
  TheQueue().mainThread = GetCurrentThreadId();
  std::thread([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      {
        std::lock_guard guard(TheQueue().lock);
        TheQueue().lines.push_back(line);
      }
      Wake();
    }
    {
      std::lock_guard guard(TheQueue().lock);
      TheQueue().ended = true;
    }
    Wake();
  }).detach();
}

void CommandInput::QueueLine(const std::string& line) {
  std::lock_guard guard(TheQueue().lock);
  TheQueue().lines.push_back(line);
}

std::optional<std::string> CommandInput::Next() {
  std::lock_guard guard(TheQueue().lock);
  if (TheQueue().lines.empty()) return std::nullopt;
  std::string line = std::move(TheQueue().lines.front());
  TheQueue().lines.pop_front();
  return line;
}

bool CommandInput::Ended() {
  std::lock_guard guard(TheQueue().lock);
  return TheQueue().ended && TheQueue().lines.empty();
}

}  // namespace idehost
