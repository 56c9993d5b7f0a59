// The command lines of a desktop session, taken from standard input by a reader thread so
// that the window's message loop never waits for a line: the thread queues each line and
// wakes the main thread with a posted message; the loop takes the lines between messages.
#pragma once
#include <optional>
#include <string>

namespace idehost {

class CommandInput {
public:
  // Starts the reader thread on standard input (it wakes the calling thread's loop).
  static void StartReadingStdin();
  // Queues the lines of a script file (read at once: a file never blocks).
  static void QueueLine(const std::string& line);
  // The next queued line, if any.
  static std::optional<std::string> Next();
  // True once the reader has seen the end of its input and every line was taken.
  static bool Ended();
};

}  // namespace idehost
