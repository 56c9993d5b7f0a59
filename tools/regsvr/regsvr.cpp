// regsvr: registers or unregisters an in-process server library in the registry store by
// calling its DllRegisterServer or DllUnregisterServer.
//   regsvr [-u] LIBRARY
// Exit status: 0 on success, 3 when the library or its export cannot be found, 4 when the
// export answers a failure (its code is printed) or the registry store cannot be written (the
// message names the store file and the cause, such as "disk full").
//
// Every change the export makes is gathered in one registry batch: the store is rewritten
// once at the end, and a registration that fails leaves the store as it was.
#include <ole/Com.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-u") || !std::strcmp(argv[i], "/u")) unregister = true;
    else if (library.empty()) library = argv[i];
    else library.clear(), i = argc;
  }
  if (library.empty()) {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n");
    return 2;
  }
  HMODULE module = LoadLibrary(library);
  if (!module) {
    std::fprintf(stderr, "regsvr: cannot load %s\n", library.c_str());
    return 3;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<DllRegisterServerFunc>(GetProcAddress(module, entry));
  if (!fn) {
    std::fprintf(stderr, "regsvr: %s has no %s\n", library.c_str(), entry);
    FreeLibrary(module);
    return 3;
  }
  std::string cause;
  HRESULT hr;
  {
    TRegistryBatch batch;
    hr = fn();
    // A failed export's changes are dropped with the batch; the store's own failure (a write
    // refused, a lock not taken) is the cause to show.
    if (FAILED(hr)) cause = RegistryStoreError();
    else if (!batch.Commit()) cause = batch.Error();
  }
  FreeLibrary(module);
  if (FAILED(hr) || !cause.empty()) {
    if (FAILED(hr) && cause.empty())
      std::fprintf(stderr, "regsvr: %s of %s failed: 0x%08X\n", entry, library.c_str(), unsigned(hr));
    else if (FAILED(hr))
      std::fprintf(stderr, "regsvr: %s of %s failed: 0x%08X: %s\n", entry, library.c_str(), unsigned(hr), cause.c_str());
    else
      std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", entry, library.c_str(), cause.c_str());
    return 4;
  }
  std::printf("%s of %s succeeded\n", entry, library.c_str());
  return 0;
}
