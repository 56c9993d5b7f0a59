/*
 * Gives the components used by the streaming and property tests their published members, so that
 * code knowing only a name can reach them. In the IMPLEMENT_CLASS blocks, a second argument to
 * Published supplies the default recorded for that property. TTestPart owns its font, lines and
 * items and copies into them when they are set, while Buddy and Source only refer to other
 * components and are cleared in Notification when those are removed. Values that are not published
 * travel through DefineProperties, whose read and write halves must agree on the layout. Loaded
 * records what it saw, so a test can check it afterwards.
 */
#include "TestClasses.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <rtl/Streams.h>

IMPLEMENT_CLASS(TTestFont) {
  Published<&TTestFont::GetName, &TTestFont::SetName>("Name");
  Published<&TTestFont::Size>("Size", 8);
  Published<&TTestFont::Style>("Style", TTestStyles{});
  Published<&TTestFont::Color>("Color", clWindowText).Type(TypeInfo_TColor());
}

void TTestFont::Assign(TPersistent* source) {
  // Null fails this cast as well, so it ends in the inherited Assign, which raises EConvertError.
  if (auto* f = dynamic_cast<TTestFont*>(source)) {
    Name = f->Name;
    Size = f->Size;
    Style = f->Style;
    Color = f->Color;
    return;
  }
  TPersistent::Assign(source);
}

IMPLEMENT_CLASS(TTestItem) {
  Published<&TTestItem::Caption>("Caption");
  Published<&TTestItem::Width>("Width", 50);
  Published<&TTestItem::Link>("Link");
}

void TTestItem::Assign(TPersistent* source) {
  if (auto* i = dynamic_cast<TTestItem*>(source)) {
    Caption = i->Caption;
    Width = i->Width;
    // The pointer is copied, so both items then refer to the same component.
    Link = i->Link;
    return;
  }
  TCollectionItem::Assign(source);
}

IMPLEMENT_CLASS(TTestPart) {
  Published<&TTestPart::Int>("Int", 0);
  Published<&TTestPart::Big>("Big", 0);
  Published<&TTestPart::Flag>("Flag", false);
  Published<&TTestPart::Letter>("Letter", '\0');
  Published<&TTestPart::Kind>("Kind", tkdNone);
  Published<&TTestPart::Kinds>("Kinds", TTestKinds{});
  // No default is given here, so the property information holds NoDefault.
  Published<&TTestPart::Ratio>("Ratio");
  Published<&TTestPart::Single>("Single");
  Published<&TTestPart::Money>("Money");
  Published<&TTestPart::When>("When").Type(TypeInfo_TDateTime());
  Published<&TTestPart::GetText, &TTestPart::SetText>("Text");
  Published<&TTestPart::Color>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TTestPart::Cursor>("Cursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TTestPart::ShortCut>("ShortCut", 0).Type(TypeInfo_TShortCut());
  Published<&TTestPart::GetFont, &TTestPart::SetFont>("Font");
  Published<&TTestPart::GetLines, &TTestPart::SetLines>("Lines");
  Published<&TTestPart::GetItems, &TTestPart::SetItems>("Items");
  Published<&TTestPart::GetBuddy, &TTestPart::SetBuddy>("Buddy");
  Published<&TTestPart::Source>("Source");
  Published<&TTestPart::OnChange>("OnChange");
  Published<&TTestPart::OnAsk>("OnAsk");
}

TTestPart::TTestPart(TComponent* owner)
    : TComponent(owner),
      font_(std::make_unique<TTestFont>()),
      lines_(std::make_unique<TStringList>()),
      items_(std::make_unique<TCollection>(TTestItem::StaticClass())) {
  LoadingInConstructor = GetComponentState().Contains(csLoading);
}

TTestPart::~TTestPart() = default;

void TTestPart::SetBuddy(TTestPart* value) {
  if (Buddy == value) return;
  // The old buddy must be told before the pointer is overwritten, as nothing refers to it
  // afterwards.
  if (Buddy) Buddy->RemoveFreeNotification(this);
  Buddy = value;
  if (Buddy) Buddy->FreeNotification(this);
}

void TTestPart::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) {
    // Both members are tested, since Buddy and Source can be the same component.
    if (component == Buddy) Buddy = nullptr;
    if (component == Source) Source = nullptr;
  }
}

void TTestPart::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
  BuddyAtLoaded = Buddy;
}

void TTestPart::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  filer->DefineBinaryProperty(
      "Blob",
      [this](TStream* s) {
        // The string gets its full size first because ReadBuffer writes straight into its storage.
        Blob.assign(static_cast<std::size_t>(s->GetSize()), '\0');
        s->ReadBuffer(Blob.data(), static_cast<Longint>(Blob.size()));
      },
      [this](TStream* s) { s->WriteBuffer(Blob.data(), static_cast<Longint>(Blob.size())); }, !Blob.empty());
  filer->DefineProperty(
      "Extra",
      [this](TReader* r) {
        // Cleared first, so that reading into a used part replaces the old numbers instead of
        // adding to them.
        Extra.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) Extra.push_back(r->ReadInteger());
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        // No count is written: the list markers bound the values, and the reader goes on until
        // EndOfList.
        w->WriteListBegin();
        for (Integer v : Extra) w->WriteInteger(v);
        w->WriteListEnd();
      },
      !Extra.empty());
}

IMPLEMENT_CLASS(TTestModule) {
  PublishedMethod("PartChanged", &TTestModule::PartChanged);
  PublishedMethod("AskHandler", &TTestModule::AskHandler);
  PublishedMethod("OtherChanged", &TTestModule::OtherChanged);
}

void TTestModule::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetComponentCount(); ++i)
    if (!GetComponents(i)->HasParent()) proc(GetComponents(i));
}

void TTestModule::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

IMPLEMENT_CLASS(TTestModule2) {}

IMPLEMENT_CLASS(TTestHolder) {}

void RegisterTestClasses() {
  RegisterClasses({TTestPart::StaticClass(), TTestModule::StaticClass(), TTestModule2::StaticClass(),
                   TTestHolder::StaticClass()});
}
