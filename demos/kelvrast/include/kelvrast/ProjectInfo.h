// The program's company, title, version, release status and copyright, each taken from the
// program's own version resource unless a value was typed: TProjVersion and TFileInfo read
// the resource, TProjectInfo collects the values.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/Persistent.h>
#include <rtl/DateTime.h>
#include <rtl/Handles.h>
#include <rtl/VersionInfo.h>
#include <win/Subclass.h>

#include <memory>
#include <string>

// Major (vv), minor (rr), release (mm) and build (pp), each one byte.
class TProjVersion : public TPersistent {
  DECLARE_CLASS(TProjVersion, TPersistent)
public:
  TProjVersion() = default;
  // From the two double words of the fixed information: the low byte of each word.
  TProjVersion(DWORD mostSignificant, DWORD leastSignificant);
  void Assign(TPersistent* source) override;
  Byte vv = 0, rr = 0, mm = 0, pp = 0;
};

// The version resource of a file, read through the run-time library's GetFileVersionInfo.
class TFileInfo {
public:
  // The program's own file (the first command-line item).
  TFileInfo();
  explicit TFileInfo(const std::string& fileName);
  ~TFileInfo();
  TFileInfo(const TFileInfo&) = delete;
  TFileInfo& operator=(const TFileInfo&) = delete;

  const std::string& FileName() const { return fileName_; }
  // The value of Name in the "040904E4" string table; empty without a resource or value.
  std::string GetString(const std::string& name) const;
  // The file name without folder and extension.
  std::string BaseName() const;
  // The file's modification time.
  TDateTime FileDate() const;
  // Present only when the fixed information was found.
  TProjVersion* FileVersion() const { return fileVersion_.get(); }
  TProjVersion* ProductVersion() const { return productVersion_.get(); }
  const VS_FIXEDFILEINFO* Fixed() const { return found_ ? &info_.Fixed : nullptr; }
  static constexpr const char* kLanguageKey = "040904E4";

private:
  std::string fileName_;
  TVersionInfo info_;
  bool found_ = false;
  std::unique_ptr<TProjVersion> fileVersion_, productVersion_;
};

class TProjectInfo : public TComponent {
  DECLARE_CLASS(TProjectInfo, TComponent)
public:
  explicit TProjectInfo(TComponent* owner);
  // Reads the version resource of another file than the program's.
  TProjectInfo(TComponent* owner, const std::string& fileName);
  ~TProjectInfo() override;

  std::string Company, Title, ReleaseStatus, Copyright;
  TProjVersion* GetVersion() const { return version_; }
  void SetVersion(TProjVersion* value) { version_->Assign(value); }
  bool InstanceCheck = true;
  TNotifyEvent OnFoundInstance;

  TFileInfo* GetFileInfo() const { return fileInfo_; }
  // "vv.rr.mm.pp", or "vv.rr" when mm and pp are 0.
  std::string VersionText() const;
  // Fills the empty and "(RES)" values from the resource (run once, outside design time),
  // then makes the single-instance check.
  virtual void LoadProjectInfo();
  // Another instance holds the name: fires OnFoundInstance; with InstanceCheck the first
  // instance is told to come forward and this application to end (true).
  virtual bool FoundInstance();
  bool GetIsFirstInstance() const { return isFirstInstance_; }
  // The registered message that tells the first instance to come forward.
  UINT InstanceMessage() const { return instanceMessage_; }

protected:
  void Loaded() override;

private:
  TProjVersion* version_ = nullptr;
  TFileInfo* fileInfo_ = nullptr;
  bool initialised_ = false;
  bool isFirstInstance_ = false;
  UINT instanceMessage_ = 0;
  HANDLE mutex_ = nullptr;
  // The application window's procedure while this is the first instance.
  TWindowSubclass appWindow_;
  HWND appHandle_ = nullptr;
  void CheckInstance();
  LRESULT AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
