// Fuzz target over the component generator's form file reader: any file gives a tree or
// raises EReadError (no form data, cut short, nested too deeply) and leaves none.
#include <formreader/FormReader.h>
#include <rtl/Exceptions.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The class table is read from a class file beside the input: one the harness wrote.
  static const std::string classFile = [] {
    const char text[] = "[TPanel]\nLeft=Integer\nCaption=sString\n[TButton]\nCaption=sString\n"
                        "[TMemo]\nLines=TStrings\n[StringTypes]\nsString=Text\n";
    return fuzz_support::WriteInput(reinterpret_cast<const std::uint8_t*>(text), sizeof text - 1, "class.cls");
  }();
  TClassPropertyTable table(classFile);  // one per input: it keeps every class it meets
  const std::string path = fuzz_support::WriteInput(data, size, "form.dfm");
  TFormFileReader reader(&table);
  try {
    reader.ReadFormFile(path);
    if (!reader.GetRoot()) std::abort();
  } catch (const EReadError&) {
    if (reader.GetRoot()) std::abort();
  }
  return 0;
}
