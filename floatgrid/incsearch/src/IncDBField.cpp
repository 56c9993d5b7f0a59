// What Brenwickset's data-aware combos do alike with their field and their grid.
#include "IncDBField.h"

#include <vcl/Grids.h>
#include <win/Windows.h>

namespace brenwick {

void UnhookFieldLink(TFieldDataLink* link) {
  link->OnActiveChange = nullptr;
  link->OnDataChange = nullptr;
  link->OnUpdateData = nullptr;
}

void EditField(TFieldDataLink* link) {
  // Abort raises the silent EAbort, so the caller stops without a message.
  if (!link->Edit()) Abort();
  link->Modified();
}

void EditFieldForText(TFieldDataLink* link, bool& textModified, bool& searchReady) {
  try {
    EditField(link);
    textModified = true;
  } catch (...) {
    textModified = false;
    // searchReady is raised because the reset comes back through the combo's data handlers, which
    // ignore a change while it is off. A failure in the reset is dropped, so that the first error
    // is the one passed on.
    WithFlag(searchReady, true, [&] {
      try {
        link->Reset();
      } catch (...) {
      }
    });
    throw;
  }
}

void PassEscapeToGrid(TWinControl* combo, bool textModified) {
  TWinControl* parent = combo->GetParent();
  if (textModified || !dynamic_cast<TCustomGrid*>(parent)) return;
  if (parent->HandleAllocated()) SendMessage(parent->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  if (parent->CanFocus()) parent->SetFocus();
}

bool ForgetRemoved(TComponent* component, TFieldDataLink* link, TIncGridParent* gridParent) {
  // Compared before the link lets go of its source, since afterwards the answer would be lost.
  const bool linked = link && component == link->GetDataSource();
  if (linked) link->SetDataSource(nullptr);
  if (gridParent && component == gridParent->GetGrid()) gridParent->SetGrid(nullptr);
  return linked;
}

void AttachToGridOnLoad(TComponent* combo, TIncGridParent* gridParent) {
  if (!combo->GetComponentState().Contains(csDesigning) && gridParent->GetGrid() && !gridParent->GetField().empty())
    gridParent->Attach();
}

}  // namespace brenwick
