// Add-in libraries: found through the Experts key, loaded, their entry called once, and
// unloaded cleanly.
#include "ExpertState.h"

#include <classes/Component.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>
#include <rtl/Threads.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>

using namespace ide::detail;

namespace {

// The add-in whose entry runs now: its registration procedure adds experts to it.
AddInRecord* g_registering = nullptr;
std::vector<std::string>* g_registerErrors = nullptr;

void RegisterExpert(TIExpert* expert) {
  if (!expert) return;
  if (!g_registering) {
    // Called outside an entry: the expert cannot be owned by any add-in.
    expert->DropRef();
    return;
  }
  std::string line;
  try {
    // For the menu style the host asks only for name, style and ID.
    line = expert->ExpertName() + " (" + expert->ExpertIdString() + ")";
    if (expert->ExpertStyle() != esAddIn) line += " style " + IntToStr(expert->ExpertStyle());
  } catch (Exception& e) {
    if (g_registerErrors) g_registerErrors->push_back(e.GetMessage());
  }
  g_registering->Experts.push_back(expert);
  g_registering->Info.Experts.push_back(line);
}

void RemoveAddInMenus(MenuNode* node, int addIn) {
  auto& children = node->Children;
  for (auto it = children.begin(); it != children.end();) {
    if ((*it)->AddIn == addIn) {
      (*it)->Click = nullptr;
      (*it)->Parent.reset();
      it = children.erase(it);
    } else {
      RemoveAddInMenus(it->get(), addIn);
      ++it;
    }
  }
}

// Clears click handlers of items that left the menu but are still held by someone.
void ForgetClicks(MenuNode* node, int addIn) {
  if (node->AddIn == addIn) node->Click = nullptr;
  for (auto& c : node->Children) ForgetClicks(c.get(), addIn);
}

// Objects whose most derived class lives in module (its virtual table is there).
bool ClassLivesIn(const TObject* object, const void* module) {
  const void* vtable = *reinterpret_cast<const void* const*>(object);
  return module && rtl::detail::ModuleFromAddress(vtable) == module;
}

void UnloadAddIn(TIdeHost& host, const std::shared_ptr<TIdeHostState>& state, AddInRecord& rec);

void DrainSynchronize() {
  if (GetCurrentThreadId() != MainThreadID) return;
  for (int i = 0; i < 1000 && CheckSynchronize(0); ++i) {
  }
}

}  // namespace

std::vector<TIdeAddIn> TIdeHost::AddIns() const {
  std::vector<TIdeAddIn> out;
  for (const AddInRecord& r : state_->AddIns) out.push_back(r.Info);
  return out;
}

int TIdeHost::LoadExperts() {
  std::vector<std::pair<std::string, std::string>> values;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(ExpertsKey())) return 0;
    for (const std::string& name : reg.ValueNames()) {
      if (reg.GetDataType(name) != rdString && reg.GetDataType(name) != rdExpandString) {
        ReportError("Expert entry " + name + " is not a string value; skipped");
        continue;
      }
      values.emplace_back(name, reg.ReadString(name));
    }
  } catch (Exception& e) {
    ReportError("Cannot read the list of experts: " + e.GetMessage());
    return 0;
  }
  int loaded = 0;
  for (const auto& [name, file] : values) {
    // A value whose library is loaded already (at the IDE's start) is not loaded twice.
    const std::string normal = NormalizeFileName(file);
    if (std::any_of(state_->AddIns.begin(), state_->AddIns.end(),
                    [&](const AddInRecord& r) { return r.Info.ValueName == name && r.Info.FileName == normal; }))
      continue;
    if (LoadExpert(file, name)) ++loaded;
  }
  return loaded;
}

bool TIdeHost::LoadExpert(const std::string& fileName, const std::string& valueName) {
  std::string label = valueName.empty() ? fileName : valueName;
  std::string file = NormalizeFileName(fileName);
  struct stat st;
  if (file.empty() || ::stat(file.c_str(), &st) != 0) {
    ReportError("Expert " + label + ": library " + fileName + " not found");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ReportError("Expert " + label + ": " + fileName + " is not a library file");
    return false;
  }
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = ::dlerror();
    ReportError("Expert " + label + ": cannot load " + fileName + ": " + (err ? err : "unknown error"));
    return false;
  }
  // The newer IDE looks for the newer entry first, then the older; the older knows only its own.
  const char* names[2] = {"INITEXPERT0017", "INITEXPERT0016"};
  int versions[2] = {3, 2};
  TExpertEntry entry = nullptr;
  int version = 0;
  const char* entryName = nullptr;
  for (int i = ideVersion_ == 2 ? 1 : 0; i < 2 && !entry; ++i) {
    entry = reinterpret_cast<TExpertEntry>(::dlsym(handle, names[i]));
    if (entry) {
      version = versions[i];
      entryName = names[i];
    }
  }
  if (!entry) {
    ::dlclose(handle);
    ReportError("Expert " + label + ": " + fileName + " has no expert entry");
    return false;
  }

  AddInRecord rec;
  rec.Id = state_->NextAddInId++;
  rec.Handle = handle;
  rec.Module = rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(entry));
  rec.Info.ValueName = valueName;
  rec.Info.FileName = file;
  rec.Info.Entry = entryName;
  rec.Info.Version = version;
  rec.Services = NewAddInServices(state_, version, rec.Id);

  bool ok = false;
  std::string failure;
  std::vector<std::string> registerErrors;
  TExpertTerminateProc terminate = nullptr;
  g_registering = &rec;
  g_registerErrors = &registerErrors;
  try {
    ok = entry(rec.Services, &RegisterExpert, terminate);
    if (!ok) failure = "its entry refused to start";
  } catch (EAbort&) {
    failure = "its entry was aborted";
  } catch (Exception& e) {
    failure = e.GetMessage();
  } catch (std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown exception left its entry";
  }
  g_registering = nullptr;
  g_registerErrors = nullptr;
  for (const std::string& e : registerErrors) ReportError("Expert " + label + ": " + e);
  rec.Terminate = terminate;
  if (!ok) {
    ReportError("Expert " + label + ": " + failure);
    // Undo what the entry did before it failed, as an unload would.
    UnloadAddIn(*this, state_, rec);
    SyncMainMenu();
    return false;
  }
  state_->AddIns.push_back(rec);
  SyncMainMenu();
  return true;
}

void TIdeHost::UnloadExperts() {
  while (!state_->AddIns.empty()) {
    AddInRecord rec = state_->AddIns.back();
    state_->AddIns.pop_back();
    UnloadAddIn(*this, state_, rec);
  }
  SyncMainMenu();
}

namespace {

void UnloadAddIn(TIdeHost& host, const std::shared_ptr<TIdeHostState>& state, AddInRecord& rec) {
  {
    for (auto it = rec.Experts.rbegin(); it != rec.Experts.rend(); ++it) {
      try {
        (*it)->DropRef();
      } catch (Exception& e) {
        host.ReportError("Expert " + rec.Info.FileName + ": " + e.GetMessage());
      } catch (std::exception& e) {
        host.ReportError("Expert " + rec.Info.FileName + ": " + e.what());
      }
    }
    if (rec.Terminate) {
      try {
        rec.Terminate();
      } catch (Exception& e) {
        host.ReportError("Expert " + rec.Info.FileName + ": " + e.GetMessage());
      } catch (std::exception& e) {
        host.ReportError("Expert " + rec.Info.FileName + ": " + e.what());
      }
    }
    // Work its threads queued for the main thread runs before their code goes away.
    DrainSynchronize();
    // Items it left in the menu go, and no click may reach its code any more.
    RemoveAddInMenus(state->MenuRoot.get(), rec.Id);
    state->MenuDirty = true;
    ForgetClicks(state->MenuRoot.get(), rec.Id);
    // Forms and other components of its classes that the application still owns, unless the
    // library stays loaded for another record (the same library listed twice).
    bool libraryStays = std::any_of(state->AddIns.begin(), state->AddIns.end(),
                                    [&](const AddInRecord& r) { return r.Handle == rec.Handle; });
    if (Application && !libraryStays)
      for (int i = Application->GetComponentCount() - 1; i >= 0; --i) {
        if (i >= Application->GetComponentCount()) continue;
        TComponent* c = Application->GetComponents(i);
        if (ClassLivesIn(c, rec.Module)) delete c;
      }
    if (rec.Services) rec.Services->DropRef();
    ::dlclose(rec.Handle);
  }
}

}  // namespace
