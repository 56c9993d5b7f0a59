// The about box of the Havelinset package.
#include <havelinset/HavelinAbt.h>

#include <classes/Published.h>
#include <vcl/StdCtrls.h>

IMPLEMENT_CLASS(THavelinAbout) { PublishedMethod("FormShow", &THavelinAbout::FormShow); }

THavelinAbout::THavelinAbout(TComponent* owner) : TForm(owner) {
  SetName("HavelinAbout");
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

  ProductName = new TLabel(this);
  ProductName->SetName("ProductName");
  ProductName->SetParent(Panel);
  ProductName->SetLeft(16);
  ProductName->SetTop(24);
  ProductName->GetFont()->SetStyle(TFontStyles{fsBold});
  ProductName->SetCaption("Havelin with grid support");

  Version = new TLabel(this);
  Version->SetName("Version");
  Version->SetParent(Panel);
  Version->SetLeft(16);
  Version->SetTop(48);
  Version->GetFont()->SetStyle(TFontStyles{fsBold});
  Version->SetCaption("Version 1.1");

  int top = 88;
  for (const char* text : {"THavelin, a data-aware image with an",
                           "enlarged view. The view opens on a click,",
                           "a double click, the focus or when the mouse",
                           "rests over the image, and shows the picture",
                           "at its own size, a percentage or a fixed size.",
                           "Over a data grid it floats in a column and",
                           "enlarges the picture of any row.",
                           "Plennard components."}) {
    auto* line = new TLabel(this);
    line->SetParent(Panel);
    line->SetLeft(16);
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

  OnShow = {this, &THavelinAbout::FormShow};
}

void THavelinAbout::FormShow(TObject*) {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(GetComponents(i))) {
      label->SetAutoSize(!label->GetAutoSize());
      label->SetAutoSize(!label->GetAutoSize());
    }
}
