// TDataModule: a container of non-visual components read from its form resource.
#include "Internal.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <rtl/Format.h>
#include <vcl/Forms.h>

IMPLEMENT_CLASS(TDataModule) {
  Published<&TDataModule::OnCreate>("OnCreate");
  Published<&TDataModule::OnDestroy>("OnDestroy");
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
  if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
  Destroying();
  if (created_ && OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  if (Screen) Screen->RemoveDataModule(this);
}

void TDataModule::InitModule() {
  TClass cls = ClassType();
  if (loadedClass_ == cls) return;
  TClass root = loadedClass_ ? loadedClass_ : TDataModule::StaticClass();
  if (cls != TDataModule::StaticClass()) {
    bool found = InitInheritedComponent(this, root);
    if (!found && !loadedClass_) throw EResNotFound(Format("Resource %s not found", {ClassName()}));
  }
  loadedClass_ = cls;
  if (!created_) {
    created_ = true;
    if (OnCreate) OnCreate(this);
  }
}

void TDataModule::GetChildren(TGetChildProc proc, TComponent* root) {
  TComponent::GetChildren(proc, root);
  if (root == this)
    for (int i = 0; i < GetComponentCount(); ++i) {
      TComponent* c = GetComponents(i);
      if (!c->HasParent() || !c->GetParentComponent()) proc(c);
    }
}

// The designer's place of the module window, kept in the stream as "Left", "Top",
// "Width" and "Height" without being published. Its "Left" and "Top" are these, not the
// design place the base class keeps for the components on a form.
void TDataModule::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  bool ancestor = filer->GetAncestor() != nullptr;
  filer->DefineProperty(
      "Left", [this](TReader* r) { designOffset_.x = r->ReadInteger(); },
      [this](TWriter* w) { w->WriteInteger(designOffset_.x); }, !ancestor);
  filer->DefineProperty(
      "Top", [this](TReader* r) { designOffset_.y = r->ReadInteger(); },
      [this](TWriter* w) { w->WriteInteger(designOffset_.y); }, !ancestor);
  filer->DefineProperty(
      "Width", [this](TReader* r) { designSize_.x = r->ReadInteger(); },
      [this](TWriter* w) { w->WriteInteger(designSize_.x); }, !ancestor && designSize_.x != 0);
  filer->DefineProperty(
      "Height", [this](TReader* r) { designSize_.y = r->ReadInteger(); },
      [this](TWriter* w) { w->WriteInteger(designSize_.y); }, !ancestor && designSize_.y != 0);
}
