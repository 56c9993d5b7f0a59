// Helpers shared by the sources of the class layer.
#pragma once
#include <string>

class TComponent;

namespace classes::detail {
// While set, new components start in csLoading (the reader creates them so that their
// constructors already know they are being loaded).
void SetConstructingForReader(bool value);
bool ConstructingForReader();
// True when references to other roots wait to be resolved.
bool HaveGlobalFixups();
}  // namespace classes::detail

struct TPropInfo;
class TObject;
namespace classes::detail {
// A reference to a component of another root ("Form2.Table1") that is not there yet.
void AddGlobalFixup(TObject* instance, const TPropInfo* prop, TComponent* root, const std::string& name);
// Sets a component-reference property, checking the component's class (EReadError).
void SetReference(TObject* instance, const TPropInfo* prop, TComponent* reference, const std::string& name);
}  // namespace classes::detail

#include <vector>
namespace classes::detail {
// The components collected between BeginGlobalLoading and EndGlobalLoading; null outside.
std::vector<TComponent*>* GlobalLoadedList();
}  // namespace classes::detail
