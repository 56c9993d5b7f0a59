// A printing system of the test's own: cupsd started with its configuration, spool and logs
// in a private folder, listening only on a socket there (CUPS_SERVER names it for the test
// process and the programs it starts while it lives), with queues that write each job to a
// file. It works as root (as CI runs) and as a user. Stopped and removed at the end.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <testing/TempRoot.h>
#include <testing/WaitUntil.h>

namespace testing_support {

// A PPD of a made-up office laser printer: three papers, three trays (one of a name the
// platform has no number for), PDF passed on as it is.
inline const char* kOfficeLaserPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QUILLMK.PPD"
*Manufacturer: "Quillmark"
*Product: "(Quillmark Office Laser)"
*ModelName: "Quillmark Office Laser"
*ShortNickName: "Quillmark Office Laser"
*NickName: "Quillmark Office Laser"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/US Letter: "18 18 594 774"
*ImageableArea Legal/US Legal: "18 18 594 990"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension Legal/US Legal: "612 1008"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Tray1
*InputSlot Tray1/Upper Tray: "<</ManualFeed false>>setpagedevice"
*InputSlot Manual/Manual Feed: "<</ManualFeed true>>setpagedevice"
*InputSlot Drawer3/Envelope Drawer: "<</ManualFeed false>>setpagedevice"
*CloseUI: *InputSlot
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

class PrivateCupsd {
public:
  PrivateCupsd() {
    std::string pattern = "/tmp/cupsd-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error_ = "mkdtemp failed";
      return;
    }
    root_ = pattern;
    // The filters run as the printing system's own user when it runs as root: the folder
    // must be open to it (its spool, its output).
    ::chmod(root_.c_str(), 0755);
    for (const char* d : {"conf", "spool", "cache", "state", "tmp", "log", "out"})
      std::filesystem::create_directories(root_ + "/" + d);
    ::chmod((root_ + "/out").c_str(), 0777);
    socket_ = root_ + "/cups.sock";
    WriteFile(root_ + "/conf/cups-files.conf",
              "ServerRoot " + root_ + "/conf\nRequestRoot " + root_ + "/spool\nCacheDir " + root_ +
                  "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ + "/tmp\nServerBin /usr/lib/cups\n"
                  "DataDir /usr/share/cups\nAccessLog " + root_ + "/log/access_log\nErrorLog " + root_ +
                  "/log/error_log\nPageLog " + root_ + "/log/page_log\nFileDevice Yes\nSandboxing relaxed\n");
    WriteFile(root_ + "/conf/cupsd.conf",
              "Listen " + socket_ + "\nBrowsing No\nLogLevel warn\nDefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    if (::access("/usr/sbin/cupsd", X_OK) != 0) {
      error_ = "cupsd is not installed (scripts/setup installs cups-daemon)";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ + "/conf/cupsd.conf").c_str(), "-s",
              (root_ + "/conf/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const char* old = std::getenv("CUPS_SERVER");
    hadServer_ = old != nullptr;
    if (hadServer_) oldServer_ = old;
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    if (!WaitUntil([&] { return Lp("lpstat -r") == "scheduler is running"; }))
      error_ = "cupsd did not start: " + ReadFile(root_ + "/log/error_log");
  }

  ~PrivateCupsd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (hadServer_) ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Why it did not start ("" when it runs).
  const std::string& Error() const { return error_; }

  // A queue of the PPD that writes every job to OutputOf(name); the default printer when asked.
  // "" or what lpadmin said.
  std::string AddQueue(const std::string& name, const std::string& ppd, bool makeDefault) {
    WriteFile(root_ + "/" + name + ".ppd", ppd);
    int status = 0;
    std::string out = Lp("lpadmin -p '" + name + "' -E -v 'file://" + OutputOf(name) + "' -P '" + root_ + "/" + name +
                             ".ppd' 2>&1 | grep -v deprecated",
                         &status);
    if (makeDefault) out += Lp("lpadmin -d '" + name + "' 2>&1");
    return out;
  }
  std::string OutputOf(const std::string& name) const { return root_ + "/out/" + name + ".pdf"; }

  // Waits until every job is done and the queue's file is there; its content ("" when none
  // came).
  std::string WaitForJobFile(const std::string& name) {
    std::string pdf;
    WaitUntil([&] {
      if (!Lp("lpstat -o 2>/dev/null").empty()) return false;
      pdf = ReadFile(OutputOf(name));
      return !pdf.empty();
    });
    return pdf;
  }

  // A client command of the printing system, run against this one.
  std::string Lp(const std::string& command, int* status = nullptr) const {
    return RunCommand("CUPS_SERVER='" + socket_ + "' " + command, status);
  }

private:
  std::string root_, socket_, error_, oldServer_;
  bool hadServer_ = false;
  pid_t pid_ = -1;
};

}  // namespace testing_support
