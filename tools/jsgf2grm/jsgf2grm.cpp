// jsgf2grm: compiles a JSGF grammar into a recognition grammar file.
//   jsgf2grm [--wide] input.jsgf output.grm
#include <rtl/SaveFile.h>
#include <sapi/GrammarFile.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  bool wide = false;
  int a = 1;
  if (a < argc && std::strcmp(argv[a], "--wide") == 0) {
    wide = true;
    ++a;
  }
  if (argc - a != 2) {
    std::fprintf(stderr, "usage: jsgf2grm [--wide] input.jsgf output.grm\n");
    return 2;
  }
  // A folder (or a device) opens as a stream that fails on the first read: only a regular
  // file is a grammar.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(argv[a], ec)) {
    std::fprintf(stderr, "jsgf2grm: cannot read %s: %s\n", argv[a],
                 std::filesystem::exists(argv[a], ec) ? "it is no regular file" : "no such file");
    return 1;
  }
  std::ifstream in(argv[a], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "jsgf2grm: cannot read %s\n", argv[a]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string file, error;
  if (!sapi::CompileJsgfGrammar(text, wide, file, &error)) {
    std::fprintf(stderr, "jsgf2grm: %s: %s\n", argv[a], error.c_str());
    return 1;
  }
  // Saved whole or not at all: a grammar that was there stays as it was when the save fails.
  if (!TrySaveFileWhole(argv[a + 1], file, &error, TSaveName::System)) {
    std::fprintf(stderr, "jsgf2grm: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
