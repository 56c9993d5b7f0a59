// Components to and from streams, files and resources; names and references across roots.
#include "Internal.h"

#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/Streaming.h>
#include <rtl/CodePage.h>
#include <rtl/FileModes.h>
#include <rtl/Format.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

using namespace classes::detail;

// ---- Resource headers ---------------------------------------------------------------------

void WriteResourceHeader(TStream* stream, const std::string& resName, Int64& fixupInfo) {
  // The length 3 is passed because the literal ends in a zero byte, which would otherwise cut the
  // string short. For a resource named "Form1" the header is 3 + 5 + 1 + 2 = 11 bytes, followed by
  // the four size bytes.
  std::string header("\xFF\x0A\x00", 3);
  header += UpperCase(resName);
  header += '\0';
  header += "\x30\x10";
  stream->WriteBuffer(header.data(), static_cast<Longint>(header.size()));
  // The size isn't known yet, so its position goes back to the caller and a zero holds the place
  // until FixupResourceHeader runs.
  fixupInfo = stream->GetPosition();
  Longint size = 0;
  stream->WriteBuffer(&size, 4);
}

// Call this with the stream right after the last data byte, because the current position is taken
// as the end of the resource. With the size field at 11 and the end at 115, the size is 115 - 11 -
// 4 = 100. The position is put back to the end, so whatever is written next follows the data.
void FixupResourceHeader(TStream* stream, Int64 fixupInfo) {
  Int64 end = stream->GetPosition();
  auto size = static_cast<Longint>(end - fixupInfo - 4);
  stream->SetPosition(fixupInfo);
  stream->WriteBuffer(&size, 4);
  stream->SetPosition(end);
}

// Leaves the stream at the first data byte. The name is read past without comparing it, and the
// stored size is read past without using it.
void ReadResHeader(TStream* stream) {
  unsigned char head[3];
  if (stream->Read(head, 3) != 3 || head[0] != 0xFF || head[1] != 0x0A || head[2] != 0)
    throw EInvalidImage("Invalid stream format");
  // The terminating zero must be among the first 256 bytes here, so a name has at most 255
  // characters. The bound also stops a stream without a terminator from being read to its end.
  for (int i = 0;; ++i) {
    char c;
    if (i > 255 || stream->Read(&c, 1) != 1) throw EInvalidImage("Invalid stream format");
    if (c == 0) break;
  }
  // Two bytes of flags and four of size, matching what WriteResourceHeader puts after the name.
  unsigned char rest[6];
  if (stream->Read(rest, 6) != 6) throw EInvalidImage("Invalid stream format");
}

// ---- Components and streams ---------------------------------------------------------------

void WriteComponent(TStream* stream, TComponent* instance) { WriteDescendent(stream, instance, nullptr); }

void WriteDescendent(TStream* stream, TComponent* instance, TComponent* ancestor) {
  TWriter writer(stream, 4096);
  writer.WriteDescendent(instance, ancestor);
  writer.FlushBuffer();  // here, so a failing stream raises
}

// The owner has to be set before ReadRootComponent, which does all the reading.
TComponent* ReadComponent(TStream* stream, TComponent* instance, TComponent* owner) {
  TReader reader(stream, 4096);
  reader.SetOwner(owner);
  return reader.ReadRootComponent(instance);
}

void WriteComponentRes(TStream* stream, const std::string& resName, TComponent* instance) {
  Int64 fixup;
  WriteResourceHeader(stream, resName, fixup);
  WriteComponent(stream, instance);
  FixupResourceHeader(stream, fixup);
}

TComponent* ReadComponentRes(TStream* stream, TComponent* instance) {
  ReadResHeader(stream);
  return ReadComponent(stream, instance);
}

// The resource is named after the instance's class. Commit comes last, once the size in the header
// has been patched; an exception while writing leaves the function before it.
void WriteComponentResFile(const std::string& fileName, TComponent* instance) {
  TSaveStream stream(fileName);
  WriteComponentRes(&stream, instance->ClassName(), instance);
  stream.Commit();
}

TComponent* ReadComponentResFile(const std::string& fileName, TComponent* instance) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  return ReadComponentRes(&stream, instance);
}

namespace {
// True only if the whole string has the byte pattern of UTF-8 and at least one multi-byte
// sequence. Pure ASCII gives false, since it needs no conversion. One byte that doesn't fit makes
// the answer false: 0xE9 followed by a space announces two continuation bytes, but 0x20 isn't one,
// so the text is left as ANSI.
bool IsUtf8WithNonAscii(const std::string& s) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the number of continuation bytes: 0xC3 >> 5 is 6, so one
    // follows. A stray continuation byte such as 0xA9 matches no case and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Lead bytes 0xC0 and 0xC1 could only encode ASCII in an overlong form, so they are refused.
    // The last test catches a sequence cut off by the end of the string, before the loop below
    // indexes its bytes.
    if (extra < 0 || (extra > 0 && c < 0xC2) || i + static_cast<std::size_t>(extra) >= s.size() + (extra ? 0 : 1)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    nonAscii = nonAscii || extra > 0;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return nonAscii;
}

void TextFormToAnsiInPlace(std::string& s) {
  // The byte order mark goes first: it is itself a three-byte sequence and would make a plain
  // ASCII text count as non-ASCII.
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  if (IsUtf8WithNonAscii(s)) s = Utf8ToAnsi(s);
}
}  // namespace

std::string TextFormToAnsi(const std::string& text) {
  std::string s = text;
  TextFormToAnsiInPlace(s);
  return s;
}

// Tells the three formats apart by their first bytes: "TPF0" is a binary form, 0xFF starts a
// resource header, and anything else is taken as text. The stream must be able to seek back, as
// the bytes looked at are read again. An empty stream goes the text way and fails in the parser.
TComponent* ReadComponentAny(TStream* stream, TComponent* instance, TComponent* owner) {
  Int64 start = stream->GetPosition();
  char head[4] = {};
  Longint n = stream->Read(head, 4);
  stream->SetPosition(start);
  if (n == 4 && std::memcmp(head, "TPF0", 4) == 0) return ReadComponent(stream, instance, owner);
  if (n >= 1 && static_cast<unsigned char>(head[0]) == 0xFF) {
    ReadResHeader(stream);
    return ReadComponent(stream, instance, owner);
  }
  // Converted where it lies, each step in one pass: a form of a long text costs its length.
  std::string text = classes::detail::ReadRest(stream);
  TextFormToAnsiInPlace(text);
  TMemoryStream binary;
  classes::detail::ConvertTextToBinary(text, &binary);
  // Swapping with an empty string releases the text's memory before the components are created;
  // clear() could keep it allocated.
  std::string().swap(text);
  binary.SetPosition(0);
  return ReadComponent(&binary, instance, owner);
}

namespace {
// Reads a resource's bytes in place.
class TResourceStream final : public TCustomMemoryStream {
public:
  // The const_cast only satisfies SetPointer; Write is overridden to throw, so the resource's
  // bytes aren't changed through it.
  TResourceStream(const void* data, Int64 size) { SetPointer(const_cast<void*>(data), size); }
  Longint Write(const void*, Longint) override { throw EStreamError("Can't write to a read-only resource stream"); }
};

// False means that there is no module or no such resource. A resource that exists but can't be
// read raises instead, so callers can tell the two apart.
bool ReadFormResource(HMODULE module, const std::string& resName, TComponent* instance) {
  if (!module) return false;
  HRSRC res = FindResource(module, TResName(resName), TResName(RT_RCDATA));
  if (!res) return false;
  const void* data = LockResource(LoadResource(module, res));
  TResourceStream stream(data, SizeofResource(module, res));
  ReadComponentAny(&stream, instance);
  return true;
}
}  // namespace

// The module that holds the class is searched before the main program, so a class in a library
// finds its own form first. The comparison avoids searching the same module twice.
bool InitComponentRes(const std::string& resName, TComponent* instance) {
  HMODULE classModule = rtl::detail::ModuleFromAddress(instance->ClassType());
  if (ReadFormResource(classModule, resName, instance)) return true;
  HMODULE main = GetMainInstance();
  return main != classModule && ReadFormResource(main, resName, instance);
}

namespace {
// A stack with one list for each BeginGlobalLoading in progress on this thread, so a load started
// inside another keeps its components apart.
thread_local std::vector<std::vector<TComponent*>> globalLoading;
}

namespace classes::detail {
// The pointer is to an element of the stack, so don't keep it across BeginGlobalLoading or
// EndGlobalLoading, which may move or destroy that element.
std::vector<TComponent*>* GlobalLoadedList() { return globalLoading.empty() ? nullptr : &globalLoading.back(); }
}  // namespace classes::detail

void BeginGlobalLoading() { globalLoading.emplace_back(); }

void NotifyGlobalLoading() {
  if (globalLoading.empty()) return;
  // The list is moved out before the loop because a Loaded method may start another load, which
  // can reallocate the stack while the loop is running.
  std::vector<TComponent*> loaded = std::move(globalLoading.back());
  globalLoading.back().clear();
  for (TComponent* c : loaded) c->Loaded();
}

void EndGlobalLoading() {
  if (!globalLoading.empty()) globalLoading.pop_back();
}

TComponent* ReadComponentRes(const std::string& resName, TComponent* instance) {
  if (!InitComponentRes(resName, instance)) throw EResNotFound(Format("Resource %s not found", {resName}));
  return instance;
}

// Reads one form resource per class, from the oldest ancestor below rootAncestor down to the
// instance's own class, so that descendants override inherited values. If TB derives from TA and
// TA from rootAncestor, names is {TB, TA} and the reverse loop reads TA, then TB. Returns whether
// at least one resource was found.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  std::vector<std::string> names;
  for (TClass c = instance->ClassType(); c && c != rootAncestor && c != TComponent::StaticClass(); c = c->ClassParent())
    names.push_back(c->ClassName());
  std::string own = instance->ClassName();
  // The name the instance reports can differ from that of its class; it is then put in front and
  // so read last.
  if (names.empty() || own != names.front()) names.insert(names.begin(), own);
  bool found = false;
  BeginGlobalLoading();
  try {
    // The call stands before "|| found" on purpose: the other way round, the first resource found
    // would keep the later ones from being read.
    for (auto it = names.rbegin(); it != names.rend(); ++it) found = InitComponentRes(*it, instance) || found;
    // Loaded is held back until the resources of all levels are read, so it sees the final
    // property values.
    NotifyGlobalLoading();
  } catch (...) {
    // Drops this load's list without calling Loaded, so the stack is balanced again for an
    // enclosing load.
    EndGlobalLoading();
    throw;
  }
  EndGlobalLoading();
  return found;
}

// ---- Names across roots -------------------------------------------------------------------

namespace {
// A reference that waits for another root. Name is the full path, such as "Data1.Query1", and Root
// is the root the entry was recorded for.
struct GlobalFixup {
  TObject* Instance;
  PPropInfo Prop;
  TComponent* Root;
  std::string Name;
};

struct Globals {
  // Recursive because GlobalFixupReferences holds the lock while it calls FindGlobalComponent,
  // which takes it again.
  std::recursive_mutex mutex;
  std::vector<TFindGlobalComponent> finders;
  std::vector<GlobalFixup> fixups;
};
Globals& TheGlobals() {
  static Globals* globals = new Globals;  // also used while static objects are destroyed
  return *globals;
}
}  // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  // A procedure is kept once however often it is registered, so a single unregister removes it.
  if (std::find(g.finders.begin(), g.finders.end(), proc) == g.finders.end()) g.finders.push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  g.finders.erase(std::remove(g.finders.begin(), g.finders.end(), proc), g.finders.end());
}

TComponent* FindGlobalComponent(const std::string& name) {
  Globals& g = TheGlobals();
  std::vector<TFindGlobalComponent> finders;
  {
    std::lock_guard lock(g.mutex);
    // The procedures are called on a copy, so one that registers or unregisters a finder doesn't
    // disturb the loop. They are asked in order of registration, and the first non-null answer
    // wins.
    finders = g.finders;
  }
  for (TFindGlobalComponent f : finders)
    if (TComponent* c = f(name)) return c;
  return nullptr;
}

// Walks a dotted path one part at a time, where "Owner" steps up instead of down: "A.Owner.B" goes
// to A, to A's owner, then to B. A part that isn't found ends the walk with null, as does a null
// root.
TComponent* FindNestedComponent(TComponent* root, const std::string& namePath) {
  TComponent* current = root;
  std::size_t start = 0;
  while (current) {
    std::size_t dot = namePath.find('.', start);
    std::string part = namePath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    current = SameText(part, "Owner") ? current->GetOwnerComponent() : current->FindComponent(part);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return current;
}

namespace classes::detail {

bool HaveGlobalFixups() {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  return !g.fixups.empty();
}

void AddGlobalFixup(TObject* instance, const TPropInfo* prop, TComponent* root, const std::string& name) {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  g.fixups.push_back({instance, prop, root, name});
}

// An EPropertyError becomes an EReadError that names the reference and the property, so a failed
// load says which value was at fault. Other exceptions pass unchanged.
void SetReference(TObject* instance, const TPropInfo* prop, TComponent* reference, const std::string& name) {
  try {
    SetObjectProp(instance, prop, reference);
  } catch (const EPropertyError& e) {
    throw EReadError(Format("Invalid reference %s for %s: %s", {name, prop->Name, e.GetMessage()}));
  }
}

}  // namespace classes::detail

// Tries each waiting reference and keeps those that can't be resolved yet, so it can be called
// again whenever another root has been loaded.
void GlobalFixupReferences() {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  for (std::size_t i = 0; i < g.fixups.size();) {
    GlobalFixup f = g.fixups[i];
    std::size_t dot = f.Name.find('.');
    TComponent* other = FindGlobalComponent(f.Name.substr(0, dot));
    // "Data1.Query1" is split at the first dot: the root Data1 is looked up globally and Query1
    // inside it. A name without a dot gives no reference, and its entry stays in the list.
    TComponent* reference = other && dot != std::string::npos ? FindNestedComponent(other, f.Name.substr(dot + 1)) : nullptr;
    if (!reference) {
      ++i;
      continue;
    }
    // Removed before the property is set, so a setter that leads back here doesn't meet the same
    // entry. The index stays, since the next entry has moved into its place.
    g.fixups.erase(g.fixups.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      SetObjectProp(f.Instance, f.Prop, reference);
    } catch (const Exception&) {
      // A reference of the wrong class stays empty.
    }
  }
}

// Both arguments are filters, and a null root or an empty name matches everything; with neither
// given the list is emptied. A name is compared with the part before the first dot only.
void RemoveFixupReferences(TComponent* root, const std::string& rootName) {
  Globals& g = TheGlobals();
  std::lock_guard lock(g.mutex);
  std::erase_if(g.fixups, [&](const GlobalFixup& f) {
    // Without a name, entries that would set a property of root itself also go, even if recorded
    // under another root, since they hold a pointer to it.
    if (f.Instance == root && rootName.empty()) return true;
    if (root && f.Root != root) return false;
    return rootName.empty() || SameText(f.Name.substr(0, f.Name.find('.')), rootName);
  });
}
