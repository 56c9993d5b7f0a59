// The about box of the Sorrelbyset package.
#include <sorrelbyset/SorrelbyAbt.h>

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

IMPLEMENT_CLASS(TSorrelbyAboutBox) { PublishedMethod("FormShow", &TSorrelbyAboutBox::FormShow); }

TSorrelbyAboutBox::TSorrelbyAboutBox(TComponent* owner) : TForm(owner) {
  SetName("SorrelbyAboutBox");
  SetCaption("About");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  GetFont()->SetName("MS Sans Serif");
  // 422 by 389 at 120 pixels per inch.
  SetClientWidth(422 * 96 / 120);
  SetClientHeight(389 * 96 / 120);

  Panel = new TGroupBox(this);
  Panel->SetName("Panel");
  Panel->SetParent(this);
  Panel->SetBounds(8, 8, GetClientWidth() - 16, GetClientHeight() - 56);

  ProgramIcon = new TImage(this);
  ProgramIcon->SetName("ProgramIcon");
  ProgramIcon->SetParent(Panel);
  ProgramIcon->SetBounds(16, 20, 24, 24);
  try {
    ProgramIcon->GetPicture()->GetBitmap()->LoadFromResourceName(HInstance, "TSORRELBY");
  } catch (const Exception&) {
  }
  ProgramIcon->SetAutoSize(true);

  ProductName = new TLabel(this);
  ProductName->SetName("ProductName");
  ProductName->SetParent(Panel);
  ProductName->SetLeft(56);
  ProductName->SetTop(24);
  ProductName->GetFont()->SetStyle(TFontStyles{fsBold});
  ProductName->SetCaption("Sorrelby with grid support");

  Version = new TLabel(this);
  Version->SetName("Version");
  Version->SetParent(Panel);
  Version->SetLeft(56);
  Version->SetTop(48);
  Version->GetFont()->SetStyle(TFontStyles{fsBold});
  Version->SetCaption("Version 1.3");

  Notes = new TScrollBox(this);
  Notes->SetName("Notes");
  Notes->SetParent(Panel);
  Notes->SetBounds(16, 80, Panel->GetWidth() - 32, Panel->GetHeight() - 96);
  int top = 4;
  for (const char* text : {"TSorrelby, a data-aware check box",
                           "for data grids. It stands in every row",
                           "of a Boolean column and toggles in the",
                           "focused cell when the grid allows editing.",
                           "Plennard components."}) {
    auto* line = new TLabel(this);
    line->SetParent(Notes);
    line->SetLeft(4);
    line->SetTop(top);
    line->SetCaption(text);
    top += 18;
  }

  OkButton = new TButton(this);
  OkButton->SetName("OkButton");
  OkButton->SetParent(this);
  OkButton->SetBounds((GetClientWidth() - 75) / 2, GetClientHeight() - 40, 75, 25);
  OkButton->SetCaption("OK");
  OkButton->SetDefault(true);
  OkButton->SetModalResult(mrOk);

  OnShow = {this, &TSorrelbyAboutBox::FormShow};
}

void TSorrelbyAboutBox::FormShow(TObject*) {
  for (int i = 0; i < GetComponentCount(); ++i) {
    TComponent* c = GetComponents(i);
    if (auto* image = dynamic_cast<TImage*>(c)) {
      image->SetAutoSize(!image->GetAutoSize());
      image->SetAutoSize(!image->GetAutoSize());
    } else if (auto* label = dynamic_cast<TLabel*>(c)) {
      label->SetAutoSize(!label->GetAutoSize());
      label->SetAutoSize(!label->GetAutoSize());
    }
  }
}
