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
class TStream;
namespace classes::detail {
// What is left of a stream, read to its end.
std::string ReadRest(TStream* input);
// Form text (already in the single-byte character set) turned into the binary form, written
// to output as it is made: on an error part of it may be written.
void ConvertTextToBinary(const std::string& text, TStream* output);

// The components collected between BeginGlobalLoading and EndGlobalLoading; null outside.
std::vector<TComponent*>* GlobalLoadedList();
}  // namespace classes::detail
