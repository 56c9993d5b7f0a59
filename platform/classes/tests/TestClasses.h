// Components used by the tests: a data-module-like root, a part with a published property of
// every kind, a persistent sub-object and a collection item.
#pragma once
#include <classes/Collection.h>
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/GraphicsTypes.h>
#include <classes/TypInfo.h>
#include <rtl/Currency.h>
#include <rtl/StringList.h>

#include <memory>
#include <string>
#include <vector>

enum TTestKind { tkdNone, tkdFirst, tkdSecond, tkdThird };
ENUM_TYPE_INFO(TTestKind, tkdNone, tkdFirst, tkdSecond, tkdThird)
using TTestKinds = SetOf<TTestKind>;

enum TTestStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ENUM_TYPE_INFO(TTestStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TTestStyles = SetOf<TTestStyle>;

using TAskEvent = TEvent<void(TObject* Sender, bool& Allow)>;

// A font-like sub-object, written as "Font.Name" and so on.
class TTestFont : public TPersistent {
  DECLARE_CLASS(TTestFont, TPersistent)
public:
  std::string Name = "MS Sans Serif";
  Integer Size = 8;
  TTestStyles Style;
  TColor Color = clWindowText;
  void Assign(TPersistent* source) override;
  const std::string& GetName() const { return Name; }
  void SetName(const std::string& v) { Name = v; }
};

class TTestItem : public TCollectionItem {
  DECLARE_CLASS(TTestItem, TCollectionItem)
public:
  explicit TTestItem(TCollection* collection) : TCollectionItem(collection) {}
  std::string Caption;
  Integer Width = 50;
  TComponent* Link = nullptr;
  void Assign(TPersistent* source) override;
};

// Every kind of published property.
class TTestPart : public TComponent {
  DECLARE_CLASS(TTestPart, TComponent)
public:
  explicit TTestPart(TComponent* owner);
  ~TTestPart() override;

  Integer Int = 0;
  Int64 Big = 0;
  bool Flag = false;
  char Letter = 0;
  TTestKind Kind = tkdNone;
  TTestKinds Kinds;
  double Ratio = 0;
  float Single = 0;
  Currency Money;
  TDateTime When = 0;
  std::string Text;
  TColor Color = clBtnFace;
  TCursor Cursor = crDefault;
  TShortCut ShortCut = 0;
  TTestPart* Buddy = nullptr;
  TComponent* Source = nullptr;
  TNotifyEvent OnChange;
  TAskEvent OnAsk;
  std::string Blob;               // written by DefineBinaryProperty "Blob"
  std::vector<Integer> Extra;     // written by DefineProperty "Extra" as a list

  TTestFont* GetFont() const { return font_.get(); }
  void SetFont(TTestFont* value) { font_->Assign(value); }
  TStringList* GetLines() const { return lines_.get(); }
  void SetLines(TStringList* value) { lines_->Assign(value); }
  TCollection* GetItems() const { return items_.get(); }
  void SetItems(TCollection* value) { items_->Assign(value); }
  TTestPart* GetBuddy() const { return Buddy; }
  void SetBuddy(TTestPart* value);
  const std::string& GetText() const { return Text; }
  void SetText(const std::string& value) { Text = value; }

  void DefineProperties(TFiler* filer) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

  // What Loaded saw.
  int LoadedCount = 0;
  TTestPart* BuddyAtLoaded = nullptr;
  bool LoadingInConstructor = false;

private:
  std::unique_ptr<TTestFont> font_;
  std::unique_ptr<TStringList> lines_;
  std::unique_ptr<TCollection> items_;
};

// A non-visual root, as a data module is: it writes the components it owns as its
// children and binds events to its published methods.
class TTestModule : public TComponent {
  DECLARE_CLASS(TTestModule, TComponent)
public:
  explicit TTestModule(TComponent* owner) : TComponent(owner) {}
  void GetChildren(TGetChildProc proc, TComponent* root) override;
  void Loaded() override;

  void PartChanged(TObject* sender) { changed.push_back(sender); }
  void AskHandler(TObject*, bool& allow) { allow = false; }
  void OtherChanged(TObject* sender) { changed.push_back(sender); changed.push_back(nullptr); }

  std::vector<TObject*> changed;
  int LoadedCount = 0;
};

// A module whose form is its ancestor's plus its own (inherited forms).
class TTestModule2 : public TTestModule {
  DECLARE_CLASS(TTestModule2, TTestModule)
public:
  explicit TTestModule2(TComponent* owner) : TTestModule(owner) {}
};

// Makes a component of its own in its constructor.
class TTestHolder : public TComponent {
  DECLARE_CLASS(TTestHolder, TComponent)
public:
  explicit TTestHolder(TComponent* owner) : TComponent(owner), Inner(new TTestPart(this)) {}
  TTestPart* Inner;
};

void RegisterTestClasses();
