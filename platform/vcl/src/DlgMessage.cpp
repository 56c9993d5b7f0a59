// Message dialogs and input boxes.
#include "DlgInternal.h"

#include <classes/Published.h>
#include <gdi/Color.h>
#include <win/System.h>

#include <algorithm>
#include <memory>

namespace vcl::dialogs {
namespace {

// The icon of a message dialog, painted for its type.
class TDlgIcon : public TGraphicControl {
  DECLARE_CLASS(TDlgIcon, TGraphicControl)
public:
  explicit TDlgIcon(TComponent* owner) : TGraphicControl(owner) {}
  TMsgDlgType kind = mtInformation;

protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetWidth(1);
    // The mark is centred in the 32 by 32 box: text measuring 10 by 24 goes to x = (32 - 10) / 2 =
    // 11 and y = 4. On the warning triangle it sits 3 lower, at y = 7, nearer the wide part of the
    // shape.
    auto mark = [&](const char* text, TColor color) {
      c->GetFont()->SetName("DejaVu Sans");
      c->GetFont()->SetSize(16);
      c->GetFont()->SetStyle(TFontStyles{fsBold});
      c->GetFont()->SetColor(color);
      // A clear brush keeps the text from painting a filled box over the shape, so the shape has
      // to be drawn before mark is called.
      c->GetBrush()->SetStyle(bsClear);
      TSize size = c->TextExtent(text);
      c->TextOut((32 - size.cx) / 2, (32 - size.cy) / 2 + (kind == mtWarning ? 3 : 0), text);
    };
    switch (kind) {
      case mtWarning: {
        c->GetBrush()->SetColor(clYellow);
        std::vector<TPoint> triangle{{16, 1}, {31, 30}, {1, 30}};
        c->Polygon(triangle);
        mark("!", clBlack);
        break;
      }
      case mtError:
        c->GetBrush()->SetColor(clRed);
        c->Ellipse(0, 0, 32, 32);
        // The cross is two thick white strokes over the red disc; the black pen of width 1 set
        // above has by then drawn the outline.
        c->GetPen()->SetColor(clWhite);
        c->GetPen()->SetWidth(4);
        c->MoveTo(10, 10);
        c->LineTo(22, 22);
        c->MoveTo(22, 10);
        c->LineTo(10, 22);
        break;
      case mtInformation:
        c->GetBrush()->SetColor(clWhite);
        c->Ellipse(0, 0, 32, 32);
        mark("i", clBlue);
        break;
      case mtConfirmation:
        c->GetBrush()->SetColor(clWhite);
        c->Ellipse(0, 0, 32, 32);
        mark("?", clBlue);
        break;
      case mtCustom:
        break;
    }
  }
};
IMPLEMENT_CLASS(TDlgIcon) {}

// Indexed by TMsgDlgType, so the order must follow that enumeration. The last entry only keeps the
// place of mtCustom, whose caption CreateMessageDialog takes from the application's title.
const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
// This array, kButtonCaptions and kResults are all indexed by TMsgDlgBtn, from mbYes to mbHelp; a
// new button needs an entry at the same position in each. The names here become component names,
// by which the Help and default buttons are found again.
const char* const kButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "Help"};
const char* const kButtonCaptions[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "&Help"};
// Help carries mrNone, which does not end a modal form, so the dialog stays up while help is
// shown.
const TModalResult kResults[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNone};

// The help button asks for the dialog's help context.
class THelpClick : public TObject {
public:
  int context = 0;
  void Click(TObject*) {
    if (Application) Application->HelpContext(context);
  }
};

}  // namespace
}  // namespace vcl::dialogs

using namespace vcl::dialogs;

// Builds the form without showing it and hands it to the caller; MessageDlgPos frees it after the
// run. Sizes are worked out first, from the message, the buttons and the caption, and the controls
// are then placed by them.
TForm* CreateMessageDialog(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons) {
  std::string caption = dlgType == mtCustom ? (Application ? Application->GetTitle() : std::string())
                                            : std::string(kCaptions[dlgType]);
  TForm* form = NewDialogForm(caption);
  const int margin = 8, gap = 8, buttonWidth = 75, buttonHeight = 25;
  int iconSize = dlgType == mtCustom ? 0 : 32;
  // Text wraps at half the screen but not below 200 pixels: a screen 1024 wide gives 512, one 320
  // wide gives 200.
  int maxText = std::max(200, (Screen ? Screen->GetWidth() : 640) / 2);
  TSize text = MeasureText(form, msg, maxText);
  std::vector<TMsgDlgBtn> list;
  // Walking the enumeration fixes the order on screen: buttons stand in TMsgDlgBtn order, however
  // the caller listed them.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(TMsgDlgBtn(b))) list.push_back(TMsgDlgBtn(b));
  // At least one button also keeps the width below from going negative, since no buttons would
  // give 0 - 8.
  if (list.empty()) list.push_back(mbOK);
  int buttonsWidth = int(list.size()) * buttonWidth + (int(list.size()) - 1) * gap;
  int textLeft = margin + (iconSize ? iconSize + margin * 2 : 0);
  // The widest of three needs wins. With an icon, textLeft is 8 + 32 + 16 = 56, so text 100 wide
  // needs 164; Yes and No need 2 * 75 + 8 + 16 = 174, which wins unless the caption needs more.
  int clientWidth = std::max({textLeft + text.cx + margin, buttonsWidth + 2 * margin, CaptionClientWidth(caption)});
  int top = margin + std::max(iconSize, text.cy) + margin * 2;
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(top + buttonHeight + margin);
  if (iconSize) {
    auto* icon = AddControl<TDlgIcon>(form, form, "Image", margin, margin, 32, 32);
    icon->kind = dlgType;
  }
  auto* label = AddControl<TLabel>(form, form, "Message", textLeft, margin, text.cx, text.cy);
  label->SetWordWrap(true);
  label->SetAutoSize(false);
  // An ampersand in the message is shown as it is, not taken as an accelerator mark.
  label->SetShowAccelChar(false);
  label->SetCaption(msg);
  // Set again after the properties above, so the label ends at the measured size even if one of
  // them, or the caption, resized it.
  label->SetBounds(textLeft, margin, text.cx, text.cy);
  TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
  // Centres the row of buttons: with a client width of 174 and 158 of buttons it starts at x = 8.
  int x = (clientWidth - buttonsWidth) / 2;
  for (TMsgDlgBtn b : list) {
    // Abort and All would share Alt+A: All then takes Alt+L, so each key leads to one button.
    const std::string text = b == mbAll && buttons.Contains(mbAbort) ? "A&ll" : kButtonCaptions[b];
    TButton* button = AddButton(form, kButtonNames[b], text, x, top, kResults[b], b == defaultButton,
                                b == cancelButton);
    if (b == mbHelp) {
      auto* help = new THelpClick;
      button->OnClick = TNotifyEvent(help, &THelpClick::Click);
      // The handler lives as long as the form: freed with it through a small owner.
      struct THolder : TComponent {
        THelpClick* click;
        explicit THolder(TComponent* owner, THelpClick* c) : TComponent(owner), click(c) {}
        ~THolder() override { delete click; }
      };
      new THolder(form, help);
    }
    x += buttonWidth + gap;
  }
  // The default button has the focus first, as in the platform's boxes: first in tab order.
  if (auto* b = dynamic_cast<TWinControl*>(form->FindComponent(kButtonNames[defaultButton]))) b->SetTabOrder(0);
  return form;
}

int MessageDlgPos(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Longint helpCtx, int x,
                  int y) {
  TForm* form = CreateMessageDialog(msg, dlgType, buttons);
  std::unique_ptr<TForm> formOwner(form);  // freed however the dialog ends
  int result = mrCancel;
  form->SetHelpContext(helpCtx);
  // CreateMessageDialog leaves the context at 0 and returns only the form, so the click object is
  // reached through the button's event. Without a Help button both casts are skipped.
  if (auto* help = dynamic_cast<TButton*>(form->FindComponent("Help")))
    if (auto* click = dynamic_cast<THelpClick*>(help->OnClick.GetMethod().Data))
      click->context = helpCtx;
  // Both coordinates must be zero or more to count; MessageDlg passes -1 for each, which leaves
  // the form's own placement. poDesigned makes the form keep the Left and Top given here.
  if (x >= 0 && y >= 0) {
    form->SetPosition(poDesigned);
    form->SetLeft(x);
    form->SetTop(y);
  }
  result = RunModal(form);
  return result;
}

int MessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Longint helpCtx) {
  return MessageDlgPos(msg, dlgType, buttons, helpCtx, -1, -1);
}

void ShowMessagePos(const std::string& msg, int x, int y) { MessageDlgPos(msg, mtCustom, TMsgDlgButtons{mbOK}, 0, x, y); }
void ShowMessage(const std::string& msg) { ShowMessagePos(msg, -1, -1); }

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return InputQuery(caption, prompt, value, '\0');
}

// Changes value only when the dialog ends with mrOk; after any other result the caller's string is
// as it was and false is returned. A passwordChar of zero shows the typed text plainly.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, char passwordChar) {
  TForm* form = NewDialogForm(caption);
  std::unique_ptr<TForm> formOwner(form);  // freed however the dialog ends
  bool ok = false;
  const int margin = 8;
  TSize promptSize = MeasureText(form, prompt, 0);
  // The prompt is measured without wrapping, so a long one widens the dialog; a short one still
  // leaves 240 pixels.
  int width = std::max(240, promptSize.cx + 2 * margin);
  auto* label = AddControl<TLabel>(form, form, "Prompt", margin, margin, promptSize.cx, promptSize.cy);
  label->SetCaption(prompt);
  int editTop = margin + promptSize.cy + 4;
  auto* edit = AddControl<TEdit>(form, form, "Edit", margin, editTop, width - 2 * margin, 21);
  edit->SetMaxLength(255);
  edit->SetPasswordChar(passwordChar);
  edit->SetText(value);
  label->SetFocusControl(edit);
  int buttonTop = edit->GetTop() + edit->GetHeight() + 12;
  // The two buttons lie either side of the middle with 8 between them: at width 240, OK covers 41
  // to 116 and Cancel starts at 124.
  AddButton(form, "OK", "OK", width / 2 - 75 - 4, buttonTop, mrOk, true, false);
  AddButton(form, "Cancel", "Cancel", width / 2 + 4, buttonTop, mrCancel, false, true);
  form->SetClientWidth(width);
  form->SetClientHeight(buttonTop + 25 + margin);
  if (RunModal(form) == mrOk) {
    value = edit->GetText();
    ok = true;
  }
  return ok;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  std::string value = defaultValue;
  // The result can be ignored, because InputQuery leaves value at the default when the user
  // cancels.
  InputQuery(caption, prompt, value);
  return value;
}
