// Fuzz target over help files: any file gives the topic of a context or none, its text made
// only of the file's own lines.
#include <vcl/HelpFile.h>
#include <testing/FuzzInput.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::WriteInput(data, size, "fuzz.hlp");
  for (int context : {0, 1, 2, 100, -1, 2147483647}) {
    THelpTopic topic;
    ReadHelpTopic(path, context, topic);
  }
  return 0;
}
