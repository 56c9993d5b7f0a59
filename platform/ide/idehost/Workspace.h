// What the IDE's commands and its windows work on together: the packages, the expert host,
// the IDE's kept settings, and the form under design with the file it came from.
#pragma once
#include "IdeSettings.h"

#include <ide/Designer.h>
#include <ide/ExpertHost.h>
#include <ide/Packages.h>

#include <functional>
#include <memory>
#include <string>

namespace idehost {

class Workspace {
public:
  explicit Workspace(int ideVersion) : host(ideVersion), settings(host.IdeKey()) {}
  // The form under design, a new "Form1" when there is none yet.
  TFormDesigner* Designer() {
    if (!designer_) SetDesigner(std::make_unique<TFormDesigner>(nullptr, "Form1"), "");
    return designer_.get();
  }
  TFormDesigner* CurrentDesigner() const { return designer_.get(); }
  // Replaces the form under design (the windows let go of the old one first).
  void SetDesigner(std::unique_ptr<TFormDesigner> designer, const std::string& fileName) {
    if (BeforeFormChange) BeforeFormChange();
    designer_ = std::move(designer);
    formFile = fileName;
  }
  void CloseForm() { SetDesigner(nullptr, ""); }

  TPackageManager packages;
  TIdeHost host;
  IdeSettings settings;
  std::string formFile;  // the file the form was opened from or saved to ("" for a new one)
  std::function<void()> BeforeFormChange;

private:
  std::unique_ptr<TFormDesigner> designer_;
};

}  // namespace idehost
