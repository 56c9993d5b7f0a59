// The screen print component.
#include <xbasedemo/Prscrn32.h>

#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/Graphic.h>
#include <vcl/Clipbrd.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/PrintDialogs.h>
#include <vcl/StdExtCtrls.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <memory>

// Copies the whole desktop into a bitmap, then lets the OnPrint handler pick its fate: a printout
// by way of an off-screen form, the clipboard or a bitmap file. The free function walks the main
// form's components and hands back the result of the first one that fits. The screen is copied
// before a dialog can open, so the dialogs of a run are not in its own capture.
TPrintScreen::TPrintScreen(TComponent* owner) : TComponent(owner) {}

namespace {

// Puts the screen cursor back to the default when the work ends, however it ends.
struct CursorGuard {
  bool active;
  ~CursorGuard() {
    if (active) Screen->SetCursor(crDefault);
  }
};

void Hourglass(bool changeCursor) {
  if (changeCursor) Screen->SetCursor(crHourGlass);
}

}  // namespace

bool TPrintScreen::CaptureScreen() {
  const int width = Screen->GetWidth(), height = Screen->GetHeight();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  HWND desktop = GetDesktopWindow();
  HDC screenDc = GetDC(desktop);
  BitBlt(bitmap->GetCanvas()->GetHandle(), 0, 0, width, height, screenDc, 0, 0, SRCCOPY);
  ReleaseDC(desktop, screenDc);

  CursorGuard cursor{changeCursor_};
  // The form that carries the capture to the printer, outside the visible screen.
  std::unique_ptr<TForm> form(new TForm(this));
  form->SetBorderStyle(bsNone);
  form->SetBorderIcons(TBorderIcons{});
  // A 1024 x 768 screen gives -1034, -778, so even at its final size the form ends 10 pixels left
  // of and above the screen.
  form->SetBounds(-(width + 10), -(height + 10), form->GetWidth(), form->GetHeight());
  form->SetClientWidth(273);
  form->SetClientHeight(427);
  auto* image = new TImage(form.get());
  image->SetParent(form.get());
  image->SetAlign(alClient);
  image->GetPicture()->SetGraphic(bitmap.get());
  // The form has no border, so the alClient image grows with it to the full size of the capture.
  form->SetWidth(width);
  form->SetHeight(height);

  auto print = [&](bool hideAfter) {
    // The component's orientation is applied only when the dialog is skipped.
    if (autoPrint_) {
      Printer()->SetOrientation(orientation_);
    } else {
      TPrintDialog dialog(nullptr);
      if (!dialog.Execute()) return false;
    }
    // Set after the dialog, so a cancelled print shows no hourglass.
    Hourglass(changeCursor_);
    form->Show();
    PrintForm(form.get(), printScale_);
    if (hideAfter) form->Hide();
    return true;
  };

  if (!OnPrint) return print(false);
  TPSOperation op = psNone;
  OnPrint(this, op);
  switch (op) {
    case psPrint: return print(true);
    case psClipboard: {
      Hourglass(changeCursor_);
      Clipboard()->Assign(bitmap.get());
      return true;
    }
    case psSaveToFile: {
      TSaveDialog dialog(nullptr);
      dialog.SetFilter("Bitmap Files|*.BMP");
      dialog.SetDefaultExt("BMP");
      dialog.SetFileName("Screen.bmp");
      if (!dialog.Execute()) return false;
      Hourglass(changeCursor_);
      bitmap->SaveToFile(dialog.GetFileName());
      return true;
    }
    default: return false;
  }
}

bool PrintScreen() {
  TCustomForm* main = Application->GetMainForm();
  if (main == nullptr) return false;
  for (int i = 0; i < main->GetComponentCount(); ++i)
    if (auto* ps = dynamic_cast<TPrintScreen*>(main->GetComponents(i))) return ps->CaptureScreen();
  return false;
}

IMPLEMENT_CLASS(TPrintScreen) {
  // These defaults equal the member initialisers in the header; change both together.
  Published<&TPrintScreen::GetAutoPrint, &TPrintScreen::SetAutoPrint>("AutoPrint", true);
  Published<&TPrintScreen::GetChangeCursor, &TPrintScreen::SetChangeCursor>("ChangeCursor", true);
  Published<&TPrintScreen::GetOrientation, &TPrintScreen::SetOrientation>("Orientation", poLandscape);
  Published<&TPrintScreen::GetPrintScale, &TPrintScreen::SetPrintScale>("PrintScale", poPrintToFit);
  Published<&TPrintScreen::OnPrint>("OnPrint");
}
