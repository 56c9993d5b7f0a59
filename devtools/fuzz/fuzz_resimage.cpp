// libFuzzer harness of the executable image reader: the input is written to a file, opened
// as an image, and every item of its resource tree is named, measured, saved and rendered.
// Only EExeError and the graphics layer's errors may come out; any read outside the file is
// caught by AddressSanitizer. Build: clang with -DDEVTOOLS_FUZZ=ON.
#include <resimage/ExeImage.h>

#include <gdi/Picture.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Walk(TResourceList* list, int depth) {
  if (depth > 8) __builtin_trap();  // the directory may not nest without end
  Integer count = 0;
  try {
    count = list->GetCount();
  } catch (const EExeError&) {
    return;
  }
  for (Integer i = 0; i < count; ++i) {
    TResourceItem* item = list->GetItem(i);
    try { item->NameText(); } catch (const EExeError&) {}
    bool isList = false;
    try { isList = item->IsList(); } catch (const EExeError&) {}
    if (isList) {
      try { Walk(item->ItemList(), depth + 1); } catch (const EExeError&) {}
      continue;
    }
    try { item->GetOffset(); item->GetSize(); } catch (const EExeError&) {}
    try {
      TStringStream s;
      item->SaveData(&s);
    } catch (const Exception&) {}
    try {
      TStringList lines;
      item->AssignToStrings(&lines);
    } catch (const Exception&) {}
    try {
      TPicture picture;
      picture.Assign(item);
    } catch (const Exception&) {}
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_resimage_" + std::to_string(::getpid()) + ".bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    TExeImage image(nullptr, path);
    Walk(image.GetResources(), 0);
  } catch (const EExeError&) {
  }
  return 0;
}
