// Field and index definitions.
#include <db/DB.h>

#include <classes/Published.h>

// Holds the descriptions of fields and indexes that a dataset works from. A field definition picks
// a field class for its data type and builds a field attached to a dataset, while the collections
// look entries up by name without regard to case. Index definitions can also be found by the
// fields they start with. The Find methods throw when nothing matches, whereas the IndexOf methods
// return -1 and GetIndexForFields returns null.
IMPLEMENT_CLASS(TFieldDef) {}

TFieldDef::TFieldDef(TCollection* collection) : TCollectionItem(collection) {}
TFieldDef::~TFieldDef() = default;

TClass TFieldDef::GetFieldClass() const {
  switch (dataType_) {
    case ftString: return TStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftBlob: return TBlobField::StaticClass();
    case ftMemo: case ftFmtMemo: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    // A type without a case of its own is given a blob field, so CreateField gets a class for
    // every data type.
    default: return TBlobField::StaticClass();
  }
}

// Returns a field owned by owner. If a setter throws, for instance on attaching to the dataset,
// the half-built field is deleted before the error goes on.
TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) {
  TField* f = static_cast<TField*>(CreateInstance(GetFieldClass(), owner));
  try {
    f->SetFieldName(name_);
    // Size is copied for the types where it varies by column; other types keep what their class
    // sets up.
    if (dataType_ == ftString || dataType_ == ftBytes || dataType_ == ftVarBytes) f->size_ = size_;
    if (dataType_ == ftBCD) {
      f->size_ = size_;
      // A definition without a positive precision gets 18 digits.
      static_cast<TBCDField*>(f)->SetPrecision(precision_ > 0 ? precision_ : 18);
    }
    f->SetRequired(required_);
    f->SetDataSet(dataSet);
  } catch (...) {
    delete f;
    throw;
  }
  return f;
}

IMPLEMENT_CLASS(TFieldDefs) {}
TFieldDefs::TFieldDefs(TPersistent* owner) : TOwnedCollection(owner, TFieldDef::StaticClass()) {}
TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

void TFieldDefs::Add(const std::string& name, TFieldType dataType, Integer size, bool required) {
  if (name.empty()) DatabaseError("Field name missing");
  // Both checks come before the item is added, so a refused name leaves the collection unchanged.
  // "Name" and "NAME" count as duplicates.
  if (IndexOf(name) >= 0) DatabaseError("Duplicate field name '" + name + "'");
  TFieldDef* d = AddFieldDef();
  d->SetName(name);
  d->SetDataType(dataType);
  d->SetSize(size);
  d->SetRequired(required);
  // The new item is already counted, so numbering starts at 1. TDataSet::BindFields uses 0 and -1
  // for fields that have no column.
  d->SetFieldNo(GetCount());
}

TFieldDef* TFieldDefs::GetItems(Integer i) const { return static_cast<TFieldDef*>(GetItem(i)); }

Integer TFieldDefs::IndexOf(const std::string& name) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (AnsiSameText(GetItems(i)->GetName(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const {
  Integer i = IndexOf(name);
  if (i < 0) DatabaseError("Field '" + name + "' not found");
  return GetItems(i);
}

void TFieldDefs::Update() {
  // Does nothing when the owner is not a dataset. An open dataset also leaves the definitions as
  // they are.
  if (auto* dataSet = dynamic_cast<TDataSet*>(GetOwner())) dataSet->UpdateFieldDefs();
}

IMPLEMENT_CLASS(TIndexDef) {}
TIndexDef::TIndexDef(TCollection* collection) : TCollectionItem(collection) {}
TIndexDef::~TIndexDef() = default;

IMPLEMENT_CLASS(TIndexDefs) {}
TIndexDefs::TIndexDefs(TPersistent* owner) : TOwnedCollection(owner, TIndexDef::StaticClass()) {}
TIndexDefs::~TIndexDefs() = default;

void TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
  // Several indexes may have an empty name; other names must be unique regardless of case.
  if (IndexOf(name) >= 0 && !name.empty()) DatabaseError("Duplicate index name '" + name + "'");
  auto* d = static_cast<TIndexDef*>(TCollection::Add());
  d->SetName(name);
  d->SetFields(fields);
  d->SetOptions(options);
}

TIndexDef* TIndexDefs::GetItems(Integer i) const { return static_cast<TIndexDef*>(GetItem(i)); }

Integer TIndexDefs::IndexOf(const std::string& name) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (AnsiSameText(GetItems(i)->GetName(), name)) return i;
  return -1;
}

TIndexDef* TIndexDefs::FindIndexForFields(const std::string& fields) const {
  TIndexDef* d = GetIndexForFields(fields, false);
  // Throws, so the pointer returned below is not null.
  if (!d) DatabaseError("No index for fields '" + fields + "'");
  return d;
}

// Finds the first index whose field list equals the wanted one or begins with it. Blanks and field
// order count, since the lists are compared as text apart from case.
TIndexDef* TIndexDefs::GetIndexForFields(const std::string& fields, bool) const {
  std::string want = AnsiUpperCase(fields);
  for (Integer i = 0; i < GetCount(); ++i) {
    std::string have = AnsiUpperCase(GetItems(i)->GetFields());
    // The semicolon test stops a match in the middle of a name: "A" matches an index on "A;B" but
    // not one on "AB".
    if (have == want || (have.size() > want.size() && have.compare(0, want.size(), want) == 0 && have[want.size()] == ';'))
      return GetItems(i);
  }
  return nullptr;
}

void TIndexDefs::Update() {}
