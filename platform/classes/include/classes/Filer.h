// TReader and TWriter: components and their published properties to and from the class
// library's binary form format. A form stream starts with the signature "TPF0"; then comes
// the root component: an optional prefix byte (0xF0 | flags: inherited, child position,
// inline; then the position as an integer value), the class name and the component name as
// short strings (a length byte and the characters), its properties (a short-string name and a
// typed value each) up to a 0 byte, its children up to a 0 byte. A value is a type byte
// (TValueType) followed by its data, little-endian.
//
// References to other components are resolved after the whole stream is read ("Form2.Table1"
// names a component of another root, resolved when that root is in); Loaded is then called
// once for every component read. A damaged or truncated stream raises EReadError naming the
// component and property being read; the components created by the failed read are freed.
#pragma once
#include <classes/Events.h>
#include <classes/FunctionRef.h>
#include <classes/Persistent.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <rtl/Types.h>

#include <string>
#include <vector>

class TStream;
class TStrings;
class Currency;
namespace classes::detail {
class BinaryToText;
}

enum TValueType : Byte {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
  vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
  vaInt64, vaUTF8String, vaDouble
};

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = SetOf<TFilerFlag>;

using TReaderProc = TFunctionRef<void(TReader* reader)>;
using TWriterProc = TFunctionRef<void(TWriter* writer)>;
using TStreamProc = TFunctionRef<void(TStream* stream)>;

class TFiler : public TObject {
public:
  TFiler(TStream* stream, Integer bufSize);
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  ~TFiler() override;

  // Adds a property that is not published. Reading calls readData when the stream holds a
  // property of that name; writing calls writeData after writing the name when hasData.
  virtual void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData,
                              bool hasData) = 0;
  // The same for a block of bytes (vaBinary), handed over as a memory stream.
  virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                                    bool hasData) = 0;
  // Gives the stream back its position just after what was read or written.
  virtual void FlushBuffer() = 0;

  TComponent* GetRoot() const { return root_; }
  virtual void SetRoot(TComponent* value) { root_ = value; }
  // The root that names are resolved against (an inline frame while its children are read).
  TComponent* GetLookupRoot() const { return lookupRoot_; }
  TPersistent* GetAncestor() const { return ancestor_; }
  void SetAncestor(TPersistent* value) { ancestor_ = value; }
  bool GetIgnoreChildren() const { return ignoreChildren_; }
  void SetIgnoreChildren(bool value) { ignoreChildren_ = value; }

protected:
  TStream* stream_;
  std::vector<char> buffer_;
  Integer bufPos_ = 0;
  Integer bufEnd_ = 0;
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
  TPersistent* ancestor_ = nullptr;
  bool ignoreChildren_ = false;
};

class TReader : public TFiler {
public:
  explicit TReader(TStream* stream, Integer bufSize = 4096);
  ~TReader() override;

  void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;
  void FlushBuffer() override;

  // ---- Values
  bool EndOfList();
  TValueType NextValue();
  TValueType ReadValue();
  // EReadError "Invalid property value" unless the next value is of that type.
  void CheckValue(TValueType value);
  void ReadListBegin();
  void ReadListEnd();
  bool ReadBoolean();
  char ReadChar();
  Integer ReadInteger();
  Int64 ReadInt64();
  Extended ReadFloat();
  float ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  // An identifier, or "False", "True", "nil", "Null" for those values.
  std::string ReadIdent();
  // A short string without a type byte (names, class names).
  std::string ReadStr();
  // Any string value (short, long, wide or UTF-8), as Windows-1252 text.
  std::string ReadString();
  std::string ReadWideString() { return ReadString(); }
  // Steps over one value of any type.
  void SkipValue();
  // Raw bytes; EReadError "Stream read error" past the end.
  void Read(void* buffer, LongInt count);
  // The position within the stream of the next byte to read; setting it drops the buffer.
  Int64 GetPosition();
  void SetPosition(Int64 position);

  // ---- Components
  // Checks the "TPF0" signature (EInvalidImage "Invalid stream format").
  void ReadSignature();
  void ReadPrefix(TFilerFlags& flags, Integer& childPos);
  // Reads a whole stream into root (or into a new component of the stream's class when root
  // is null, owned by GetOwner()).
  TComponent* ReadRootComponent(TComponent* root);
  // Reads one component: the given one, or a new one of the stream's class.
  TComponent* ReadComponent(TComponent* component);
  // Reads the remaining components of the stream as children of parent owned by owner,
  // calling proc for each.
  void ReadComponents(TComponent* owner, TComponent* parent, TFunctionRef<void(TComponent*)> proc);
  // Properties and children of instance (what TComponent::ReadState does).
  void ReadData(TComponent* instance);
  void ReadProperty(TPersistent* instance);
  void ReadCollection(TCollection* collection);

  TComponent* GetOwner() const { return owner_; }
  void SetOwner(TComponent* value) { owner_ = value; }
  TComponent* GetParent() const { return parent_; }
  void SetParent(TComponent* value) { parent_ = value; }
  // The type of the event whose handler is being bound (null outside that).
  PTypeInfo MethodType() const { return methodType_; }

  // ---- Hooks
  // An event name the root class does not publish: set method and clear error to bind it
  // (MethodType tells the event's type meanwhile).
  TEvent<void(TReader* reader, const std::string& methodName, TMethod& method, bool& error)> OnFindMethod;
  // A property that cannot be read: set handled to skip it and read on.
  TEvent<void(TReader* reader, const std::string& message, bool& handled)> OnError;
  // A component is about to be named: name may be changed.
  TEvent<void(TReader* reader, TComponent* component, std::string& name)> OnSetName;
  // A class name that is not registered: set componentClass to supply one.
  TEvent<void(TReader* reader, const std::string& className, TClass& componentClass)> OnFindComponentClass;
  // A reference to another component is about to be recorded: name may be changed.
  TEvent<void(TReader* reader, std::string& name)> OnReferenceName;
  // A component of componentClass is needed: set component to supply one.
  TEvent<void(TReader* reader, TClass componentClass, TComponent*& component)> OnCreateComponent;

protected:
  // Raises unless OnError handles the message (returns true when handled).
  virtual bool Error(const std::string& message);
  virtual TMethod FindMethod(TComponent* root, const std::string& methodName);
  virtual void SetName(TComponent* component, std::string& name);
  virtual TClass FindComponentClass(const std::string& className);

private:
  friend class classes::detail::BinaryToText;
  struct Fixup;
  Byte ReadByte();
  LongInt ReadLength();  // a 32-bit length, checked against what is left
  void Skip(Int64 count);
  Int64 Remaining();
  void EnterNesting();
  void ReadPropValue(TObject* instance, PPropInfo propInfo);
  Int64 ReadSet(PTypeInfo setType);
  void ReadStringsProperty(TStrings* strings);
  void ReadDataInner(TComponent* instance);
  void DoFixupReferences();
  void Discard(TComponent* component);
  [[noreturn]] void PropValueError();
  [[noreturn]] void PropertyError(const std::string& name);
  void ReleaseFixups();

  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  PTypeInfo methodType_ = nullptr;
  std::string propName_;
  bool canHandleExceptions_ = false;
  std::vector<Fixup>* fixups_ = nullptr;
  std::vector<TComponent*>* loaded_ = nullptr;
  std::vector<TComponent*>* created_ = nullptr;
  int depth_ = 0;
  Int64 size_ = -1;
};

class TWriter : public TFiler {
public:
  explicit TWriter(TStream* stream, Integer bufSize = 4096);
  // Flushes what is buffered to the stream.
  ~TWriter() override;

  void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;
  void FlushBuffer() override;

  // ---- Values (each picks the smallest value type that holds it)
  void WriteValue(TValueType value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteInteger(Int64 value);
  void WriteInt64(Int64 value) { WriteInteger(value); }
  void WriteFloat(Extended value);
  void WriteSingle(float value);
  void WriteCurrency(Currency value);
  void WriteDate(TDateTime value);
  // An identifier; "False", "True", "nil" and "Null" (any case) become those values.
  void WriteIdent(const std::string& ident);
  // A short string without a type byte; longer ones are cut to 255 characters.
  void WriteStr(const std::string& value);
  // vaString up to 255 characters, vaLString beyond.
  void WriteString(const std::string& value);
  // A Windows-1252 string as vaWString (UTF-16).
  void WriteWideString(const std::string& value);
  void WriteBinary(TStreamProc writeData);
  void Write(const void* buffer, LongInt count);
  Int64 GetPosition();

  // ---- Components
  void WriteSignature();
  void WritePrefix(TFilerFlags flags, Integer childPos);
  // The root and everything it owns.
  void WriteRootComponent(TComponent* root);
  // The root as a descendant of ancestor (an instance of the form it inherits): the root and
  // the components the ancestor also has are written as "inherited", with only the
  // properties whose values differ from the ancestor's.
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  void WriteComponent(TComponent* component);
  // Header, properties and children of instance (what TComponent::WriteState does).
  void WriteData(TComponent* instance);
  void WriteCollection(TCollection* collection);
  void WriteProperties(TPersistent* instance);
  void WriteProperty(TPersistent* instance, PPropInfo propInfo);

  void SetRoot(TComponent* value) override;

  // A handler the root's class does not publish (a handler named on a form under design):
  // set name to write it under that name; left empty, the event is not written.
  TEvent<void(TWriter* writer, const TMethod& method, std::string& name)> OnFindMethodName;

private:
  std::string MethodNameOf(const TMethod& method);
  void WritePropName(const std::string& name);
  void WriteStrings(TStrings* strings, bool descendant, TStrings* ancestor);
  void WriteObjectProperties(TObject* instance);
  void WriteObjectProperty(TObject* instance, PPropInfo propInfo);
  void WriteBuffer();
  bool SameAsAncestor(TObject* instance, PPropInfo propInfo);

  std::string propPath_;
  TComponent* rootAncestor_ = nullptr;
};
