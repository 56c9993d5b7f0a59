// The class library's data access: TDataSet with its state machine and record buffers,
// TField and its kinds, field and index definitions, TDataSource, TDataLink and
// TFieldDataLink. Engine datasets (TTable, TQuery) are in db/DBTables.h.
//
// Record buffers: a dataset keeps BufferCount + 1 record buffers. Buffers[0 ..
// RecordCount-1] hold the records of the window that data links show, ActiveRecord is the
// one fields read and write; the extra buffer receives the record being fetched before the
// window shifts (buffer pointers rotate; records are never copied). A data link sees its own
// window of BufferCount records starting at its FirstRecord; its ActiveRecord is
// dataset-ActiveRecord - FirstRecord. Setting ActiveRecord (on the dataset or a link) only
// changes which buffer fields read: no event, no cursor move.
#pragma once
#include <classes/Alignment.h>
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/Persistent.h>
#include <classes/Collection.h>
#include <classes/TypInfo.h>
#include <db/Variant.h>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>

#include <string>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TFieldDefs;
class TIndexDefs;
class TStream;
class TStrings;

// The error events of TDataSet receive a pointer to this type, so an exception outside this branch
// cannot be handed to them.
RTL_DECLARE_EXCEPTION(EDatabaseError, Exception)

// Raises EDatabaseError with message, naming component when it has a name ("Table1: ...").
[[noreturn]] void DatabaseError(const std::string& message, TComponent* component = nullptr);
// The arguments are strings, so numbers have to be converted by the caller. Like DatabaseError it
// does not return, and no code is needed after the call.
[[noreturn]] void DatabaseErrorFmt(const std::string& fmt, const std::vector<std::string>& args,
                                   TComponent* component = nullptr);

// dsInactive is the closed state: TDataSet::GetActive tests for it alone, so a dataset in one of
// the other states counts as open, temporary states included.
enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue,
  dsCurValue
};
// Travels from the dataset through TDataSource::DataEvent to TDataLink::DataEvent with an untyped
// info value, so sender and receiver must agree on what info holds for each event.
enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
  deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl
};
enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
  ftPalvrinOle, ftKestrowOle, ftTypedBinary
};
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
// Tells GetRecord which record to fetch relative to the cursor: the one it is on, the next or the
// previous.
enum TGetMode { gmCurrent, gmNext, gmPrior };
// grBOF and grEOF are the normal ends of the data, met when stepping back or forward. Only grError
// stands for a failure.
enum TGetResult { grOK, grBOF, grEOF, grError };
// Kept per record buffer through SetBookmarkFlag and GetBookmarkFlag. Since buffer pointers
// rotate, the flag has to move with its record and not stay with an index.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TResyncModeFlag { rmExact, rmCenter };
using TResyncMode = SetOf<TResyncModeFlag>;
enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = SetOf<TLocateOption>;
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = SetOf<TFilterOption>;
// Handed to the error events by reference, so the choice the handler makes gets back to the code
// that ran the operation.
enum TDataAction { daFail, daAbort, daRetry };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

using TBookmark = std::string;     // opaque bytes; empty: none
using TBookmarkStr = std::string;
using TRecordBuffer = Byte*;

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const std::string& Text)>;
using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

std::string FieldTypeName(TFieldType t);

// ---- Field and index definitions --------------------------------------------------------

class TFieldDef : public TCollectionItem {
  DECLARE_CLASS(TFieldDef, TCollectionItem)
public:
  explicit TFieldDef(TCollection* collection);
  ~TFieldDef() override;
  const std::string& GetName() const { return name_; }
  // The setters of a definition only store the value. A field already made by CreateField is a
  // separate object and does not follow later changes, so the definition should be complete before
  // that call.
  void SetName(const std::string& v) { name_ = v; }
  TFieldType GetDataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  Integer GetSize() const { return size_; }
  void SetSize(Integer v) { size_ = v; }
  Integer GetPrecision() const { return precision_; }
  void SetPrecision(Integer v) { precision_ = v; }
  bool GetRequired() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  Integer GetFieldNo() const { return fieldNo_; }
  void SetFieldNo(Integer v) { fieldNo_ = v; }
  std::string GetDisplayName() override { return name_; }
  // The class of field this definition makes.
  TClass GetFieldClass() const;
  // Creates the field for owner (the dataset's owner), attached to dataSet.
  TField* CreateField(TComponent* owner, TDataSet* dataSet);

private:
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  Integer size_ = 0;
  Integer precision_ = 0;
  bool required_ = false;
  Integer fieldNo_ = 0;
};

// The column definitions of a dataset. Add describes a column in one call, with size 0 and not
// required unless told otherwise; AddFieldDef returns a new definition to be filled through its
// setters.
class TFieldDefs : public TOwnedCollection {
  DECLARE_CLASS(TFieldDefs, TOwnedCollection)
public:
  explicit TFieldDefs(TPersistent* owner);
  ~TFieldDefs() override;
  TFieldDef* AddFieldDef();
  void Add(const std::string& name, TFieldType dataType, Integer size = 0, bool required = false);
  TFieldDef* GetItems(Integer i) const;
  Integer IndexOf(const std::string& name) const;
  TFieldDef* Find(const std::string& name) const;  // EDatabaseError "Field '%s' not found"
  void Update();
};

// Used as a set, so one index can combine several of them, for example {ixUnique, ixDescending}.
enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression };
using TIndexOptions = SetOf<TIndexOption>;

class TIndexDef : public TCollectionItem {
  DECLARE_CLASS(TIndexDef, TCollectionItem)
public:
  explicit TIndexDef(TCollection* collection);
  ~TIndexDef() override;
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  const std::string& GetFields() const { return fields_; }
  void SetFields(const std::string& v) { fields_ = v; }
  TIndexOptions GetOptions() const { return options_; }
  void SetOptions(TIndexOptions v) { options_ = v; }
  std::string GetDisplayName() override { return name_; }

private:
  std::string name_, fields_;
  TIndexOptions options_;
};

class TIndexDefs : public TOwnedCollection {
  DECLARE_CLASS(TIndexDefs, TOwnedCollection)
public:
  explicit TIndexDefs(TPersistent* owner);
  ~TIndexDefs() override;
  void Add(const std::string& name, const std::string& fields, TIndexOptions options);
  TIndexDef* GetItems(Integer i) const;
  Integer IndexOf(const std::string& name) const;
  TIndexDef* FindIndexForFields(const std::string& fields) const;
  TIndexDef* GetIndexForFields(const std::string& fields, bool caseInsensitive) const;
  void Update();
  bool GetUpdated() const { return updated_; }
  // Only stores the flag and reads nothing; Update is the call meant to bring the definitions up
  // to date.
  void SetUpdated(bool v) { updated_ = v; }

private:
  bool updated_ = false;
};

// ---- Fields ------------------------------------------------------------------------------

class TField : public TComponent {
  DECLARE_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* owner);
  ~TField() override;

  // ---- Identity
  TDataSet* GetDataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* value);
  const std::string& GetFieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v);
  TFieldType GetDataType() const { return dataType_; }
  TFieldKind GetFieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind v) { fieldKind_ = v; }
  bool GetCalculated() const { return fieldKind_ == fkCalculated; }
  // False makes the field fkData whatever it was before, so it also turns a lookup or internally
  // calculated field into a data field. SetFieldKind reaches the other kinds.
  void SetCalculated(bool v) { fieldKind_ = v ? fkCalculated : fkData; }
  bool GetLookup() const { return fieldKind_ == fkLookup; }
  Integer GetFieldNo() const { return fieldNo_; }
  Integer GetSize() const { return size_; }
  virtual void SetSize(Integer v);
  // The field's place among the dataset's fields; setting it moves the field.
  Integer GetIndex() const;
  void SetIndex(Integer v);
  Integer GetDataSize() const;
  Integer GetOffset() const { return offset_; }

  // ---- Presentation
  std::string GetDisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  // An empty label does not show as blank: GetDisplayLabel then gives the field name. A field
  // named Qty without a label is titled Qty, and clearing the label brings that title back.
  void SetDisplayLabel(const std::string& v);
  std::string GetDisplayName() const { return GetDisplayLabel(); }
  Integer GetDisplayWidth() const;
  void SetDisplayWidth(Integer v);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v);
  const std::string& GetEditMask() const { return editMask_; }
  void SetEditMask(const std::string& v) { editMask_ = v; }
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool GetRequired() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  // The characters a control lets the user type into this field.
  virtual bool IsValidChar(char ch) const;

  // ---- Values
  bool GetIsNull() const;
  bool IsNull() const { return GetIsNull(); }
  virtual void Clear();
  bool CanModify() const;
  bool GetCanModify() const { return CanModify(); }
  // The conversions from here on are virtual: each kind overrides those that make sense for its
  // value, and AccessError reports the others.
  virtual std::string GetAsString() const;
  virtual void SetAsString(const std::string& v);
  virtual Integer GetAsInteger() const;
  virtual void SetAsInteger(Integer v);
  virtual double GetAsFloat() const;
  virtual void SetAsFloat(double v);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrency(Currency v);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBoolean(bool v);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTime(TDateTime v);
  virtual Variant GetAsVariant() const;
  virtual void SetAsVariant(const Variant& v);
  Variant GetValue() const { return GetAsVariant(); }
  void SetValue(const Variant& v) { SetAsVariant(v); }
  Variant GetOldValue() const;
  // Text: with OnGetText the handler's text (DisplayText false); DisplayText/EditText by
  // DisplayFormat/EditFormat where the kind has them. Setting Text goes through OnSetText.
  std::string GetText() const;
  void SetText(const std::string& v);
  std::string GetDisplayText() const;
  std::string GetEditText() const;
  // Edit text takes the same way in as Text, so an OnSetText handler gets it too and cannot tell
  // the two apart.
  void SetEditText(const std::string& v) { SetText(v); }

  // ---- The native value (the engine's record layout, see db/Dbi.h)
  // Copies the value into buffer (DataSize bytes, may be null); false when blank.
  bool GetData(void* buffer) const;
  // Writes the value from buffer (null: blank).
  void SetData(const void* buffer);

  // ---- Events
  TFieldNotifyEvent OnChange;
  // The handler gives its answer by writing to Text, which is passed by reference. DisplayText
  // tells it whether the text is to be shown or to be edited.
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;

  // Raised by conversions that a kind does not support.
  [[noreturn]] void AccessError(const char* typeName) const;
  void FocusControl();
  void Validate(const void* buffer);
  virtual void Change();

protected:
  // These classes need the protected setters for data type, field number and offset, which other
  // users of a field can only read.
  friend class TDataSet;
  friend class TFieldDef;
  friend class TBDEDataSet;
  void SetDataType(TFieldType t) { dataType_ = t; }
  virtual void GetFieldText(std::string& text, bool displayText) const;
  // Typed text is taken as the value's string form unless a kind overrides this.
  virtual void SetTextValue(const std::string& text) { SetAsString(text); }
  virtual std::string GetClassDesc() const;
  void CheckInactive() const;
  void SetFieldNo(Integer v) { fieldNo_ = v; }
  void SetOffset(Integer v) { offset_ = v; }
  // The bytes the value takes in the native layout. The base answers with the declared size; kinds
  // with a fixed layout return a constant, and strings and variable bytes add to the size.
  virtual Integer NativeSize() const { return size_; }
  // A width in characters. Kinds whose usual text is longer or shorter override it, for example
  // strings with their declared size.
  virtual Integer DefaultWidth() const { return 10; }
  void Notification(TComponent* component, TOperation operation) override;

  // Null while the field is attached to no dataset, so code that uses it has to allow for that.
  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  Integer fieldNo_ = 0;
  Integer size_ = 0;
  Integer offset_ = 0;
  std::string displayLabel_;
  Integer displayWidth_ = 0;
  TAlignment alignment_ = taLeftJustify;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  std::string editMask_;
  const void* validating_ = nullptr;
};

class TStringField : public TField {
  DECLARE_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* owner);
  ~TStringField() override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  Integer GetAsInteger() const override;
  // Numbers are kept as text in a string field: 42 is stored as the two characters "42".
  void SetAsInteger(Integer v) override { SetAsString(IntToStr(v)); }
  double GetAsFloat() const override;
  void SetAsFloat(double v) override;
  bool GetAsBoolean() const override;
  // Stores the single letter T or F, not the words that TBooleanField uses by default.
  void SetAsBoolean(bool v) override { SetAsString(v ? "T" : "F"); }
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime v) override;
  Variant GetAsVariant() const override;
  // Strings keep their spaces; Transliterate is kept for compatibility.
  bool GetTransliterate() const { return transliterate_; }
  void SetTransliterate(bool v) { transliterate_ = v; }

protected:
  // One byte more than the declared size: a size of 20 takes 21 bytes. A buffer reserved by
  // GetSize alone would be one byte short.
  Integer NativeSize() const override { return size_ + 1; }
  Integer DefaultWidth() const override { return size_; }

private:
  bool transliterate_ = true;
};

// Adds the display and edit formats and the filter for typed characters that the numeric kinds
// share. It holds no value conversion of its own; the descendants supply those.
class TNumericField : public TField {
  DECLARE_CLASS(TNumericField, TField)
public:
  explicit TNumericField(TComponent* owner);
  ~TNumericField() override;
  const std::string& GetDisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& v);
  const std::string& GetEditFormat() const { return editFormat_; }
  void SetEditFormat(const std::string& v);
  bool IsValidChar(char ch) const override;

protected:
  std::string displayFormat_, editFormat_;
};

class TIntegerField : public TNumericField {
  DECLARE_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* owner);
  ~TIntegerField() override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer v) override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  // Each 32-bit integer has an exact double, so nothing is lost in this direction.
  double GetAsFloat() const override { return GetAsInteger(); }
  void SetAsFloat(double v) override;
  Variant GetAsVariant() const override;
  Integer GetMinValue() const { return minValue_; }
  void SetMinValue(Integer v) { minValue_ = v; }
  Integer GetMaxValue() const { return maxValue_; }
  void SetMaxValue(Integer v) { maxValue_ = v; }

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  // The small, word and auto-increment fields do not override this, so this one method has to
  // answer for their sizes too.
  Integer NativeSize() const override;
  // Eleven characters fit the longest 32-bit value, -2147483648.
  Integer DefaultWidth() const override { return 11; }
  // Takes an Int64, so a value can be tested before it is narrowed. 3000000000, for instance, does
  // not fit a signed 32-bit integer and would no longer be recognisable after the conversion.
  void CheckRange(Int64 v) const;
  Integer minValue_ = 0, maxValue_ = 0;
};
class TSmallintField : public TIntegerField {
  DECLARE_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* owner);
  ~TSmallintField() override;
protected:
  // Six characters fit -32768, the longest 16-bit signed value.
  Integer DefaultWidth() const override { return 6; }
};
class TWordField : public TIntegerField {
  DECLARE_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* owner);
  ~TWordField() override;
protected:
  // Five characters fit 65535, the largest unsigned 16-bit value.
  Integer DefaultWidth() const override { return 5; }
};
class TAutoIncField : public TIntegerField {
  DECLARE_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* owner);
  ~TAutoIncField() override;
};

class TFloatField : public TNumericField {
  DECLARE_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* owner);
  ~TFloatField() override;
  double GetAsFloat() const override;
  void SetAsFloat(double v) override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer v) override { SetAsFloat(v); }
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  // Currency holds four decimals, so smaller digits of the double do not survive: 0.00001 becomes
  // 0.
  Currency GetAsCurrency() const override { return Currency(GetAsFloat()); }
  void SetAsCurrency(Currency v) override { SetAsFloat(v.ToDouble()); }
  Variant GetAsVariant() const override;
  bool GetCurrency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  Integer GetPrecision() const { return precision_; }
  void SetPrecision(Integer v) { precision_ = v; }

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  Integer NativeSize() const override { return 8; }
  Integer DefaultWidth() const override { return 10; }
  bool currency_ = false;
  Integer precision_ = 15;
};
// Inherits the value handling of TFloatField, so the amount is a double. TBCDField is the kind
// whose accessors are built on Currency.
class TCurrencyField : public TFloatField {
  DECLARE_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* owner);
  ~TCurrencyField() override;
};
// A decimal field whose central accessors are GetAsCurrency and SetAsCurrency: the float and
// integer conversions go through them, so a change to how the value is stored belongs in those
// two.
class TBCDField : public TNumericField {
  DECLARE_CLASS(TBCDField, TNumericField)
public:
  explicit TBCDField(TComponent* owner);
  ~TBCDField() override;
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency v) override;
  double GetAsFloat() const override { return GetAsCurrency().ToDouble(); }
  void SetAsFloat(double v) override { SetAsCurrency(Currency(v)); }
  // The cast cuts toward zero and does not round: 2.9 gives 2 and -2.9 gives -2.
  Integer GetAsInteger() const override { return static_cast<Integer>(GetAsFloat()); }
  void SetAsInteger(Integer v) override { SetAsCurrency(Currency(v)); }
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  Variant GetAsVariant() const override;
  Integer GetPrecision() const { return precision_; }
  void SetPrecision(Integer v) { precision_ = v; }
  bool GetCurrency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  Integer NativeSize() const override { return 8; }
  Integer precision_ = 18;
  bool currency_ = false;
};

class TBooleanField : public TField {
  DECLARE_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* owner);
  ~TBooleanField() override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool v) override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  Variant GetAsVariant() const override;
  // "True;False" by default: the texts shown and accepted.
  const std::string& GetDisplayValues() const { return displayValues_; }
  void SetDisplayValues(const std::string& v);

protected:
  // The native boolean takes two bytes, so a C++ bool is not the right buffer for GetData or
  // SetData.
  Integer NativeSize() const override { return 2; }
  Integer DefaultWidth() const override { return 5; }

private:
  // The pair as one text; the two members below are its halves. SetDisplayValues has to keep the
  // three in step, as reading and writing the value as text depends on them.
  std::string displayValues_ = "True;False";
  std::string trueText_ = "True", falseText_ = "False";
};

class TDateTimeField : public TField {
  DECLARE_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* owner);
  ~TDateTimeField() override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime v) override;
  // A TDateTime counts days, with the time of day as the fraction, so the number can be passed on
  // unchanged: 0.25 is six hours.
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloat(double v) override { SetAsDateTime(v); }
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
  Variant GetAsVariant() const override;
  const std::string& GetDisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& v);

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  Integer NativeSize() const override { return 8; }
  Integer DefaultWidth() const override { return 18; }
  std::string displayFormat_;
};
class TDateField : public TDateTimeField {
  DECLARE_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* owner);
  ~TDateField() override;
protected:
  // Half the size of the parent's native value. Code that handles a TDateTimeField must not take 8
  // bytes for granted, as the object may be a date or time field.
  Integer NativeSize() const override { return 4; }
  Integer DefaultWidth() const override { return 10; }
};
class TTimeField : public TDateTimeField {
  DECLARE_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* owner);
  ~TTimeField() override;
protected:
  // As with the date field, 4 bytes instead of the 8 of the combined date and time.
  Integer NativeSize() const override { return 4; }
  Integer DefaultWidth() const override { return 10; }
};

class TBytesField : public TField {
  DECLARE_CLASS(TBytesField, TField)
public:
  explicit TBytesField(TComponent* owner);
  ~TBytesField() override;
  std::string GetAsString() const override;   // the raw bytes
  void SetAsString(const std::string& v) override;
  // A blank field gives Null and not an empty string, so a caller can tell no value from a value
  // of no bytes.
  Variant GetAsVariant() const override { return IsNull() ? Null : Variant(GetAsString()); }

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  Integer NativeSize() const override { return size_; }
};
class TVarBytesField : public TBytesField {
  DECLARE_CLASS(TVarBytesField, TBytesField)
public:
  explicit TVarBytesField(TComponent* owner);
  ~TVarBytesField() override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& v) override;
protected:
  // Two bytes more than the declared size: a size of 10 takes 12. The string accessors are
  // overridden too, since the plain reading of TBytesField does not fit this layout.
  Integer NativeSize() const override { return size_ + 2; }
};

class TBlobField : public TField {
  DECLARE_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* owner);
  ~TBlobField() override;
  std::string GetAsString() const override;   // the whole blob
  void SetAsString(const std::string& v) override;
  Variant GetAsVariant() const override { return IsNull() ? Null : Variant(GetAsString()); }
  void Clear() override;
  Integer GetBlobSize() const;
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  bool GetModified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  bool GetTransliterate() const { return transliterate_; }
  void SetTransliterate(bool v) { transliterate_ = v; }
  // A layer above the data layer (the controls' pictures) lets a blob assign itself to a
  // destination class it knows: the assigner returns false for a destination it does not
  // handle. Without one that handles it, assigning raises the usual assign error.
  using TAssigner = bool (*)(TBlobField* field, TPersistent* dest);
  // Static, so an assigner serves blob fields in general and not one object. It is a plain
  // function pointer and cannot carry state, hence the field is passed to it.
  static void AddAssigner(TAssigner assigner);
  void AssignTo(TPersistent* dest) override;

protected:
  void GetFieldText(std::string& text, bool displayText) const override;
  // A constant, however long the content is; GetBlobSize gives the length of the content.
  Integer NativeSize() const override { return 4; }
  bool modified_ = false;
  bool transliterate_ = false;
};
// Differs from a plain blob in the text it gives for display and editing; the content is read,
// written and streamed by TBlobField.
class TMemoField : public TBlobField {
  DECLARE_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* owner);
  ~TMemoField() override;
protected:
  void GetFieldText(std::string& text, bool displayText) const override;
};
class TGraphicField : public TBlobField {
  DECLARE_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* owner);
  ~TGraphicField() override;
};

// The field list of a dataset (it does not own the fields: their owner does).
class TFields : public TObject {
public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  ~TFields() override;
  Integer GetCount() const { return static_cast<Integer>(list_.size()); }
  TField* GetField(Integer i) const;
  TField* operator[](Integer i) const { return GetField(i); }
  TField* FindField(const std::string& name) const;
  TField* FieldByName(const std::string& name) const;
  TField* FieldByNumber(Integer fieldNo) const;
  Integer IndexOf(TField* f) const;
  void Add(TField* f);
  void Remove(TField* f);
  void Clear();
  void SetFieldIndex(TField* f, Integer value);
  TDataSet* GetDataSet() const { return dataSet_; }

private:
  TDataSet* dataSet_;
  // The order here is the field order. The pointers are not owned, so a field has to be removed
  // before it is destroyed or the list would keep a dangling pointer.
  std::vector<TField*> list_;
};

// ---- Data sources and links ---------------------------------------------------------------

class TDataLink : public TPersistent {
  DECLARE_CLASS(TDataLink, TPersistent)
public:
  TDataLink();
  ~TDataLink() override;

  TDataSource* GetDataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  bool GetDataSourceFixed() const { return dataSourceFixed_; }
  void SetDataSourceFixed(bool v) { dataSourceFixed_ = v; }
  TDataSet* GetDataSet() const;
  bool GetActive() const { return active_; }
  bool GetEditing() const { return editing_; }
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // The link's active record within its window (0 while the dataset edits a key).
  Integer GetActiveRecord() const;
  void SetActiveRecord(Integer value);
  Integer GetBufferCount() const { return bufferCount_; }
  void SetBufferCount(Integer value);
  // The number of records in the link's window.
  Integer GetRecordCount() const;
  Integer GetFirstRecord() const { return firstRecord_; }

  bool Edit();
  void UpdateRecord();
  bool GetBOF() const;
  bool GetEOF() const;
  // Moves the dataset by distance records.
  Integer MoveBy(Integer distance);

  // Called by the data source.
  void DataEvent(TDataEvent event, std::intptr_t info);

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  // The default reactions form a chain: a scroll or a layout change ends here, and this calls
  // RecordChanged with null, meaning no particular field. A link that overrides only RecordChanged
  // is therefore told of all three.
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // The default ignores distance. A link that shows several records can override it to shift its
  // rows by that many instead of refreshing them all.
  virtual void DataSetScrolled(Integer distance) { DataSetChanged(); }
  virtual void FocusControl(TField** field) {}
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  friend class TDataSet;
  void UpdateState();
  void UpdateRange();
  // Active and editing have public getters but private setters: they follow the data source and
  // dataset, and a control learns of changes through ActiveChanged and EditingChanged.
  void SetActive(bool v);
  void SetEditing(bool v);

  TDataSource* dataSource_ = nullptr;
  bool dataSourceFixed_ = false;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  // One record is enough for a control that shows only the active record. A control with several
  // rows raises it through SetBufferCount, and the dataset sizes its own window to the links'
  // needs.
  Integer bufferCount_ = 1;
  // Where the link's window starts among the dataset's buffers. With 3 here and the dataset's
  // active record at 5, the link's active record is 2.
  Integer firstRecord_ = 0;
};

// Ties a link to one field of the dataset for one control. It keeps the field that matches the
// field name, has an editing and a modified flag of its own, and turns the virtual hooks of
// TDataLink into events the control can bind.
class TFieldDataLink : public TDataLink {
  DECLARE_CLASS(TFieldDataLink, TDataLink)
public:
  TFieldDataLink();
  ~TFieldDataLink() override;
  // The control the link serves (a component of the control library).
  TComponent* GetControl() const { return control_; }
  void SetControl(TComponent* v) { control_ = v; }
  const std::string& GetFieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v);
  TField* GetField() const { return field_; }
  // Hides the method of TDataLink, which is not virtual. A call through a TDataLink pointer gives
  // the link's own flag; only a call through this class gives the flag for the field.
  bool GetEditing() const { return fieldEditing_; }
  bool GetCanModify() const;
  bool CanModify() const { return GetCanModify(); }
  // Also hides the base method, so it has to be called through TFieldDataLink for the field's
  // rules to count.
  bool Edit();
  // Only raises the flag: nothing is read from the control here and no event fires.
  void Modified() { modified_ = true; }
  bool GetModified() const { return modified_; }
  void Reset();

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;
  // Asked to move the focus to the control when the field wants the focus (the control
  // library binds it); the field pointer is cleared when the focus was taken.
  TEvent<void(TObject* Sender, TField** Field)> OnFocusControl;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void UpdateField();
  void SetField(TField* v);
  void SetFieldEditing(bool v);
  TComponent* control_ = nullptr;
  std::string fieldName_;
  // Null as long as no field is bound, for instance before a name is set, so users of GetField
  // have to check it.
  TField* field_ = nullptr;
  bool fieldEditing_ = false;
  bool modified_ = false;
};

// Stands between one dataset and any number of links. The dataset sends its events to its sources,
// and each source hands them on to the links in its list, so controls never need to know the
// dataset directly.
class TDataSource : public TComponent {
  DECLARE_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  TDataSet* GetDataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool GetAutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool v) { autoEdit_ = v; }
  // Gives the source's own copy of the state, not the dataset's current one. It starts as
  // dsInactive and is as recent as the last update of the source.
  TDataSetState GetState() const { return state_; }
  // Puts the dataset into edit mode when AutoEdit and browsing.
  void Edit();
  bool IsLinkedTo(TDataSet* dataSet) const;
  Integer GetLinkCount() const { return static_cast<Integer>(links_.size()); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

  void DataEvent(TDataEvent event, std::intptr_t info);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDataLink;
  friend class TDataSet;
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void NotifyDataLinks(TDataEvent event, std::intptr_t info);
  void SetState(TDataSetState v);
  void UpdateState();
  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = dsInactive;
  // Links are not owned. One has to be taken out with RemoveDataLink before it is destroyed, as
  // events are sent to the pointers in this list.
  std::vector<TDataLink*> links_;
};

// ---- TDataSet ----------------------------------------------------------------------------

class TDataSet : public TComponent {
  DECLARE_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  // ---- Opening and closing
  bool GetActive() const { return state_ != dsInactive; }
  void SetActive(bool value);
  // Open and Close are only other names for SetActive, so a change to opening or closing has one
  // place to go.
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState GetState() const { return state_; }
  bool GetModified() const { return modified_; }
  void SetModified(bool v);
  void Loaded() override;

  // ---- Moving
  void First();
  void Last();
  // Next and Prior are MoveBy with 1 and -1, so what holds for MoveBy about events, buffers and
  // the ends of the data holds for them.
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  Integer MoveBy(Integer distance);
  bool GetBOF() const { return bof_; }
  bool GetEOF() const { return eof_; }
  bool IsEmpty() const;
  // Not to be confused with GetBufferedRecordCount, which counts only the records held in the
  // buffer window.
  virtual Integer GetRecordCount() const;
  virtual Integer GetRecNo() const;
  virtual void SetRecNo(Integer v);
  bool GetCanModify() const { return CanModify(); }
  // The base allows changes; a descendant overrides this to refuse them. GetCanModify calls it and
  // so follows the override.
  virtual bool CanModify() const { return true; }
  void Refresh();
  void Resync(TResyncMode mode);
  void CheckBrowseMode();
  // currentRecord_ is the index of the buffer the engine's cursor stands on, and -1 means it is
  // not known. Code that moves the cursor on its own has to call this, or a later positioning
  // would rely on a stale index.
  void CursorPosChanged() { currentRecord_ = -1; }
  void UpdateCursorPos();

  // ---- Bookmarks
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  // A bookmark is a string that owns its bytes, so freeing it means emptying it. Nothing leaks
  // when the call is left out.
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  TBookmarkStr GetBookmarkStr() const { return GetBookmark(); }
  void SetBookmarkStr(const TBookmarkStr& v) { GotoBookmark(v); }
  virtual bool BookmarkValid(const TBookmark& bookmark) const;
  virtual Integer CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const;

  // ---- Editing
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  void InsertRecord(const std::vector<Variant>& values);
  void AppendRecord(const std::vector<Variant>& values);
  void SetFields(const std::vector<Variant>& values);
  void ClearFields();
  void UpdateRecord();

  // ---- Controls
  void DisableControls();
  // Calls nest: disableCount_ is a count, and ControlsDisabled stays true until it is back at 0.
  // Each DisableControls needs its own EnableControls, also when an exception leaves the code in
  // between.
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }

  // ---- Fields
  TFields* GetFields() const { return fields_; }
  Integer GetFieldCount() const { return fields_->GetCount(); }
  TField* FieldByName(const std::string& name) const;
  TField* FindField(const std::string& name) const;
  TField* FieldByNumber(Integer fieldNo) const { return fields_->FieldByNumber(fieldNo); }
  TFieldDefs* GetFieldDefs() const { return fieldDefs_; }
  bool GetDefaultFields() const { return defaultFields_; }
  // The names of the dataset's fields; a closed dataset without persistent fields names the
  // columns of its field definitions, read from the engine without opening it.
  void GetFieldNames(TStrings* list);
  Variant GetFieldValues(const std::string& fieldName) const;
  void SetFieldValues(const std::string& fieldName, const Variant& v);
  bool GetAutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }

  // ---- Searching and filtering
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  virtual Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields);
  const std::string& GetFilter() const { return filterText_; }
  virtual void SetFilter(const std::string& v);
  bool GetFiltered() const { return filtered_; }
  virtual void SetFiltered(bool v);
  TFilterOptions GetFilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions v);

  // ---- Record buffers (as data links use them)
  Integer GetBufferCount() const { return bufferCount_; }
  // The number of records held in the buffers.
  Integer GetBufferedRecordCount() const { return recordCount_; }
  Integer GetActiveRecord() const { return activeRecord_; }
  // Stores v without a range check, so it must be the index of an existing buffer. Code that
  // changes it just to read another record has to put the old value back.
  void SetActiveRecord(Integer v) { activeRecord_ = v; }
  // Needs allocated buffers: with an empty list even the initial index 0 is out of range.
  TRecordBuffer GetActiveBuffer() const { return buffers_[static_cast<std::size_t>(activeRecord_)]; }
  TRecordBuffer GetBuffer(Integer i) const { return buffers_[static_cast<std::size_t>(i)]; }
  // Resizes the buffer window to what the linked data links need.
  void UpdateBufferCount();

  // Field data access (the native layout of db/Dbi.h); false when blank.
  virtual bool GetFieldData(TField* field, void* buffer) const;
  virtual void SetFieldData(TField* field, const void* buffer);
  virtual TStream* CreateBlobStream(TField* field, TBlobStreamMode mode);
  virtual Integer GetRecordSize() const = 0;
  // The buffer fields read in the current state (null when there is none).
  virtual TRecordBuffer GetActiveRecBuf() const;
  virtual bool IsSequenced() const { return true; }

  // ---- Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
      BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
      AfterDelete, BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
  // Accept is passed by reference; what the handler leaves in it decides whether the record passes
  // the filter.
  TFilterRecordEvent OnFilterRecord;

  // Sends a data event to the data sources (and updates calculated fields and the like).
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  // This and CheckInactive are guards: they return nothing, and a dataset in the wrong state makes
  // them raise.
  void CheckActive() const;
  void CheckInactive() const;
  bool IsLinkedTo(TDataSource* dataSource) const;

protected:
  // Fields, links, sources and definitions work on protected and private members here. Friendship
  // is not inherited, so it gives them no access to the private members of a descendant.
  friend class TField;
  friend class TDataLink;
  friend class TDataSource;
  friend class TFieldDef;
  friend class TFieldDefs;

  // Reads the field definitions of a closed dataset through a cursor opened for information.
  void UpdateFieldDefs();

  // ---- What a descendant implements
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  // Takes the pointer by reference, so an implementation can clear it after the release. A buffer
  // has to go back to the descendant that allocated it with AllocRecordBuffer.
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  // data is an untyped pointer without a length, so the caller must provide at least
  // GetBookmarkSize bytes.
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) const = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const = 0;
  // The one source of records for the buffer window: it fills buffer according to mode and reports
  // through the result whether there was a record. Only after grOK does the buffer hold one.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual Integer GetBookmarkSize() const = 0;
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  virtual void InternalClose() = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalFirst() = 0;
  // Takes the raw bytes of a bookmark, in the form GetBookmarkData gives them, and not the
  // TBookmark string.
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalHandleException() {}
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InternalLast() = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalPost() = 0;
  // Brings the engine's cursor to the record that buffer already holds, so that the next fetch or
  // change starts from there.
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  // From here on the hooks have empty bodies and are optional; a descendant overrides them only
  // when its engine has work to do. The pure virtual ones above have to be supplied.
  virtual void InternalCancel() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalRefresh() {}
  virtual void ClearCalcFields(TRecordBuffer buffer) {}
  // The base cannot search and reports that nothing was found.
  virtual bool FindRecord(bool restart, bool goForward) { return false; }
  // Record-level search used by Locate and Lookup: true when found, the record then in
  // the dataset's filter buffer (and the cursor on it).
  virtual bool LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                            bool syncCursor);

  // ---- Helpers for descendants
  // With infoQuery the cursor is opened only to read the field definitions: no record is
  // read and the dataset stays closed.
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  // An override of one of these methods has to call the inherited one, or the handler bound to the
  // event does not run.
  virtual void DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
  virtual void DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
  virtual void DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }
  virtual void DoOnCalcFields() { if (OnCalcFields) OnCalcFields(this); }
  // The two scroll methods are not virtual, so a descendant cannot add work here.
  void DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
  void DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
  void SetState(TDataSetState value);
  // Switches to a passing state such as dsCalcFields and returns the one to hand to RestoreState.
  // The two calls must enclose the work, also when it raises, or the dataset would stay in the
  // passing state.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void CreateFields();
  void DestroyFields();
  void BindFields(bool binding);
  void CheckFieldCompatibility(TField* field, TFieldDef* def) const;
  void CalculateFields(TRecordBuffer buffer);
  void GetCalcFields(TRecordBuffer buffer);
  void InitRecord(TRecordBuffer buffer);
  void ClearBuffers();
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  Integer GetNextRecords();
  Integer GetPriorRecords();
  void SetBufferCount(Integer value);
  void SetCurrentRecord(Integer index);
  // Moves one pointer and shifts those in between; the record bytes stay where they are. With
  // buffers A B C D, moving index 3 to 0 gives D A B C. Pointers taken earlier stay valid, but
  // indexes do not.
  void MoveBuffer(Integer curIndex, Integer newIndex);
  void FreeFieldBuffers();
  void CheckRequiredFields();
  void CheckCanModify() const;
  // Runs one of the internal steps, given as a member function, and lets errorEvent choose a
  // TDataAction when it fails with an EDatabaseError. With daRetry the step runs again, so a
  // failed attempt must leave things in a state that can be repeated.
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  // The buffer used while a filter runs (dsFilter), set by the descendant.
  TRecordBuffer filterBuffer_ = nullptr;
  TRecordBuffer calcBuffer_ = nullptr;
  Integer calcFieldsSize_ = 0;
  bool internalCalcFields_ = false;
  std::vector<TRecordBuffer> buffers_;
  // The size of the window without the extra buffer: a count of 10 goes with 11 entries in
  // buffers_.
  Integer bufferCount_ = 0;
  // Never more than bufferCount_, and less when the dataset has fewer records. Entries from this
  // index on hold no record of the window.
  Integer recordCount_ = 0;
  Integer activeRecord_ = 0;
  // -1 says that the cursor is not known to stand on one of the buffered records; see
  // CursorPosChanged.
  Integer currentRecord_ = -1;
  // Both end flags start as true: without records the position is at the beginning and at the end
  // at once, so a loop that runs until GetEOF does not start.
  bool bof_ = true;
  bool eof_ = true;
  bool filtered_ = false;
  std::string filterText_;
  TFilterOptions filterOptions_;
  bool defaultFields_ = false;

private:
  void DoInternalOpen();
  void DoInternalClose();
  // Insert and Append share their beginning and end through this pair; what differs between them
  // comes in between.
  void BeginInsertAppend();
  void EndInsertAppend();
  void AddField(TField* field);
  void RemoveField(TField* field);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

  TDataSetState state_ = dsInactive;
  // This state and the event below belong to the time while controls are disabled: they are kept
  // so that one event can bring the controls up to date when the count returns to 0.
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  Integer disableCount_ = 0;
  bool modified_ = false;
  bool streamedActive_ = false;
  bool autoCalcFields_ = true;
  // Neither this pointer nor fieldDefs_ has an initial value here, so the constructor must set
  // both. GetFieldCount uses fields_ without a null check.
  TFields* fields_;
  TFieldDefs* fieldDefs_;
  // Sources are entered and taken out by AddDataSource and RemoveDataSource. They are not owned,
  // so a source must be gone from the list before it is destroyed.
  std::vector<TDataSource*> dataSources_;
};
