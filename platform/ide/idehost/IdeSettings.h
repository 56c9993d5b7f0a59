// What the IDE keeps between its starts, in the registry store of the settings root under its
// key of the current user (TIdeHost::IdeKey):
//   "Known Packages"      a string value per installed package: the library's full name, its
//                         description as the data; loaded at the next start
//   "Experts"             the add-ins loaded at start (written by their installers; the IDE
//                         adds the add-ins that come with it at its first start)
//   "Tools"               a subkey per Tools menu item that calls a single-entry library:
//                         "Caption", "Library", "Entry"
//   "Dialogs"             the last folder of each kind of file dialog ("Forms", "Packages")
//   "Windows\<window>"    the places of the IDE's windows: "Left", "Top", "Width", "Height"
// A value of the wrong type or out of range counts as missing: the IDE then starts with its
// defaults.
#pragma once
#include <gdi/Geometry.h>

#include <optional>
#include <string>
#include <vector>

namespace idehost {

struct KnownPackage {
  std::string FileName;
  std::string Description;
};

struct ToolEntry {
  std::string Caption, Library, Entry;
};

class IdeSettings {
public:
  // ideKey: "\SOFTWARE\Tevanne\Lumbrel\<version>".
  explicit IdeSettings(std::string ideKey) : key_(std::move(ideKey)) {}

  std::vector<KnownPackage> KnownPackages() const;
  void AddKnownPackage(const std::string& fileName, const std::string& description);
  void RemoveKnownPackage(const std::string& fileName);

  std::vector<ToolEntry> Tools() const;
  void AddTool(const ToolEntry& tool);

  // Registers the add-ins that come with the IDE (found in its program folder) once, at its
  // first start: the Experts value "Skarbell" and the Tools item of the spelling checker. The
  // user's later changes (a value deleted) are kept.
  void RegisterBundledAddIns(const std::string& programFolder);

  // The last folder a file dialog of that kind ended in; "" when none is kept or it is gone.
  std::string LastFolder(const std::string& dialog) const;
  void SetLastFolder(const std::string& dialog, const std::string& folder);

  // A window's kept place; none when it is not kept or lies off a screen of that size.
  std::optional<TRect> WindowPlace(const std::string& window, int screenWidth, int screenHeight) const;
  void SetWindowPlace(const std::string& window, const TRect& place);

private:
  std::string key_;
};

}  // namespace idehost
