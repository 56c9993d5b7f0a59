// TReader: binary form streams into components.
#include "FormValues.h"
#include "Internal.h"

#include <classes/Collection.h>
#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/Idents.h>
#include <classes/Streaming.h>
#include <rtl/CodePage.h>
#include <rtl/Currency.h>
#include <rtl/FileModes.h>
#include <rtl/Format.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstring>

using namespace classes::detail;

namespace {
// A property error already wrapped with its place ("Error reading X.Y: ..."); outer
// properties pass it on unchanged.
class EPropertyReadError : public EReadError {
public:
  using EReadError::EReadError;
};

// Limits the loading flag to the constructor call it surrounds, and clears it when that
// constructor throws.
struct ConstructingGuard {
  ConstructingGuard() { SetConstructingForReader(true); }
  ~ConstructingGuard() { SetConstructingForReader(false); }
};

// Gives error messages a name to show: the component's own name, or the class name for unnamed
// components and other objects.
std::string InstanceName(TObject* instance) {
  if (auto* c = dynamic_cast<TComponent*>(instance))
    if (!c->GetName().empty()) return c->GetName();
  return instance->ClassName();
}
}  // namespace

// The buffer has at least 16 bytes, so a zero or negative size still leaves room to read into.
TFiler::TFiler(TStream* stream, Integer bufSize)
    : stream_(stream), buffer_(static_cast<std::size_t>(std::max<Integer>(bufSize, 16))) {}

TFiler::~TFiler() = default;

// A component reference met while reading: property Prop of Instance is to point to the component
// called Name, searched from Root. It is kept until the components it may name have been read.
struct TReader::Fixup {
  TObject* Instance;
  PPropInfo Prop;
  std::string Name;
  TComponent* Root;
};

TReader::TReader(TStream* stream, Integer bufSize) : TFiler(stream, bufSize) {}

TReader::~TReader() {
  try {
    // Hands unread bytes back to the stream, so that its user can go on right behind the form.
    // Errors are swallowed because a destructor must not throw.
    FlushBuffer();
  } catch (...) {
  }
}

// Moves the stream back over bytes that were buffered but not consumed. With 100 bytes buffered
// and 30 used, it seeks by -70. Anything that uses stream_ directly must do this first.
void TReader::FlushBuffer() {
  if (bufPos_ < bufEnd_) stream_->Seek(-static_cast<Int64>(bufEnd_ - bufPos_), soFromCurrent);
  bufPos_ = bufEnd_ = 0;
}

// The stream itself is ahead by the unread part of the buffer, so that part is subtracted.
Int64 TReader::GetPosition() { return stream_->GetPosition() - (bufEnd_ - bufPos_); }

void TReader::SetPosition(Int64 position) {
  FlushBuffer();
  stream_->SetPosition(position);
}

Int64 TReader::Remaining() {
  // A negative size_ means not asked yet. The size is fetched once and kept, so the stream must
  // not grow or shrink while it is read.
  if (size_ < 0) size_ = stream_->GetSize();
  return size_ - GetPosition();
}

void TReader::Read(void* buffer, Longint count) {
  auto* out = static_cast<char*>(buffer);
  // Copies piece by piece and refills when the buffer runs dry, so count may exceed the buffer
  // size. If the stream ends early it throws, with part of the output already filled.
  while (count > 0) {
    if (bufPos_ == bufEnd_) {
      bufPos_ = 0;
      bufEnd_ = stream_->Read(buffer_.data(), static_cast<Longint>(buffer_.size()));
      if (bufEnd_ <= 0) {
        bufEnd_ = 0;
        throw EReadError("Stream read error");
      }
    }
    Longint n = std::min(count, bufEnd_ - bufPos_);
    std::memcpy(out, buffer_.data() + bufPos_, static_cast<std::size_t>(n));
    bufPos_ += n;
    out += n;
    count -= n;
  }
}

Byte TReader::ReadByte() {
  Byte b;
  Read(&b, 1);
  return b;
}

void TReader::Skip(Int64 count) {
  // Tested up front, so an oversized count fails before anything is consumed.
  if (count > Remaining()) throw EReadError("Stream read error");
  char chunk[256];
  while (count > 0) {
    Longint n = static_cast<Longint>(std::min<Int64>(count, sizeof chunk));
    Read(chunk, n);
    count -= n;
  }
}

Longint TReader::ReadLength() {
  Longint n;
  Read(&n, 4);
  // Callers allocate by this length, so a negative one, or one larger than what the stream still
  // holds, is refused before memory is requested.
  if (n < 0 || n > Remaining()) throw EReadError("Stream read error");
  return n;
}

// Only tests the limit. Callers raise depth_ afterwards and must lower it again on each way out,
// exceptions included; this keeps recursion on nested input bounded.
void TReader::EnterNesting() {
  if (depth_ >= MaxFormNesting) throw EReadError("Form stream nested too deeply");
}

// ---- Values -------------------------------------------------------------------------------

TValueType TReader::NextValue() {
  Byte b = ReadByte();
  // Steps back so that the tag is still there for the next read. ReadByte has just taken a byte
  // from the current buffer, so bufPos_ is at least 1 even after a refill.
  --bufPos_;
  return static_cast<TValueType>(b);
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadByte()); }

bool TReader::EndOfList() { return NextValue() == vaNull; }

// Does not return, which is why functions with a result can end in a call to it.
void TReader::PropValueError() { throw EReadError("Invalid property value"); }

void TReader::PropertyError(const std::string& name) {
  throw EReadError(Format("Property %s does not exist", {name}));
}

// Consumes the tag even when it is the wrong one.
void TReader::CheckValue(TValueType value) {
  if (ReadValue() != value) PropValueError();
}

void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

char TReader::ReadChar() {
  TValueType t = ReadValue();
  if (t == vaString) {
    // A string value stands for a character only when its length byte is 1.
    if (ReadByte() != 1) PropValueError();
    return static_cast<char>(ReadByte());
  }
  if (t == vaWString) {
    if (ReadLength() != 2) PropValueError();
    char16_t c;
    Read(&c, 2);
    return Utf16ToAnsi(std::u16string(1, c))[0];
  }
  PropValueError();
}

// Accepts the three narrow widths and sign-extends them, so a vaInt8 byte of 0xFF gives -1. A
// vaInt64 value is refused; use ReadInt64 where one may occur.
Integer TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8: {
      std::int8_t v;
      Read(&v, 1);
      return v;
    }
    case vaInt16: {
      std::int16_t v;
      Read(&v, 2);
      return v;
    }
    case vaInt32: {
      std::int32_t v;
      Read(&v, 4);
      return v;
    }
    default: PropValueError();
  }
}

Int64 TReader::ReadInt64() {
  // Peeks instead of reading, because ReadInteger must find the tag itself in the other case.
  if (NextValue() == vaInt64) {
    ReadValue();
    Int64 v;
    Read(&v, 8);
    return v;
  }
  return ReadInteger();
}

// Takes whichever numeric form the stream holds, integers included, and widens it to Extended. The
// tag is only peeked at, so that the integer cases can pass it on to ReadInt64.
Extended TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      unsigned char b[10];
      Read(b, 10);
      return BytesToExtended(b);
    }
    case vaSingle: {
      ReadValue();
      float f;
      Read(&f, 4);
      return f;
    }
    case vaDouble:
    case vaDate: {
      ReadValue();
      double d;
      Read(&d, 8);
      return d;
    }
    case vaCurrency: {
      ReadValue();
      Int64 c;
      Read(&c, 8);
      return Currency::FromScaled(c).ToExtended();
    }
    case vaInt8: case vaInt16: case vaInt32: case vaInt64:
      return static_cast<Extended>(ReadInt64());
    default:
      ReadValue();
      PropValueError();
  }
}

float TReader::ReadSingle() { return static_cast<float>(ReadFloat()); }

Currency TReader::ReadCurrency() {
  // A stored currency is taken over as its scaled integer, without a detour through floating
  // point; other numeric forms are converted from ReadFloat.
  if (NextValue() == vaCurrency) {
    ReadValue();
    Int64 c;
    Read(&c, 8);
    return Currency::FromScaled(c);
  }
  return Currency(ReadFloat());
}

TDateTime TReader::ReadDate() { return static_cast<TDateTime>(ReadFloat()); }

// One length byte and then the characters, so at most 255 of them. There is no type tag here:
// property and class names are stored this way directly.
std::string TReader::ReadStr() {
  Byte n = ReadByte();
  std::string s(n, '\0');
  Read(s.data(), n);
  return s;
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    // These values are stored as a bare tag with no text, so the name is supplied here.
    // ReadPropValue relies on it to look up a Boolean as an enumeration name.
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: PropValueError();
  }
}

std::string TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: return ReadStr();
    case vaLString: {
      Longint n = ReadLength();
      std::string s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return s;
    }
    case vaUTF8String: {
      Longint n = ReadLength();
      std::string s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return Utf8ToAnsi(s);
    }
    case vaWString: {
      Longint n = ReadLength();  // characters
      // ReadLength has compared the count with the remaining bytes, but each character takes two,
      // so 10 characters need 20 bytes left.
      if (n > Remaining() / 2) throw EReadError("Stream read error");
      std::u16string w(static_cast<std::size_t>(n), u'\0');
      Read(w.data(), n * 2);
      return Utf16ToAnsi(w);
    }
    default: PropValueError();
  }
}

// Steps over one value of whatever type without interpreting it, recursing into lists and
// collections. It must consume exactly what the matching read would, since ReadProperty uses it to
// find the next property after a handled error.
void TReader::SkipValue() {
  struct Nesting {
    int& d;
    explicit Nesting(int& depth) : d(depth) { ++d; }
    ~Nesting() { --d; }
  };
  // Comes before the guard: if the limit is hit, depth_ has not been raised and must not be
  // lowered.
  EnterNesting();
  Nesting nest(depth_);
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: Skip(1); break;
    case vaInt16: Skip(2); break;
    case vaInt32: case vaSingle: Skip(4); break;
    case vaExtended: Skip(10); break;
    case vaString: case vaIdent: Skip(ReadByte()); break;
    case vaBinary: case vaLString: case vaUTF8String: Skip(ReadLength()); break;
    case vaWString: {
      Longint n = ReadLength();
      Skip(Int64(n) * 2);
      break;
    }
    case vaSet:
      // Set elements are bare names, closed by an empty one.
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        TValueType t = NextValue();
        // An item may start with an integer for its order; the list of its property names and
        // values follows.
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    case vaCurrency: case vaDate: case vaInt64: case vaDouble: Skip(8); break;
    default: PropValueError();
  }
}

// ---- Defined properties -------------------------------------------------------------------

void TReader::DefineProperty(const std::string& name, TReaderProc readData, TWriterProc, bool) {
  // Called back from DefineProperties for each property a class defines itself; only the one whose
  // name is waiting in propName_ reads anything. Clearing propName_ tells ReadProperty that the
  // value was consumed.
  if (readData && !propName_.empty() && SameText(name, propName_)) {
    readData(this);
    propName_.clear();
  }
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) {
  if (readData && !propName_.empty() && SameText(name, propName_)) {
    if (ReadValue() != vaBinary) PropValueError();
    Longint n = ReadLength();
    // The data is copied into its own stream, so readData sees just this value, and the reader
    // stands behind it however much of the copy is used.
    TMemoryStream data;
    data.SetSize(n);
    Read(data.GetMemory(), n);
    data.SetPosition(0);
    readData(&data);
    propName_.clear();
  }
}

// ---- Components ---------------------------------------------------------------------------

void TReader::ReadSignature() {
  char sig[4];
  try {
    Read(sig, 4);
  } catch (const EReadError&) {
    // A stream too short for a signature is reported like one with a wrong signature, not as a
    // read error.
    throw EInvalidImage("Invalid stream format");
  }
  if (std::memcmp(sig, "TPF0", 4) != 0) throw EInvalidImage("Invalid stream format");
}

void TReader::ReadPrefix(TFilerFlags& flags, Integer& childPos) {
  flags = {};
  childPos = 0;
  // The prefix is optional. Without it this byte is the length of the class name, so it is only
  // peeked at: 9 is the length of a nine-letter name, while 0xF4 is a prefix with flag bits 4.
  if ((NextValue() & 0xF0) == 0xF0) {
    Byte prefix = ReadByte();
    flags = TFilerFlags::FromBits(prefix & 0x07);
    if (flags.Contains(ffChildPos)) childPos = ReadInteger();
  }
}

TClass TReader::FindComponentClass(const std::string& className) {
  TClass cls = GetClass(className);
  // The event is asked only when the registry has no such class. Its answer goes through the same
  // component check as a registered class.
  if (!cls && OnFindComponentClass) OnFindComponentClass(this, className, cls);
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound(Format("Class %s not found", {className}));
  return cls;
}

void TReader::SetName(TComponent* component, std::string& name) {
  if (OnSetName) OnSetName(this, component, name);
  component->SetName(name);
}

// Looks the name up among the root class's published methods, then lets OnFindMethod see the
// result and the error flag, so a handler can supply a method or replace the one found.
TMethod TReader::FindMethod(TComponent* root, const std::string& methodName) {
  TMethod result;
  const TPublishedMethod* m = root ? MethodAddress(root->ClassType(), methodName) : nullptr;
  bool error = m == nullptr;
  if (m) result = m->Code;
  if (OnFindMethod) OnFindMethod(this, methodName, result, error);
  if (error || !result.Code) throw EReadError(Format("Invalid property value: method %s not found", {methodName}));
  // A method found by class lookup has no instance yet and is bound to the root; an instance set
  // by the handler is kept.
  if (!result.Data) result.Data = root;
  return result;
}

// False, meaning the caller should throw, unless an OnError handler sets handled.
bool TReader::Error(const std::string& message) {
  bool handled = false;
  if (OnError) OnError(this, message, handled);
  return handled;
}

// Reads a whole form, either into the given root or into a new one whose class comes from the
// stream. On failure the components created here are freed and the exception goes on; a root
// passed in stays alive and belongs to the caller.
TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  std::vector<TComponent*> localLoaded, created;
  std::vector<TComponent*>* global = GlobalLoadedList();
  // Inside a global loading section the components join the shared list, and the Loaded calls are
  // left to the code that ends the section.
  std::vector<TComponent*>& loaded = global ? *global : localLoaded;
  TComponent* result = root;
  try {
    TFilerFlags flags;
    Integer childPos;
    ReadPrefix(flags, childPos);
    if (!root) {
      TClass cls = FindComponentClass(ReadStr());
      std::string name = ReadStr();
      {
        ConstructingGuard guard;
        result = CreateComponent(cls, owner_);
      }
      // Noted as soon as it exists, so that the handler below can free it.
      created.push_back(result);
      std::string unique = name;
      result->SetName(unique);
    } else {
      ReadStr();  // the class name
      std::string name = ReadStr();
      if (!root->GetComponentState().Contains(csDesigning)) {
        std::string unique = name;
        // Tries suffixes until the name is free or belongs to this root already: if "Form1" is
        // taken it tries "Form1_1", then "Form1_2". An empty name ends the loop at once.
        for (int i = 1; !unique.empty(); ++i) {
          TComponent* other = FindGlobalComponent(unique);
          if (!other || other == root) break;
          unique = name + "_" + IntToStr(i);
        }
        root->SetName(unique);
      }
    }
    root_ = result;
    lookupRoot_ = result;
    owner_ = result;
    loaded_ = &loaded;
    created_ = &created;
    // The shared list may already hold this root; a second entry would lead to a second Loaded
    // call.
    if (std::find(loaded.begin(), loaded.end(), result) == loaded.end()) loaded.push_back(result);
    result->IncludeState(csLoading);
    result->IncludeState(csReading);
    result->ReadState(this);
    result->ExcludeState(csReading);
    loaded_ = nullptr;
    created_ = nullptr;
    // Loaded waits until the whole tree has been read, so a component can count on the others
    // being there.
    if (!global)
      for (TComponent* c : loaded) c->Loaded();
    GlobalFixupReferences();
  } catch (...) {
    loaded_ = nullptr;
    created_ = nullptr;
    // Pending references that involve this root go first, before the objects they point at are
    // freed. result is still null when construction itself failed.
    if (result) RemoveFixupReferences(result, {});
    // Newest first, so children go before the component they were created under. They also leave
    // the loaded list, which may be the shared one and outlive this call.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      loaded.erase(std::remove(loaded.begin(), loaded.end(), *it), loaded.end());
      delete *it;
    }
    // The caller keeps this object, so it must not be left marked as loading.
    if (root) {
      root->ExcludeState(csReading);
      root->ExcludeState(csLoading);
    }
    throw;
  }
  return result;
}

// Frees a component whose reading failed, and everything created while it was read (its
// subtree: siblings come only after it is done), newest first.
void TReader::Discard(TComponent* component) {
  std::vector<TComponent*> doomed{component};
  // created_ is in creation order, so everything from this component to the end belongs to its
  // subtree. If it is not in the list, it is freed alone.
  if (created_) {
    auto at = std::find(created_->begin(), created_->end(), component);
    if (at != created_->end()) {
      doomed.assign(at, created_->end());
      created_->erase(at, created_->end());
    }
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    // Otherwise Loaded would later be called on a freed component.
    if (loaded_) loaded_->erase(std::remove(loaded_->begin(), loaded_->end(), *it), loaded_->end());
    delete *it;
  }
}

// Reads one component with its properties and children. Unless one is passed in, it is either
// found in the ancestor or newly created. parent_, lookupRoot_ and depth_ are changed for the
// nested reading and put back on both the normal and the exception paths.
TComponent* TReader::ReadComponent(TComponent* component) {
  EnterNesting();
  TFilerFlags flags;
  Integer childPos;
  ReadPrefix(flags, childPos);
  std::string compClass = ReadStr();
  std::string compName = ReadStr();
  TComponent* savedParent = parent_;
  TComponent* savedLookupRoot = lookupRoot_;
  TComponent* result = component;
  bool created = false;
  ++depth_;
  try {
    if (!result) {
      // An inherited component was already made by its ancestor form, so it is looked up by name
      // and must be of the stored class; nothing is created for it.
      if (flags.Contains(ffInherited)) {
        TClass cls = FindComponentClass(compClass);
        result = lookupRoot_ ? FindNestedComponent(lookupRoot_, compName) : nullptr;
        if (!result || !result->InheritsFrom(cls))
          throw EReadError(Format("Ancestor for '%s' not found", {compName}));
        // Its real parent may differ from the one being read, and SetChildOrder below has to act
        // on the real one.
        parent_ = result->GetParentComponent();
        if (!parent_) parent_ = root_;
      } else {
        TClass cls = FindComponentClass(compClass);
        // The handler may supply the instance itself; if it leaves result null, the class's own
        // factory is used.
        if (OnCreateComponent) OnCreateComponent(this, cls, result);
        if (!result) {
          ConstructingGuard guard;
          result = CreateComponent(cls, owner_);
        }
        created = true;
        if (created_) created_->push_back(result);
      }
    }
    // Needed although the guard covers construction: inherited components and those made by
    // OnCreateComponent do not pass through it.
    result->IncludeState(csLoading);
    // An inherited component already has its parent and name from the ancestor.
    if (!flags.Contains(ffInherited)) {
      result->SetParentComponent(parent_);
      SetName(result, compName);
    }
    if (flags.Contains(ffInline)) result->SetInline(true);
    // Inside an inline component names are looked up within it, so equal names in two such
    // components do not clash. Fixups recorded meanwhile keep this root.
    if (result->GetComponentState().Contains(csInline)) lookupRoot_ = result;
    result->IncludeState(csReading);
    result->ReadState(this);
    result->ExcludeState(csReading);
    if (flags.Contains(ffChildPos) && parent_) parent_->SetChildOrder(result, childPos);
    // Added after its own children have been added, so their Loaded runs before this one's. The
    // search avoids a second entry for a component read twice, as with inherited ones.
    if (loaded_ && std::find(loaded_->begin(), loaded_->end(), result) == loaded_->end()) loaded_->push_back(result);
  } catch (const Exception& e) {
    --depth_;
    parent_ = savedParent;
    lookupRoot_ = savedLookupRoot;
    if (created) Discard(result);
    // Filer errors and aborts pass unchanged; other exceptions become EReadError with the
    // component's name, or its class name if it has none.
    if (dynamic_cast<const EFilerError*>(&e) || dynamic_cast<const EAbort*>(&e)) throw;
    throw EReadError(Format("Error reading %s: %s", {compName.empty() ? compClass : compName, e.GetMessage()}));
  } catch (...) {
    --depth_;
    parent_ = savedParent;
    lookupRoot_ = savedLookupRoot;
    if (created) Discard(result);
    throw;
  }
  --depth_;
  parent_ = savedParent;
  lookupRoot_ = savedLookupRoot;
  return result;
}

// Reads a sequence of components, each with its own signature, up to the closing null. Loaded is
// called once all of them are read and linked, and proc comes after that, for the top-level
// components only.
void TReader::ReadComponents(TComponent* owner, TComponent* parent, TFunctionRef<void(TComponent*)> proc) {
  root_ = owner;
  lookupRoot_ = owner;
  owner_ = owner;
  parent_ = parent;
  std::vector<TComponent*> loaded, created;
  std::vector<Fixup> fixups;
  loaded_ = &loaded;
  created_ = &created;
  // With a list already set, ReadData only collects references, so components of the sequence may
  // refer to ones that come later.
  fixups_ = &fixups;
  std::vector<TComponent*> read;
  try {
    while (!EndOfList()) {
      ReadSignature();
      read.push_back(ReadComponent(nullptr));
    }
    ReadListEnd();
    DoFixupReferences();
  } catch (...) {
    loaded_ = nullptr;
    created_ = nullptr;
    fixups_ = nullptr;
    for (auto it = created.rbegin(); it != created.rend(); ++it) delete *it;
    throw;
  }
  loaded_ = nullptr;
  created_ = nullptr;
  fixups_ = nullptr;
  for (TComponent* c : loaded) c->Loaded();
  if (proc)
    for (TComponent* c : read) proc(c);
}

void TReader::ReadData(TComponent* instance) {
  // The outermost call owns the fixup list and resolves it at the end; nested calls just add to
  // it, since their references may name components not read yet.
  if (fixups_) {
    ReadDataInner(instance);
    return;
  }
  std::vector<Fixup> fixups;
  fixups_ = &fixups;
  try {
    ReadDataInner(instance);
    DoFixupReferences();
  } catch (...) {
    fixups_ = nullptr;
    // fixups_ points to a local, so it has to be reset before leaving on this path too.
    throw;
  }
  fixups_ = nullptr;
}

// The data consists of two lists, properties and then child components, each closed by a null tag.
void TReader::ReadDataInner(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* savedParent = parent_;
  TComponent* savedOwner = owner_;
  // The instance decides who parents and who owns its children; without an owner of its own
  // choosing they go to the root.
  parent_ = instance->GetChildParent();
  owner_ = instance->GetChildOwner();
  if (!owner_) owner_ = root_;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    parent_ = savedParent;
    owner_ = savedOwner;
    throw;
  }
  parent_ = savedParent;
  owner_ = savedOwner;
}

void TReader::DoFixupReferences() {
  // Moved out before the loop, because setting a property runs its setter, and a change to the
  // list then must not disturb the iteration.
  std::vector<Fixup> fixups = std::move(*fixups_);
  fixups_->clear();
  for (const Fixup& f : fixups) {
    TComponent* reference = f.Root ? FindNestedComponent(f.Root, f.Name) : nullptr;
    if (!reference) {
      auto dot = f.Name.find('.');
      // "Form2.Table1" read in Form1 is not found locally, so Form2 is looked up among the global
      // components and searched for Table1. If that fails, the reference is queued until the other
      // root appears. A prefix equal to the local root's own name is not queued.
      if (dot != std::string::npos && f.Root && !SameText(f.Name.substr(0, dot), f.Root->GetName())) {
        if (TComponent* other = FindGlobalComponent(f.Name.substr(0, dot)))
          reference = FindNestedComponent(other, f.Name.substr(dot + 1));
        if (!reference) {
          AddGlobalFixup(f.Instance, f.Prop, f.Root, f.Name);
          continue;
        }
      }
    }
    // A name that names nothing leaves the reference empty, as the class library does.
    if (reference) SetReference(f.Instance, f.Prop, reference, f.Name);
  }
}

// ---- Properties ---------------------------------------------------------------------------

void TReader::ReadProperty(TPersistent* instance) {
  std::string path = ReadStr();
  // Remembered so that reading can resume from the start of the value, wherever a failed attempt
  // stopped.
  Int64 valueStart = GetPosition();
  try {
    TObject* target = instance;
    std::size_t start = 0;
    // Walks a dotted path. For "Font.Color" the first round fetches the Font object as the new
    // target, and the second leaves "Color" in propName_ and stops. A missing or null object on
    // the way is an error.
    for (;;) {
      std::size_t dot = path.find('.', start);
      propName_ = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (dot == std::string::npos) break;
      PPropInfo p = GetPropInfo(target, propName_);
      TObject* value = p && p->GetObj ? p->GetObj(target) : nullptr;
      if (!value) PropertyError(propName_);
      target = value;
      start = dot + 1;
    }
    // String lists have a reading path of their own, and "Strings" is the single property name
    // accepted for them.
    if (auto* strings = dynamic_cast<TStrings*>(target)) {
      if (!SameText(propName_, "Strings")) PropertyError(propName_);
      ReadStringsProperty(strings);
      propName_.clear();
    } else if (PPropInfo p = GetPropInfo(target, propName_)) {
      ReadPropValue(target, p);
      propName_.clear();
    } else {
      // Copied for the message, because propName_ is shared state that DefineProperties works on.
      // If it is still set afterwards, nobody has read the value.
      std::string name = propName_;
      if (auto* persistent = dynamic_cast<TPersistent*>(target)) persistent->DefineProperties(this);
      if (!propName_.empty()) PropertyError(name);
    }
  } catch (const EPropertyReadError&) {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // Adds the place to the message, for example "Error reading Button1.Font.Color: Invalid
    // property value".
    std::string message = Format("Error reading %s.%s: %s", {InstanceName(instance), path, e.GetMessage()});
    if (Error(message)) {
      // Handled: step over the whole value and read on.
      SetPosition(valueStart);
      SkipValue();
      propName_.clear();
      return;
    }
    throw EPropertyReadError(message);
  }
}

void TReader::ReadStringsProperty(TStrings* strings) {
  // Read before BeginUpdate, so a wrong tag leaves the list uncleared and no update open.
  ReadListBegin();
  strings->BeginUpdate();
  try {
    strings->Clear();
    while (!EndOfList()) strings->Add(ReadString());
    ReadListEnd();
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

// Builds the bit mask from element names up to an empty one. Bits count from the enumeration's
// lowest value: with MinValue 0, elements 1 and 3 give 2 | 8 = 10. An unknown name or an offset of
// 32 or more is refused.
Int64 TReader::ReadSet(PTypeInfo setType) {
  if (ReadValue() != vaSet) PropValueError();
  PTypeInfo e = setType->CompType;
  Int64 result = 0;
  for (;;) {
    std::string name = ReadStr();
    if (name.empty()) break;
    Int64 v = GetEnumValue(e, name);
    if (v < 0 || v - e->MinValue >= 32) PropValueError();
    result |= Int64(1) << (v - e->MinValue);
  }
  return result;
}

// Chooses the read by the property's declared type. The called read functions check the stored
// tag, so a value of the wrong kind raises an error before the setter is reached.
void TReader::ReadPropValue(TObject* instance, PPropInfo p) {
  PTypeInfo t = p->PropType;
  switch (t->Kind) {
    case tkInteger:
      // An integer may be stored as a name such as clRed; the converter registered for this exact
      // type translates it.
      if (NextValue() == vaIdent) {
        std::string ident = ReadIdent();
        Integer v;
        TIdentToInt convert = FindIdentToInt(t);
        if (!convert || !convert(ident, v)) PropValueError();
        SetOrdProp(instance, p, v);
      } else {
        SetOrdProp(instance, p, ReadInt64());
      }
      break;
    case tkChar:
    case tkWChar:
      // The cast through unsigned char keeps characters above 127 from becoming negative ordinals.
      SetOrdProp(instance, p, static_cast<unsigned char>(ReadChar()));
      break;
    case tkEnumeration: {
      Int64 v = GetEnumValue(t, ReadIdent());
      if (v < 0) PropValueError();
      SetOrdProp(instance, p, v);
      break;
    }
    case tkFloat:
      // Currency properties use their own read so that a stored currency value is not rounded on
      // the way in.
      SetFloatProp(instance, p, t->FloatType == ftCurr ? ReadCurrency().ToExtended() : ReadFloat());
      break;
    case tkString:
    case tkLString:
    case tkWString:
      SetStrProp(instance, p, ReadString());
      break;
    case tkSet:
      SetOrdProp(instance, p, ReadSet(t));
      break;
    case tkInt64:
      SetInt64Prop(instance, p, ReadInt64());
      break;
    case tkMethod:
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(instance, p, TMethod{});
      } else {
        // Set only during the lookup, where an OnFindMethod handler may need the expected method
        // type, and cleared on both ways out.
        methodType_ = t;
        TMethod method;
        try {
          method = FindMethod(root_, ReadIdent());
        } catch (...) {
          methodType_ = nullptr;
          throw;
        }
        methodType_ = nullptr;
        SetMethodProp(instance, p, method);
      }
      break;
    case tkClass: {
      TValueType next = NextValue();
      if (next == vaCollection) {
        ReadValue();
        auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, p));
        if (!collection) PropValueError();
        ReadCollection(collection);
      } else if (next == vaNil) {
        ReadValue();
        SetObjectProp(instance, p, nullptr);
      } else {
        std::string name = ReadIdent();
        if (!p->SetObj) PropValueError();
        if (OnReferenceName) OnReferenceName(this, name);
        // The setter is not called yet, because the component named may come later in the stream.
        // lookupRoot_ is stored with it since it will have changed by the time DoFixupReferences
        // runs.
        if (fixups_) fixups_->push_back({instance, p, name, lookupRoot_});
      }
      break;
    }
    default:
      PropValueError();
  }
}

// Replaces the collection's items with the stored ones, inside one update that is closed on errors
// too.
void TReader::ReadCollection(TCollection* collection) {
  EnterNesting();
  ++depth_;
  collection->BeginUpdate();
  try {
    // An empty stored list leaves the existing items in place.
    if (!EndOfList()) collection->Clear();
    while (!EndOfList()) {
      TValueType t = NextValue();
      // The number is read only to get past it; items are added in stream order.
      if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger();  // the item's order
      TCollectionItem* item = collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    --depth_;
    collection->EndUpdate();
    throw;
  }
  --depth_;
  collection->EndUpdate();
}
