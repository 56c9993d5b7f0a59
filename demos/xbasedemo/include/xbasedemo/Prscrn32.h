// TPrintScreen: captures the whole screen and, as its OnPrint handler decides, prints the
// capture, copies it to the clipboard or saves it as a bitmap file. PrintScreen() runs the
// first TPrintScreen of the application's main form, so any unit can trigger it.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <vcl/Printers.h>

ENUM_TYPE_INFO(TPrinterOrientation, poPortrait, poLandscape)
ENUM_TYPE_INFO(TPrintScale, poNone, poProportional, poPrintToFit)

enum TPSOperation : unsigned char { psNone = 0, psPrint = 1, psClipboard = 2, psSaveToFile = 3 };

using TPSProc = TEvent<void(TObject* Sender, TPSOperation& Op)>;

class TPrintScreen : public TComponent {
  DECLARE_CLASS(TPrintScreen, TComponent)
public:
  explicit TPrintScreen(TComponent* owner);

  bool GetAutoPrint() const { return autoPrint_; }
  void SetAutoPrint(bool v) { autoPrint_ = v; }
  bool GetChangeCursor() const { return changeCursor_; }
  void SetChangeCursor(bool v) { changeCursor_ = v; }
  TPrinterOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation v) { orientation_ = v; }
  TPrintScale GetPrintScale() const { return printScale_; }
  void SetPrintScale(TPrintScale v) { printScale_ = v; }
  TPSProc OnPrint;

  // Captures the screen and carries out the operation the handler chooses (printing without a
  // handler). A handler that leaves the operation unset gets psNone. True when the operation
  // was carried out; false for psNone and for a print or save dialog the user cancelled.
  bool CaptureScreen();

private:
  bool autoPrint_ = true;
  bool changeCursor_ = true;
  TPrinterOrientation orientation_ = poLandscape;
  TPrintScale printScale_ = poPrintToFit;
};

// Runs CaptureScreen of the first TPrintScreen among the main form's components; nothing
// without a main form or without such a component. True when that run carried out its operation.
bool PrintScreen();
