// TSysInfo: a small component that collects facts about the machine once, when it is made:
// the registered owner and organisation, the processor, the operating system with its
// version and build, the physical memory and the size of drive C. Its properties are read
// only: their setters keep the value collected.
#pragma once
#include <classes/Component.h>
#include <rtl/Registry.h>

#include <string>

// The registry as an ini file, opened at a given root key and key (created when missing).
class TRootRegIniFile : public TRegIniFile {
public:
  TRootRegIniFile(HKEY rootKey, const std::string& key) : TRegIniFile(rootKey, key) {}
};

class TSysInfo : public TComponent {
  DECLARE_CLASS(TSysInfo, TComponent)
public:
  explicit TSysInfo(TComponent* owner);

  const std::string& GetOrganisation() const { return organisation_; }
  void SetOrganisation(const std::string&) {}
  const std::string& GetOwnerName() const { return owner_; }
  void SetOwnerName(const std::string&) {}
  const std::string& GetCPU() const { return cpu_; }
  void SetCPU(const std::string&) {}
  const std::string& GetOperatingSystem() const { return os_; }
  void SetOperatingSystem(const std::string&) {}
  const std::string& GetWinVersion() const { return version_; }
  void SetWinVersion(const std::string&) {}
  const std::string& GetBuild() const { return build_; }
  void SetBuild(const std::string&) {}
  const std::string& GetTotalMemory() const { return memory_; }
  void SetTotalMemory(const std::string&) {}
  const std::string& GetDriveC() const { return driveC_; }
  void SetDriveC(const std::string&) {}

  // The registry key the owner and organisation are read from (below the local machine).
  static constexpr const char* kKey = "\\SOFTWARE\\Marrowgate\\Windows";

private:
  std::string organisation_, owner_, cpu_, os_, version_, build_, memory_, driveC_;
};
