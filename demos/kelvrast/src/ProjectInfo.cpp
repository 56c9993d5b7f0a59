/*
 * Reads a program's version resource, fills in the project values that were left open, and can
 * keep a program to one running instance. TFileInfo reads the resource once in its constructor,
 * and TProjectInfo draws on it in LoadProjectInfo, which does its work a single time and ends with
 * CheckInstance. That last step needs the final Title, as both the mutex and the window message
 * are named after it. With InstanceCheck set, a later instance broadcasts the message and ends;
 * the first one catches it in AppWindowProc and comes forward.
 */
#include <kelvrast/ProjectInfo.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <rtl/DateFormat.h>
#include <vcl/Forms.h>
#include <win/Input.h>
#include <win/Window.h>

IMPLEMENT_CLASS(TProjVersion) {
  Published<&TProjVersion::vv>("vv", Byte(0));
  Published<&TProjVersion::rr>("rr", Byte(0));
  Published<&TProjVersion::mm>("mm", Byte(0));
  Published<&TProjVersion::pp>("pp", Byte(0));
}
IMPLEMENT_CLASS(TProjectInfo) {
  Published<&TProjectInfo::Company>("Company");
  Published<&TProjectInfo::Title>("Title");
  Published<&TProjectInfo::ReleaseStatus>("ReleaseStatus");
  Published<&TProjectInfo::Copyright>("Copyright");
  Published<&TProjectInfo::GetVersion, &TProjectInfo::SetVersion>("Version");
  Published<&TProjectInfo::InstanceCheck>("InstanceCheck", true);
  Published<&TProjectInfo::OnFoundInstance>("OnFoundInstance");
}

namespace {
const char* const kFromResource = "(RES)";
}

// ---- TProjVersion ---------------------------------------------------------------------------

TProjVersion::TProjVersion(DWORD ms, DWORD ls)
    : vv(Byte(ms >> 16)), rr(Byte(ms)), mm(Byte(ls >> 16)), pp(Byte(ls)) {}

void TProjVersion::Assign(TPersistent* source) {
  if (auto* v = dynamic_cast<TProjVersion*>(source)) {
    vv = v->vv;
    rr = v->rr;
    mm = v->mm;
    pp = v->pp;
    return;
  }
  TPersistent::Assign(source);
}

// ---- TFileInfo ------------------------------------------------------------------------------

TFileInfo::TFileInfo() : TFileInfo(ParamStr(0)) {}

TFileInfo::TFileInfo(const std::string& fileName) : fileName_(fileName) {
  try {
    found_ = GetFileVersionInfo(fileName_, info_);
  } catch (...) {
    found_ = false;  // a damaged resource counts as none
  }
  // Without a resource both pointers stay null, so callers must test them.
  if (found_) {
    fileVersion_ = std::make_unique<TProjVersion>(info_.Fixed.dwFileVersionMS, info_.Fixed.dwFileVersionLS);
    productVersion_ = std::make_unique<TProjVersion>(info_.Fixed.dwProductVersionMS, info_.Fixed.dwProductVersionLS);
  }
}

TFileInfo::~TFileInfo() = default;

std::string TFileInfo::GetString(const std::string& name) const {
  if (!found_) return "";
  for (const TVersionString& s : info_.Strings)
    if (AnsiSameText(s.Table, kLanguageKey) && AnsiSameText(s.Name, name)) return s.Value;
  return "";
}

std::string TFileInfo::BaseName() const { return ChangeFileExt(ExtractFileName(fileName_), ""); }

TDateTime TFileInfo::FileDate() const {
  Integer age = FileAge(fileName_);
  return age == -1 ? TDateTime(0) : FileDateToDateTime(age);
}

// ---- TProjectInfo ---------------------------------------------------------------------------

TProjectInfo::TProjectInfo(TComponent* owner) : TProjectInfo(owner, ParamStr(0)) {}

TProjectInfo::TProjectInfo(TComponent* owner, const std::string& fileName) : TComponent(owner) {
  version_ = new TProjVersion();
  fileInfo_ = new TFileInfo(fileName);
  if (GetComponentState().Contains(csDesigning)) {
    Copyright = "\xA9 " + FormatDateTime("yyyy", Now()) + ", *Author*. All Rights Reserved!";
    ReleaseStatus = "Development";
  }
}

TProjectInfo::~TProjectInfo() {
  delete version_;
  delete fileInfo_;
  // Every handle is closed, also the one a further instance opened (it holds nothing).
  if (mutex_) CloseHandle(mutex_);
  // The application window may be destroyed before this component; a null handle is then passed in
  // its place.
  if (appWindow_.Installed()) appWindow_.Remove(IsWindow(appHandle_) ? appHandle_ : nullptr);
}

std::string TProjectInfo::VersionText() const {
  const TProjVersion& v = *version_;
  std::string text = std::to_string(v.vv) + "." + std::to_string(v.rr);
  if (v.mm != 0 || v.pp != 0) text += "." + std::to_string(v.mm) + "." + std::to_string(v.pp);
  return text;
}

void TProjectInfo::Loaded() {
  TComponent::Loaded();
  if (!GetComponentState().Contains(csDesigning)) LoadProjectInfo();
}

void TProjectInfo::LoadProjectInfo() {
  if (initialised_) return;
  // Loaded and FillLabels may both lead here, so the flag makes the second call do nothing; values
  // must be set before the first.
  initialised_ = true;
  if (Company.empty() || Company == kFromResource) Company = fileInfo_->GetString("CompanyName");
  if (Title.empty()) Title = fileInfo_->GetString("ProductName");
  if (Title.empty() && Application) Title = Application->GetTitle();
  if (Title.empty()) Title = fileInfo_->BaseName();
  // The application title is replaced only while it still equals the file's base name, ignoring
  // case; any other title stays.
  if (Application && UpperCase(Application->GetTitle()) == UpperCase(fileInfo_->BaseName()))
    Application->SetTitle(Title);
  if (Copyright.empty() || Copyright == kFromResource) Copyright = fileInfo_->GetString("LegalCopyright");
  if (ReleaseStatus == kFromResource) ReleaseStatus.clear();
  if (const VS_FIXEDFILEINFO* fixed = fileInfo_->Fixed()) {
    ReleaseStatus += " ";
    // Flags count only where the mask marks them valid: flags 3 with mask 1 leave 1, so "Demo"
    // becomes "Demo Debug".
    DWORD set = fixed->dwFileFlags & fixed->dwFileFlagsMask;
    static const struct {
      DWORD flag;
      const char* text;
    } flags[] = {{4, "Patched "}, {1, "Debug "}, {2, "Pre-Release "}, {8, "Private Build "}, {32, "Special Build "}};
    for (const auto& f : flags)
      if (set & f.flag) ReleaseStatus += f.text;
    ReleaseStatus = Trim(ReleaseStatus);
    TProjVersion* product = fileInfo_->ProductVersion();
    if (version_->vv == 0 && version_->rr == 0 && version_->mm == 0 && version_->pp == 0 && product)
      version_->Assign(product);
  }
  CheckInstance();
}

// The single-instance check. The name is a per-user mutex (rtl/Handles.h): only a running
// program of the same user can hold it, and a crashed holder leaves nothing that blocks later
// starts.
void TProjectInfo::CheckInstance() {
  if (!Application) return;
  // The same text yields the same message number in every process, so instances with equal titles
  // understand each other. The name is cut to 254 bytes.
  std::string name = ("InstanceCheck_" + Title).substr(0, 254);
  instanceMessage_ = RegisterWindowMessage(name.c_str());
  mutex_ = OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str());
  if (mutex_) {
    isFirstInstance_ = false;
    if (FoundInstance() || Application->GetTerminated()) return;
  } else {
    isFirstInstance_ = true;
    // The handle is kept until the destructor: the named mutex exists only while some handle to it
    // is open, and later starts look for it.
    mutex_ = CreateMutex(nullptr, 0, name.c_str());
    appHandle_ = Application->GetHandle();
    appWindow_.Install(appHandle_, this, &TProjectInfo::AppWindowProc);
  }
}

// The event fires before InstanceCheck is read, so a handler can clear it and let this instance
// run on.
bool TProjectInfo::FoundInstance() {
  if (OnFoundInstance) OnFoundInstance(this);
  if (!InstanceCheck) return false;
  Application->SetShowMainForm(false);
  DWORD recipients = BSM_APPLICATIONS;
  // Posted, not sent, so this instance does not wait for the receivers, and its own windows are
  // left out.
  BroadcastSystemMessage(BSF_IGNORECURRENTTASK | BSF_POSTMESSAGE, &recipients, instanceMessage_,
                         WPARAM(Application->GetHandle()), 0);
  Application->Terminate();
  return true;
}

LRESULT TProjectInfo::AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // RegisterWindowMessage returns 0 on failure, and 0 is also WM_NULL; without the second test
  // such messages would bring the form forward.
  if (message == instanceMessage_ && instanceMessage_ != 0) {
    Application->Restore();
    if (TForm* main = Application->GetMainForm()) {
      if (main->GetWindowState() == wsMinimized) main->SetWindowState(wsNormal);
      SetForegroundWindow(main->GetHandle());
    }
    return 0;
  }
  return CallWindowProc(appWindow_.Previous(), window, message, wParam, lParam);
}
