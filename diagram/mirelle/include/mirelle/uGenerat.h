// The data-class generation dialog: a class name, the generated text in a memo, and saving
// it as an include file. The property types are picked in the Class Properties dialog.
#pragma once
#include <vcl/Forms.h>

class TEdit;
class TMemo;
class TButton;
class TSaveDialog;
class TQZVertexStyle;

class TfrmGenerate : public TForm {
  DECLARE_CLASS(TfrmGenerate, TForm)
public:
  explicit TfrmGenerate(TComponent* owner);

  // The vertex style to generate for (a reference, not owned).
  void SetVertexStyle(TQZVertexStyle* style) { style_ = style; }
  TQZVertexStyle* GetVertexStyle() const { return style_; }

  TEdit* edClassname = nullptr;
  TMemo* mSource = nullptr;
  TButton* btnGenerate = nullptr;
  TButton* btnSave = nullptr;
  TButton* btnClose = nullptr;
  TSaveDialog* SD = nullptr;

  void FormShow(TObject* sender);
  void GenerateClick(TObject* sender);
  void SaveClick(TObject* sender);
  void CloseClick(TObject* sender);

private:
  TQZVertexStyle* style_ = nullptr;
};

extern TfrmGenerate* frmGenerate;
