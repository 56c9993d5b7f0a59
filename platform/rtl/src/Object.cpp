#include <rtl/Object.h>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TObject::~TObject() = default;

std::string TObject::ClassName() const {
  // Without registered metadata the C++ type name serves: classes keep their platform names.
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}
