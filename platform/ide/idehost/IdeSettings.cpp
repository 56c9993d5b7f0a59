// The IDE's kept settings in the registry store (see IdeSettings.h).
#include "IdeSettings.h"

#include <rtl/Exceptions.h>
#include <rtl/Registry.h>

#include <filesystem>

namespace idehost {

namespace {

// Keeps the IDE's persistent state as registry values in subkeys of key_. Each method opens its
// own TRegistry for the length of the call, so nothing is cached here. Readers open their key
// read-only and give an empty result when it is absent. Methods that write a group of values hold
// a TRegistryBatch and end in Commit, which turns a failed write into an exception. The subkey
// names begin with a backslash because they are appended directly to key_.
constexpr const char* kKnownPackages = "\\Known Packages";
constexpr const char* kExperts = "\\Experts";
constexpr const char* kTools = "\\Tools";
constexpr const char* kDialogs = "\\Dialogs";
constexpr const char* kWindows = "\\Windows\\";
// Set once the add-ins that come with the IDE were registered.
constexpr const char* kBundledRegistered = "Bundled Add-ins Registered";

// A string value, "" when it is missing or no string.
std::string StringValue(TRegistry& reg, const std::string& name) {
  // The stored type is checked first, so a number kept under this name gives "" and never reaches
  // ReadString.
  const TRegDataType type = reg.GetDataType(name);
  return type == rdString || type == rdExpandString ? reg.ReadString(name) : std::string();
}

// Returns none for a missing value or one of another type, which keeps a stored 0 distinct from no
// value: a window at Left 0 is a valid place.
std::optional<int> IntegerValue(TRegistry& reg, const std::string& name) {
  if (reg.GetDataType(name) != rdInteger) return std::nullopt;
  return reg.ReadInteger(name);
}

bool IsFolder(const std::string& path) {
  // The error_code overload does not throw; a path that cannot be examined counts as no folder.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Writes a batch of changes; a store that cannot be written raises, naming the cause.
void Commit(TRegistryBatch& batch) {
  if (!batch.Commit()) throw Exception("The IDE's settings were not kept: " + batch.Error());
}

}  // namespace

std::vector<KnownPackage> IdeSettings::KnownPackages() const {
  std::vector<KnownPackage> out;
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(key_ + kKnownPackages)) return out;
  for (const std::string& name : reg.ValueNames())
    if (!name.empty()) out.push_back({name, StringValue(reg, name)});
  return out;
}

void IdeSettings::AddKnownPackage(const std::string& fileName, const std::string& description) {
  TRegistry reg;
  if (reg.OpenKey(key_ + kKnownPackages, true)) reg.WriteString(fileName, description);
}

void IdeSettings::RemoveKnownPackage(const std::string& fileName) {
  TRegistry reg;
  // Opened without creating, so removing from a list that was never written leaves no empty key
  // behind.
  if (reg.OpenKey(key_ + kKnownPackages, false)) reg.DeleteValue(fileName);
}

std::vector<ToolEntry> IdeSettings::Tools() const {
  std::vector<ToolEntry> out;
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(key_ + kTools)) return out;
  for (const std::string& sub : reg.KeyNames()) {
    TRegistry item;
    // The subkey name only locates the entry. The caption is read from its own value, because
    // AddTool may have altered the name.
    if (!item.OpenKeyReadOnly(key_ + kTools + "\\" + sub)) continue;
    ToolEntry tool{StringValue(item, "Caption"), StringValue(item, "Library"), StringValue(item, "Entry")};
    // An entry lacking any of the three strings is left out, and the rest of the list is still
    // returned.
    if (!tool.Caption.empty() && !tool.Library.empty() && !tool.Entry.empty()) out.push_back(tool);
  }
  return out;
}

void IdeSettings::AddTool(const ToolEntry& tool) {
  // One subkey per caption: registering a caption again replaces its call.
  TRegistryBatch batch;
  TRegistry reg;
  std::string sub = tool.Caption;
  // A backslash separates key levels: "Build\Run" would become Run nested below Build, and Tools
  // would find only Build. The subkey is named "Build/Run" instead, while the Caption value keeps
  // the original spelling.
  for (char& c : sub)
    if (c == '\\') c = '/';
  if (!reg.OpenKey(key_ + kTools + "\\" + sub, true)) return;
  reg.WriteString("Caption", tool.Caption);
  reg.WriteString("Library", tool.Library);
  reg.WriteString("Entry", tool.Entry);
  Commit(batch);
}

void IdeSettings::RegisterBundledAddIns(const std::string& programFolder) {
  TRegistryBatch batch;
  TRegistry reg;
  // The marker's existence is tested, not its value. Once it is there nothing is added again,
  // which is why an add-in the user removed stays removed.
  if (!reg.OpenKey(key_, true) || reg.ValueExists(kBundledRegistered)) return;
  const std::string skarbell = programFolder + "/libSKARBELL.so";
  if (IsFile(skarbell)) {
    TRegistry experts;
    // A Skarbell value that is already there keeps its own path.
    if (experts.OpenKey(key_ + kExperts, true) && !experts.ValueExists("Skarbell"))
      experts.WriteString("Skarbell", skarbell);
  }
  if (IsFile(programFolder + "/liblodriner.so")) AddTool({"Lodrin Checking Expert", "LODRINER.DLL", "LODRINCHECK"});
  // Written even when neither library was found, so this method looks for them a single time.
  reg.WriteBool(kBundledRegistered, true);
  Commit(batch);
}

std::string IdeSettings::LastFolder(const std::string& dialog) const {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(key_ + kDialogs)) return {};
  // The folder is checked when it is read, since it may have been removed after it was stored.
  const std::string folder = StringValue(reg, dialog);
  return IsFolder(folder) ? folder : std::string();
}

void IdeSettings::SetLastFolder(const std::string& dialog, const std::string& folder) {
  TRegistry reg;
  // An empty folder is ignored and leaves the one stored before.
  if (!folder.empty() && reg.OpenKey(key_ + kDialogs, true)) reg.WriteString(dialog, folder);
}

std::optional<TRect> IdeSettings::WindowPlace(const std::string& window, int screenWidth, int screenHeight) const {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(key_ + kWindows + window)) return std::nullopt;
  const auto left = IntegerValue(reg, "Left"), top = IntegerValue(reg, "Top");
  const auto width = IntegerValue(reg, "Width"), height = IntegerValue(reg, "Height");
  if (!left || !top || !width || !height) return std::nullopt;
  // At least a corner of it on the screen, and no larger than twice the screen.
  if (*width <= 0 || *height <= 0 || *width > 2 * screenWidth || *height > 2 * screenHeight) return std::nullopt;
  // On a screen 1024 wide, Left -900 with Width 1000 ends at 100 and is accepted; Left -1000 ends
  // at 0 and is refused. The size test above comes first and bounds the sums made here.
  if (*left >= screenWidth || *top >= screenHeight || *left + *width <= 0 || *top + *height <= 0) return std::nullopt;
  return TRect{*left, *top, *left + *width, *top + *height};
}

void IdeSettings::SetWindowPlace(const std::string& window, const TRect& place) {
  TRegistryBatch batch;
  TRegistry reg;
  if (!reg.OpenKey(key_ + kWindows + window, true)) return;
  // Position and size are stored rather than the four edges: left 100 and right 500 give Width
  // 400, which WindowPlace adds back to Left.
  reg.WriteInteger("Left", place.left);
  reg.WriteInteger("Top", place.top);
  reg.WriteInteger("Width", place.right - place.left);
  reg.WriteInteger("Height", place.bottom - place.top);
  Commit(batch);
}

}  // namespace idehost
