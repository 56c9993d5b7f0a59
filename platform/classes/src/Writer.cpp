// TWriter: components into binary form streams.
#include "FormValues.h"

#include <classes/Collection.h>
#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/Idents.h>
#include <rtl/Currency.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <cstring>

using namespace classes::detail;

// Writes a component tree in the binary form format, gathering the bytes in a buffer before they
// go to the stream. WriteDescendent sets the root and the ancestor, WriteComponent finds each
// component's counterpart in the ancestor, and WriteData puts out its header, properties and
// children. WriteObjectProperty leaves out a value that equals the ancestor's or, without an
// ancestor, the default or an empty one. The fields ancestor_, propPath_ and lookupRoot_ describe
// the object being written, so code that goes into a nested object saves them and puts them back.
TWriter::TWriter(TStream* stream, Integer bufSize) : TFiler(stream, bufSize) {}

// An exception must not leave a destructor, so a failed last write goes unreported here. A caller
// that needs to know calls FlushBuffer first.
TWriter::~TWriter() {
  try {
    WriteBuffer();
  } catch (...) {
  }
}

void TWriter::WriteBuffer() {
  if (bufPos_ > 0) {
    Integer n = bufPos_;
    // Reset before the stream is called, so that bytes whose write failed are not sent again by
    // the destructor.
    bufPos_ = 0;
    stream_->WriteBuffer(buffer_.data(), n);
  }
}

void TWriter::FlushBuffer() { WriteBuffer(); }

// Counts the bytes still waiting: with the stream at 100 and 20 bytes in the buffer the position
// is 120.
Int64 TWriter::GetPosition() { return stream_->GetPosition() + bufPos_; }

void TWriter::Write(const void* buffer, Longint count) {
  auto* in = static_cast<const char*>(buffer);
  while (count > 0) {
    // The buffer is emptied only when it is full and more is to come. With 1000 of 1024 bytes
    // used, a write of 100 copies 24, sends the buffer on and copies the other 76.
    if (bufPos_ == static_cast<Integer>(buffer_.size())) WriteBuffer();
    Longint n = std::min<Longint>(count, static_cast<Longint>(buffer_.size()) - bufPos_);
    std::memcpy(buffer_.data() + bufPos_, in, static_cast<std::size_t>(n));
    bufPos_ += n;
    in += n;
    count -= n;
  }
}

void TWriter::WriteValue(TValueType value) {
  Byte b = value;
  Write(&b, 1);
}

void TWriter::WriteListBegin() { WriteValue(vaList); }
// vaNull doubles as the end mark of a list.
void TWriter::WriteListEnd() { WriteValue(vaNull); }
void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

// Has the form of a string of length 1, so a reader meets the same layout as for WriteString.
void TWriter::WriteChar(char value) {
  WriteValue(vaString);
  Byte one = 1;
  Write(&one, 1);
  Write(&value, 1);
}

// Takes the smallest form that holds the value. With the type byte, 127 needs two bytes, 128
// three, 40000 five, and anything beyond 32 bits nine.
void TWriter::WriteInteger(Int64 value) {
  if (value >= -128 && value <= 127) {
    WriteValue(vaInt8);
    auto v = static_cast<std::int8_t>(value);
    Write(&v, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(vaInt16);
    auto v = static_cast<std::int16_t>(value);
    Write(&v, 2);
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(vaInt32);
    auto v = static_cast<std::int32_t>(value);
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    Write(&value, 8);
  }
}

void TWriter::WriteFloat(Extended value) {
  WriteValue(vaExtended);
  unsigned char b[10];
  ExtendedToBytes(value, b);
  Write(b, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(vaSingle);
  Write(&value, 4);
}

void TWriter::WriteCurrency(Currency value) {
  WriteValue(vaCurrency);
  // The scaled integer is written instead of a floating-point value, so the amount is kept
  // exactly.
  Int64 scaled = value.Scaled();
  Write(&scaled, 8);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(vaDate);
  double d = value;
  Write(&d, 8);
}

// These four names have type bytes of their own, so no text follows them. A Boolean property
// passes through here by name and thus ends up as vaTrue or vaFalse.
void TWriter::WriteIdent(const std::string& ident) {
  if (SameText(ident, "False")) WriteValue(vaFalse);
  else if (SameText(ident, "True")) WriteValue(vaTrue);
  else if (SameText(ident, "nil")) WriteValue(vaNil);
  else if (SameText(ident, "Null")) WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteStr(const std::string& value) {
  // The length is a single byte, so text beyond 255 characters is cut off. WriteString picks its
  // long form before that can happen.
  Byte n = static_cast<Byte>(std::min<std::size_t>(value.size(), 255));
  Write(&n, 1);
  Write(value.data(), n);
}

void TWriter::WriteString(const std::string& value) {
  if (value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(value);
  } else {
    WriteValue(vaLString);
    auto n = static_cast<Longint>(value.size());
    Write(&n, 4);
    Write(value.data(), n);
  }
}

void TWriter::WriteWideString(const std::string& value) {
  std::u16string w = AnsiToUtf16(value);
  WriteValue(vaWString);
  // The count is in UTF-16 units, not bytes or characters: three units are written as the count 3
  // and six bytes.
  auto n = static_cast<Longint>(w.size());
  Write(&n, 4);
  Write(w.data(), n * 2);
}

void TWriter::WriteBinary(TStreamProc writeData) {
  // Collected in memory first, because the length has to stand before the data.
  TMemoryStream data;
  writeData(&data);
  WriteValue(vaBinary);
  auto n = static_cast<Longint>(data.GetSize());
  Write(&n, 4);
  Write(data.GetMemory(), n);
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::WritePrefix(TFilerFlags flags, Integer childPos) {
  // Without flags no byte is written, and the component begins directly with the length of its
  // class name.
  if (flags.Empty()) return;
  Byte prefix = static_cast<Byte>(0xF0 | flags.Bits());
  Write(&prefix, 1);
  if (flags.Contains(ffChildPos)) WriteInteger(childPos);
}

void TWriter::SetRoot(TComponent* value) {
  root_ = value;
  lookupRoot_ = value;
}

void TWriter::WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }

void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  SetRoot(root);
  rootAncestor_ = ancestor;
  ancestor_ = ancestor;
  WriteSignature();
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  TPersistent* savedAncestor = ancestor_;
  // The counterpart is looked up by name in the root's ancestor; an unnamed component has none.
  // The root itself keeps the ancestor that WriteDescendent set.
  if (component != root_)
    ancestor_ = rootAncestor_ && !component->GetName().empty() ? rootAncestor_->FindComponent(component->GetName()) : nullptr;
  // A counterpart of an unrelated class is dropped, and the component is then written as a new
  // one.
  if (ancestor_ && !component->InheritsFrom(ancestor_->ClassType())) ancestor_ = nullptr;
  component->IncludeState(csWriting);
  try {
    component->WriteState(this);
  } catch (...) {
    component->ExcludeState(csWriting);
    ancestor_ = savedAncestor;
    throw;
  }
  component->ExcludeState(csWriting);
  ancestor_ = savedAncestor;
}

void TWriter::WriteData(TComponent* instance) {
  TFilerFlags flags;
  if (ancestor_) flags.Include(ffInherited);
  else if (instance->GetComponentState().Contains(csInline) && instance != root_) flags.Include(ffInline);
  WritePrefix(flags, 0);
  WriteStr(instance->ClassName());
  WriteStr(instance->GetName());
  std::string savedPath = propPath_;
  propPath_.clear();
  WriteProperties(instance);
  propPath_ = savedPath;
  // Ends the properties. The second end mark, after the children, is written even when children
  // are left out, so the layout stays the same.
  WriteListEnd();
  if (!ignoreChildren_) {
    TComponent* savedLookupRoot = lookupRoot_;
    // References inside an inline component are named from that component, so it is the lookup
    // root while its children are written.
    if (flags.Contains(ffInline)) lookupRoot_ = instance;
    instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
    lookupRoot_ = savedLookupRoot;
  }
  WriteListEnd();
}

void TWriter::WriteCollection(TCollection* collection) {
  WriteValue(vaCollection);
  std::string savedPath = propPath_;
  TPersistent* savedAncestor = ancestor_;
  // Property names inside an item are relative to the item, so the path that led to the collection
  // must not be put before them.
  propPath_.clear();
  ancestor_ = nullptr;  // items are written whole
  for (Integer i = 0; i < collection->GetCount(); ++i) {
    WriteListBegin();
    WriteProperties(collection->GetItem(i));
    WriteListEnd();
  }
  propPath_ = savedPath;
  ancestor_ = savedAncestor;
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance) {
  WriteObjectProperties(instance);
  instance->DefineProperties(this);
}

void TWriter::WriteObjectProperties(TObject* instance) {
  // A property without a setter could not be read back and is skipped, except an object property,
  // whose sub-object may have writable properties of its own.
  for (PPropInfo p : GetPropInfos(instance->ClassType()))
    if (IsStoredProp(instance, p) && (p->IsWritable() || p->PropType->Kind == tkClass))
      WriteObjectProperty(instance, p);
}

void TWriter::WriteProperty(TPersistent* instance, PPropInfo propInfo) { WriteObjectProperty(instance, propInfo); }

// The path makes dotted names for sub-objects: "Font." and "Name" give "Font.Name".
void TWriter::WritePropName(const std::string& name) { WriteStr(propPath_ + name); }

std::string TWriter::MethodNameOf(const TMethod& method) {
  // The method is looked up in the class of the object it is bound to, or in the lookup root's
  // class when it has none. The hook is asked only if no published method matches.
  std::string name = MethodName(method.Data ? method.Data->ClassType() : lookupRoot_->ClassType(), method);
  if (name.empty() && OnFindMethodName) OnFindMethodName(this, method, name);
  return name;
}

void TWriter::DefineProperty(const std::string& name, TReaderProc, TWriterProc writeData, bool hasData) {
  if (hasData && writeData) {
    WritePropName(name);
    writeData(this);
  }
}

void TWriter::DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (hasData && writeData) {
    WritePropName(name);
    WriteBinary(writeData);
  }
}

void TWriter::WriteStrings(TStrings* strings, bool descendant, TStrings* ancestor) {
  // With an ancestor, the list is left out only if it equals the ancestor's, so a list that was
  // emptied is still written, with no entries. Without one, an empty list is left out.
  if (descendant ? ancestor && ancestor->Equals(strings) : strings->GetCount() == 0) return;
  WritePropName("Strings");
  WriteListBegin();
  for (Integer i = 0; i < strings->GetCount(); ++i) WriteString(strings->Get(i));
  WriteListEnd();
}

namespace {
// How a component reference is written: by name when the lookup root owns it, else with
// its owner's name before it.
std::string ReferenceName(TComponent* component, TComponent* lookupRoot) {
  // With Form1 as lookup root, its own Button1 gives "Button1", Form1 itself "Owner", and Query1
  // owned by Data1 "Data1.Query1". A named component without a named owner, such as Form2, gives
  // "Form2.Owner"; an unnamed one there gives an empty string, which callers take as not writable.
  TComponent* owner = component->GetOwnerComponent();
  if (owner == lookupRoot) return component->GetName();
  if (component == lookupRoot) return "Owner";
  if (owner && !owner->GetName().empty() && !component->GetName().empty())
    return owner->GetName() + "." + component->GetName();
  if (!component->GetName().empty()) return component->GetName() + ".Owner";
  return {};
}
// These types are stored as doubles like Double itself, so only the address of the type record
// tells them apart.
bool IsDateType(PTypeInfo t) { return t == TypeInfo_TDateTime() || t == TypeInfo_TDate() || t == TypeInfo_TTime(); }
}  // namespace

// True when a descendant's property has its ancestor's value (and so is not written).
bool TWriter::SameAsAncestor(TObject* instance, PPropInfo p) {
  TObject* a = ancestor_;
  // Both sides must have the very same property record. A property published again in the
  // descendant's class has another one and is treated as different.
  if (!a || !GetPropInfo(a, p->Name) || GetPropInfo(a, p->Name) != p) return false;
  switch (p->PropType->Kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkSet: case tkInt64:
      return GetOrdProp(instance, p) == GetOrdProp(a, p);
    case tkFloat:
      return GetFloatProp(instance, p) == GetFloatProp(a, p);
    case tkString: case tkLString: case tkWString:
      return GetStrProp(instance, p) == GetStrProp(a, p);
    case tkMethod: {
      TMethod m = GetMethodProp(instance, p), am = GetMethodProp(a, p);
      // Handlers are compared by name, because the two sides are usually bound to different
      // objects. A missing handler counts as an empty name.
      auto name = [this](const TMethod& x) { return x.Data && x.Code ? MethodNameOf(x) : std::string(); };
      return name(m) == name(am);
    }
    case tkClass: {
      TObject* o = GetObjectProp(instance, p);
      TObject* ao = GetObjectProp(a, p);
      auto* c = dynamic_cast<TComponent*>(o);
      auto* ac = dynamic_cast<TComponent*>(ao);
      // Each reference is named from its own root, so links to a Button1 on either side are equal
      // although the objects differ.
      if (c || ac) return c && ac && ReferenceName(c, lookupRoot_) == ReferenceName(ac, rootAncestor_);
      if (!o || !ao) return !o && !ao;
      if (auto* coll = dynamic_cast<TCollection*>(o)) {
        auto* acoll = dynamic_cast<TCollection*>(ao);
        if (!acoll) return false;
        TMemoryStream mine, theirs;
        {
          // Collections are compared by the bytes they would write. The inner block matters: the
          // writers' destructors flush their buffers, and only then are the two streams complete.
          TWriter w1(&mine, 1024), w2(&theirs, 1024);
          w1.SetRoot(lookupRoot_);
          w2.SetRoot(rootAncestor_);
          w1.WriteCollection(coll);
          w2.WriteCollection(acoll);
        }
        return mine.GetSize() == theirs.GetSize() &&
               std::memcmp(mine.GetMemory(), theirs.GetMemory(), static_cast<std::size_t>(mine.GetSize())) == 0;
      }
      return false;  // sub-objects are compared property by property
    }
    default:
      return false;
  }
}

void TWriter::WriteObjectProperty(TObject* instance, PPropInfo p) {
  PTypeInfo t = p->PropType;
  if (ancestor_ && SameAsAncestor(instance, p)) return;
  switch (t->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
      Int64 v = GetOrdProp(instance, p);
      // The default counts only without an ancestor. If the ancestor has 5 and this object the
      // default 0, the 0 must be written, or reading would leave the inherited 5.
      if (!ancestor_ && v == p->Default) return;
      WritePropName(p->Name);
      if (t->Kind == tkInteger) {
        std::string ident;
        TIntToIdent convert = FindIntToIdent(t);
        // A type with registered names is written by name where the value has one, and as a number
        // otherwise.
        if (convert && convert(static_cast<Integer>(v), ident)) WriteIdent(ident);
        else WriteInteger(v);
      } else if (t->Kind == tkChar || t->Kind == tkWChar) {
        WriteChar(static_cast<char>(v));
      } else if (t->Kind == tkEnumeration) {
        WriteIdent(GetEnumName(t, v));
      } else if (t->Kind == tkSet) {
        WriteValue(vaSet);
        PTypeInfo e = t->CompType;
        for (Int64 i = e->MinValue; i <= e->MaxValue && i - e->MinValue < 32; ++i)
          if (v & (Int64(1) << (i - e->MinValue))) WriteStr(GetEnumName(e, i));
        // An empty string ends the set's elements.
        WriteStr({});
      } else {
        WriteInteger(v);
      }
      return;
    }
    case tkFloat: {
      Extended v = GetFloatProp(instance, p);
      if (!ancestor_ && v == 0) return;
      WritePropName(p->Name);
      if (t->FloatType == ftSingle) WriteSingle(static_cast<float>(v));
      else if (t->FloatType == ftCurr) WriteCurrency(Currency(v));
      else if (IsDateType(t)) WriteDate(static_cast<TDateTime>(v));
      else WriteFloat(v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString: {
      std::string v = GetStrProp(instance, p);
      if (!ancestor_ && v.empty()) return;
      WritePropName(p->Name);
      WriteString(v);
      return;
    }
    case tkMethod: {
      TMethod m = GetMethodProp(instance, p);
      if (!m.Code) {
        if (ancestor_) {  // the ancestor has a handler that this one dropped
          WritePropName(p->Name);
          WriteValue(vaNil);
        }
        return;
      }
      std::string name = MethodNameOf(m);
      if (name.empty()) return;  // not published nor named by the hook: it could not be bound again
      WritePropName(p->Name);
      WriteIdent(name);
      return;
    }
    case tkClass: {
      TObject* o = GetObjectProp(instance, p);
      if (!o) {
        if (ancestor_ && p->SetObj) {  // the ancestor refers to something, this one not
          WritePropName(p->Name);
          WriteValue(vaNil);
        }
        return;
      }
      if (auto* component = dynamic_cast<TComponent*>(o)) {
        // A reference that cannot be assigned is of no use to a reader.
        if (!p->SetObj) return;
        std::string name = ReferenceName(component, lookupRoot_);
        if (name.empty()) return;
        WritePropName(p->Name);
        WriteIdent(name);
      } else if (auto* collection = dynamic_cast<TCollection*>(o)) {
        WritePropName(p->Name);
        WriteCollection(collection);
      } else {
        std::string savedPath = propPath_;
        TPersistent* savedAncestor = ancestor_;
        // The ancestor's own sub-object, which the nested properties are compared with. It is
        // taken only if the ancestor has the same property record.
        TObject* sub = ancestor_ && GetPropInfo(ancestor_, p->Name) == p ? GetObjectProp(ancestor_, p) : nullptr;
        propPath_ += p->Name + ".";
        try {
          if (auto* strings = dynamic_cast<TStrings*>(o)) {
            // savedAncestor tells whether this is a descendant at all; the list to compare with
            // may still be null, and then the strings are written.
            WriteStrings(strings, savedAncestor != nullptr, dynamic_cast<TStrings*>(sub));
          } else if (auto* persistent = dynamic_cast<TPersistent*>(o)) {
            // Moves the comparison down one level, so for a changed font only the differing parts
            // are written. When the ancestor has no such sub-object this is null, and the defaults
            // apply instead.
            ancestor_ = dynamic_cast<TPersistent*>(sub);
            WriteProperties(persistent);
          }
        } catch (...) {
          // Restored before the exception goes on, so the writer's path and ancestor fit the outer
          // object again.
          propPath_ = savedPath;
          ancestor_ = savedAncestor;
          throw;
        }
        propPath_ = savedPath;
        ancestor_ = savedAncestor;
      }
      return;
    }
    default:
      return;
  }
}
