// Runs a shell command as an outside yardstick and counts the lines it prints, so a benchmark
// can time the tool and show that it produced what ours did.
#pragma once
#include <cstdio>
#include <string>

// The number of lines the command wrote to its standard output, or -1 when it could not start.
inline int CountCommandLines(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  static char buffer[1 << 16];
  int lines = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    for (std::size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  ::pclose(pipe);
  return lines;
}
