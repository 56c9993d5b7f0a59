// Undo and redo of the designer: each recorded change keeps the states of the components it
// touched before and after it, and puts them back by name.
#include "DesignState.h"

#include <ide/Designer.h>

#include <classes/Component.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <algorithm>

namespace {
// How many changes can be taken back: the oldest beyond it are forgotten.
constexpr std::size_t kUndoDepth = 100;
}  // namespace

using ide::detail::CaptureState;
using ide::detail::ComponentState;

void TFormDesigner::BeginChange(const std::vector<TComponent*>& touched) {
  if (changeDepth_++ == 0) pending_ = std::make_unique<UndoStep>();
  // An inner change adds what it touches to the outer one.
  for (TComponent* c : touched) {
    if (!c) continue;
    auto& changes = pending_->changes;
    if (std::any_of(changes.begin(), changes.end(), [&](const UndoStep::Change& ch) { return ch.live == c; })) continue;
    UndoStep::Change change;
    change.live = c;
    change.before = CaptureState(form_, c);
    changes.push_back(std::move(change));
    if (c != form_) c->FreeNotification(watcher_);
  }
}

void TFormDesigner::EndChange(const std::vector<TComponent*>& created) {
  if (changeDepth_ == 0) return;
  for (TComponent* c : created) {
    if (!c) continue;
    UndoStep::Change change;
    change.live = c;
    pending_->changes.push_back(std::move(change));
    if (c != form_) c->FreeNotification(watcher_);
  }
  if (--changeDepth_ > 0) return;
  std::unique_ptr<UndoStep> step = std::move(pending_);
  for (UndoStep::Change& ch : step->changes) {
    if (ch.live) {
      ch.after = CaptureState(form_, ch.live);
      const bool hooked =
          std::any_of(savedHooks_.begin(), savedHooks_.end(), [&](const auto& h) { return h.first == ch.live; });
      if (ch.live != form_ && !hooked) ch.live->RemoveFreeNotification(watcher_);
      ch.live = nullptr;
    } else {
      ch.after.name = ch.before.name;  // freed by the change
    }
  }
  // What the change left as it was is no step to take back.
  std::erase_if(step->changes, [](const UndoStep::Change& ch) {
    const ComponentState &b = ch.before, &a = ch.after;
    return b.exists == a.exists && (!b.exists || (b.name == a.name && b.parentName == a.parentName &&
                                                  b.componentIndex == a.componentIndex &&
                                                  b.childOrder == a.childOrder && b.properties == a.properties));
  });
  if (step->changes.empty()) return;
  undo_.push_back(std::move(step));
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
  redo_.clear();
}

void TFormDesigner::BeginDelete(const std::vector<TComponent*>& doomed) {
  std::vector<TComponent*> touched = doomed;
  for (TComponent* c : ide::detail::ComponentsReferringTo(form_, doomed)) touched.push_back(c);
  BeginChange(touched);
}

bool TFormDesigner::CanUndo() const { return !undo_.empty(); }
bool TFormDesigner::CanRedo() const { return !redo_.empty(); }

std::vector<TComponent*> TFormDesigner::Undo() {
  if (undo_.empty() || changeDepth_ > 0) return {};
  std::unique_ptr<UndoStep> step = std::move(undo_.back());
  undo_.pop_back();
  std::vector<TComponent*> shown = ApplyStep(*step, true);
  redo_.push_back(std::move(step));
  Modified();
  return shown;
}

std::vector<TComponent*> TFormDesigner::Redo() {
  if (redo_.empty() || changeDepth_ > 0) return {};
  std::unique_ptr<UndoStep> step = std::move(redo_.back());
  redo_.pop_back();
  std::vector<TComponent*> shown = ApplyStep(*step, false);
  undo_.push_back(std::move(step));
  Modified();
  return shown;
}

std::vector<TComponent*> TFormDesigner::ApplyStep(UndoStep& step, bool before) {
  auto targetOf = [&](UndoStep::Change& ch) -> const ComponentState& { return before ? ch.before : ch.after; };
  auto sourceOf = [&](UndoStep::Change& ch) -> const ComponentState& { return before ? ch.after : ch.before; };
  // What the step made goes first (a control held by another goes with it).
  for (UndoStep::Change& ch : step.changes)
    if (!targetOf(ch).exists && sourceOf(ch).exists)
      if (TComponent* c = GetComponent(sourceOf(ch).name); c && c != form_) delete c;
  // Then what it changed or freed, each once its parent is there (a control that came back
  // with the control holding it is only given its state).
  std::vector<UndoStep::Change*> todo;
  for (UndoStep::Change& ch : step.changes)
    if (targetOf(ch).exists) todo.push_back(&ch);
  std::vector<std::pair<TComponent*, const ComponentState*>> restored;
  for (bool progress = true; progress && !todo.empty();) {
    progress = false;
    for (auto it = todo.begin(); it != todo.end();) {
      const ComponentState& target = targetOf(**it);
      const ComponentState& source = sourceOf(**it);
      TComponent* c = GetComponent(source.exists ? source.name : target.name);
      TWinControl* parent =
          target.parentName.empty() ? form_ : dynamic_cast<TWinControl*>(GetComponent(target.parentName));
      if (!parent) {
        ++it;  // its parent comes back later in this loop
        continue;
      }
      if (!c && !target.whole.empty()) {
        std::vector<TComponent*> read = ide::detail::ReadComponentStreams(form_, parent, target.whole, {});
        c = read.empty() ? nullptr : read.front();
      } else if (c) {
        if (c->GetName() != target.name) c->SetName(target.name);
        ide::detail::RestoreProperties(form_, c, ide::detail::PropertiesStream(form_, c), target.properties);
        auto* control = dynamic_cast<TControl*>(c);
        if (control && c != form_ && control->GetParent() != parent) control->SetParent(parent);
      }
      if (c) restored.emplace_back(c, &target);
      it = todo.erase(it);
      progress = true;
    }
  }
  std::sort(restored.begin(), restored.end(),
            [](const auto& a, const auto& b) { return a.second->componentIndex < b.second->componentIndex; });
  std::vector<TComponent*> shown;
  for (auto& [c, target] : restored) {
    if (c != form_) ide::detail::RestoreOrder(c, *target);
    shown.push_back(c);
  }
  return shown;
}
