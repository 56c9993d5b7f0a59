/*
 * Gives objects a class description that can be walked at run time. Each TClassInfo links to its
 * parent, and InheritsFrom follows that chain. ClassName uses the description only when it belongs
 * to the object's exact type, and otherwise falls back on the C++ type name.
 */
#include <rtl/Object.h>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TClassInfo::~TClassInfo() {
  if (tables_ && releaseTables_) releaseTables_(tables_);
  tables_ = nullptr;
}

bool TClassInfo::InheritsFrom(TClass ancestor) const noexcept {
  // Starts at the class itself, so a class inherits from itself.
  for (TClass c = this; c; c = c->ClassParent())
    if (c == ancestor) return true;
  return false;
}

TObject::~TObject() = default;

TClass TObject::StaticClass() noexcept {
  static const TClassInfo info("TObject", nullptr, typeid(TObject), [](void*) -> TObject* { return new TObject; },
                               nullptr);
  return &info;
}

TClass TObject::ClassType() const noexcept { return StaticClass(); }

std::string TObject::ClassName() const {
  // A declared class names itself; other classes keep their C++ names, which are the
  // platform's names.
  TClass cls = ClassType();
  if (cls->TypeId() == typeid(*this)) return cls->ClassName();
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}
