// Every saver of a user's file against a full disk and against kill -9 at random moments.
//
// One table names each saver and a function that saves one of two contents (variant 0 or 1)
// to a path. For each saver:
//   - full disk: the old file on a small disk (a size-limited tmpfs when the test may mount
//     one, else a file size limit in a child process) filled to the last pages; the save fails
//     naming the cause and the file, the old file keeps every byte, no temporary stays; once
//     there is room the same save gives the complete new file;
//   - kill: a child saves the two contents in turn until it is killed at a random moment
//     (a fixed seed); the file is then one of the two complete contents, and after the next
//     save no temporary is left in the folder.
#include <gtest/gtest.h>

#include <testing/FormTest.h>
#include <testing/InChild.h>
#include <testing/SmallDisk.h>
#include <testing/TempRoot.h>

#include <classes/Component.h>
#include <classes/Streaming.h>
#include <diagram/Project.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gifwriter/GifMaker.h>
#include <ide/Designer.h>
#include <ide/ExpertHost.h>
#include <kestolib/KESTOLib.h>
#include <orvanel/OvcEditor.h>
#include <quillet/Quillet.h>
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/TextFile.h>
#include <rtl/Streams.h>
#include <sapi/Wave.h>
#include <skarbell/CodeLibrary.h>
#include <vcl/Forms.h>
#include <vcl/PdfWriter.h>
#include <win/TestDriver.h>

#include "WadAssets.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

// A save: "" when it succeeded, else the message the saver gave.
using TSaver = std::function<std::string(const std::string& path, int variant)>;

struct TSaverCase {
  const char* name;
  TSaver save;
  bool namesCause;  // false for savers whose interface reports only success or failure
};

// Text of about `size` bytes that differs between the variants throughout.
std::string Content(int variant, std::size_t size = 400000) {
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += "line " + std::to_string(line) + (variant ? " of the new text\r\n" : " of the old one\r\n");
  return text;
}

// Runs a saver that raises its failure.
std::string Raising(const std::function<void()>& save) {
  try {
    save();
    return "";
  } catch (const Exception& e) {
    return e.GetMessage().empty() ? "failed" : e.GetMessage();
  }
}

void PaintBitmap(TBitmap& bitmap, int variant, TPixelFormat format = pf24bit) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(400, 300);
  bitmap.GetCanvas()->GetBrush()->SetColor(variant ? clBlue : clLime);
  bitmap.GetCanvas()->FillRect(TRect{0, 0, 400, 300});
  bitmap.GetCanvas()->GetBrush()->SetColor(variant ? clRed : clNavy);
  bitmap.GetCanvas()->FillRect(TRect{variant * 50, 10, 200, 250});
}

// The host of the windowed savers: Quillet's edit window and the text-file editor.
struct TSaverHosts {
  TIdeHost& ide;
  TForm* form;
  HWND window;
  std::string sources;  // a folder with room, for savers that copy a file
};

std::vector<TSaverCase> Savers(TSaverHosts hosts) {
  TIdeHost& ide = hosts.ide;
  return {
      {"TStrings.SaveToFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TStringList list;
           list.SetTextStr(Content(v));
           list.SaveToFile(path);
         });
       },
       true},
      {"TMemoryStream.SaveToFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TMemoryStream stream;
           const std::string data = Content(v);
           stream.WriteBuffer(data.data(), LongInt(data.size()));
           stream.SaveToFile(path);
         });
       },
       true},
      {"TBitmap.SaveToFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TBitmap bitmap;
           PaintBitmap(bitmap, v);
           bitmap.SaveToFile(path);
         });
       },
       true},
      {"TBmpToGif.WriteGifFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TBitmap bitmap;
           PaintBitmap(bitmap, v, pf8bit);  // a GIF holds up to 256 colours
           TBmpToGif gif(nullptr);
           gif.SetBitmap(&bitmap);
           gif.SetFileName(path);
           gif.WriteGifFile();
         });
       },
       true},
      {"WriteComponentResFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TComponent component(nullptr);
           component.SetName(v ? "NewName" : "OldName");
           WriteComponentResFile(path, &component);
         });
       },
       true},
      {"TPdfWriter.SaveToFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           TPdfWriter pdf;
           pdf.SetTitle(Content(v, 100000));
           pdf.SaveToFile(path);
         });
       },
       true},
      {"WriteWaveFile",
       [](const std::string& path, int v) -> std::string {
         sapi::TWaveData wave;
         wave.Pcm = Content(v);
         return sapi::WriteWaveFile(path, wave) ? "" : "failed";
       },
       false},
      {"TVersionInfo.SaveToFile",
       [](const std::string& path, int v) {
         return Raising([&] {
           project::TVersionInfo info;
           info.Strings[0] = Content(v, 20000);
           info.SaveToFile(path);
         });
       },
       false},  // the system's own message for every failure: "Error occured writing versionresource"
      {"TCodeLibrary.Save",
       [](const std::string& path, int v) {
         return Raising([&] {
           TCodeLibrary library;
           for (int i = 0; i < 2000; ++i)
             library.Items().push_back({"frag" + std::to_string(i), v ? "new" : "old", Content(v, 150)});
           library.Save(path);
         });
       },
       true},
      {"WriteFileAtomically",
       [](const std::string& path, int v) -> std::string {
         std::string error;
         return rtl::detail::WriteFileAtomically(path, Content(v), &error) ? "" : "Cannot save " + path + ": " + error;
       },
       true},
      // A new text file: the diagram's text export, the visual scanner's output.
      {"TTextWriter",
       [](const std::string& path, int v) {
         return Raising([&] {
           TTextWriter writer(path);
           writer.Write(Content(v));
           writer.Close();
         });
       },
       false},  // the run-time library's I/O error ("Disk full"), without the file
      {"TIniFile.WriteString",
       [](const std::string& path, int v) {
         return Raising([&] {
           TIniFile ini(path);
           ini.WriteString("Window", "Layout", std::string(300000, v ? 'n' : 'o'));
         });
       },
       true},
      {"TIdeHost.SaveAll",
       [&ide](const std::string& path, int v) -> std::string {
         std::string reported;
         ide.OnError = [&](const std::string& message) { reported = message; };
         if (!ide.IsOpen(path)) {
           if (!fs::exists(path)) testing_support::WriteFile(path, "");
           if (!ide.OpenFile(path)) return "cannot open";
         }
         ide.SetBufferText(path, Content(v));
         const bool saved = ide.SaveAll();
         ide.CloseFile(path);
         ide.OnError = nullptr;
         return saved ? "" : reported.empty() ? "failed" : reported;
       },
       true},
      {"Quillet.QM_SAVEFILE",
       [hosts](const std::string& path, int v) -> std::string {
         HWND edit = CreateWindow(quillet::kEditClass, "", DWORD(WS_CHILD) | DWORD(quillet::QS_USERMODE), 0, 0, 200, 100, hosts.window,
                                  nullptr, nullptr, nullptr);
         if (!edit) return "no edit window";
         const std::string text = Content(v, 200000);
         SendMessage(edit, quillet::QM_SETTEXT, 0, LPARAM(text.c_str()));
         const LRESULT failed = SendMessage(edit, quillet::QM_SAVEFILE, 0, LPARAM(path.c_str()));
         DestroyWindow(edit);
         return failed ? "failed" : "";
       },
       false},  // the window notifies QN_FILEERROR, without a cause
      {"TOvcTextFileEditor.SaveToFile",
       [hosts](const std::string& path, int v) {
         auto* editor = new TOvcTextFileEditor(hosts.form);
         editor->SetParent(hosts.form);
         editor->SetMakeBackup(false);  // the backup copy has its own test beside the editor's
         editor->GetLines()->SetTextStr(Content(v, 200000));
         std::string message = Raising([&] { editor->SaveToFile(path); });
         delete editor;
         return message;
       },
       true},
      {"KESTOLib.CopyFile",
       [hosts](const std::string& path, int v) {
         return Raising([&] { KESTOLib::CopyFile(hosts.sources + "/copy-source-" + std::to_string(v), path); });
       },
       true},
      {"vantorview.WritePng",
       [](const std::string& path, int v) -> std::string {
         const int width = 640, height = 400;
         std::vector<uint8_t> frame(std::size_t(width) * height);
         std::mt19937 noise(unsigned(v) + 1);  // noise does not compress: the file is large
         for (auto& pixel : frame) pixel = uint8_t(noise());
         uint8_t palette[768];
         for (int i = 0; i < 768; ++i) palette[i] = uint8_t((i * (v ? 7 : 3)) & 63);
         std::string error;
         return vantorview::WritePng(path.c_str(), width, height, frame.data(), palette, &error) ? "" : error;
       },
       true},
      {"TFormDesigner.SaveForm",
       [](const std::string& path, int v) {
         TFormDesigner designer(nullptr, "Form1");
         designer.GetForm()->SetCaption(Content(v, 3000));
         return Raising([&] { designer.SaveForm(path); });
       },
       true},
  };
}

// The entries of a folder other than the ones given.
std::vector<std::string> Others(const std::string& folder, std::initializer_list<std::string> known) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
  }
  return names;
}

class SaveFaultsTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    work_ = root_->Work();
    // A 3 MB disk where the test may mount one; otherwise a file size limit stands in.
    disk_ = std::make_unique<testing_support::SmallDisk>(root_->Root() + "/small-disk", std::size_t(3) << 20);
    form_ = NewForm();
    // The edit window's class is registered when its library is loaded: a call keeps it linked.
    ASSERT_NE(QuilletVersion(), 0u);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SaveFaultsHost";
    RegisterClass(&wc);
    window_ = CreateWindow("SaveFaultsHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    disk_.reset();
    FormTest::TearDown();
  }

  std::vector<TSaverCase> AllSavers(TIdeHost& ide) {
    const std::string sources = work_ + "/sources";
    fs::create_directories(sources);
    for (int v : {0, 1}) testing_support::WriteFile(sources + "/copy-source-" + std::to_string(v), Content(v));
    return Savers({ide, form_, window_, sources});
  }

  // What a saver writes for a variant, saved to a folder with room.
  std::string Reference(const TSaverCase& saver, int variant) {
    const std::string path = work_ + "/reference";
    EXPECT_EQ(saver.save(path, variant), "");
    std::string data = ReadFile(path);
    fs::remove(path);
    return data;
  }

  // The failure of a save with less room than the new file needs.
  std::string SaveOnFullDisk(const TSaverCase& saver, const std::string& target, std::size_t newSize) {
    const std::size_t room = (newSize / 2) & ~std::size_t(4095);
    if (disk_->Mounted()) {
      disk_->Fill(room);
      std::string message = saver.save(target, 1);
      EXPECT_EQ(Others(disk_->Folder(), {fs::path(target).filename().string(), "filler"}), std::vector<std::string>{});
      fs::remove(disk_->Folder() + "/filler");
      return message;
    }
    // A child with a file size limit: writes past it fail as on a full disk.
    return testing_support::TextFromChild([&] {
      disk_->LimitWriter(room);
      return saver.save(target, 1);
    });
  }

  std::string work_;
  std::unique_ptr<testing_support::SmallDisk> disk_;
  TForm* form_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(SaveFaultsTest, AFullDiskKeepsTheOldFileAndSaysSo) {
  TIdeHost ide(3);
  for (const TSaverCase& saver : AllSavers(ide)) {
    SCOPED_TRACE(saver.name);
    const std::string before = Reference(saver, 0), after = Reference(saver, 1);
    ASSERT_NE(before, after);
    const std::string folder = disk_->Mounted() ? disk_->Folder() : work_ + "/limited";
    fs::create_directories(folder);
    const std::string target = folder + "/" + saver.name + ".file";
    ASSERT_EQ(saver.save(target, 0), "");
    ASSERT_EQ(ReadFile(target), before);

    const std::string message = SaveOnFullDisk(saver, target, after.size());
    EXPECT_NE(message, "");
    if (saver.namesCause) {
      EXPECT_NE(message.find("disk full"), std::string::npos) << message;
      EXPECT_NE(message.find(target), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_EQ(Others(folder, {fs::path(target).filename().string()}), std::vector<std::string>{});

    EXPECT_EQ(saver.save(target, 1), "");
    EXPECT_EQ(ReadFile(target), after);
    fs::remove(target);
  }
}

TEST_F(SaveFaultsTest, AKilledSaveLeavesAWholeFileAndTheNextSaveNoTemporary) {
  TIdeHost ide(3);
  std::mt19937 random(65);
  for (const TSaverCase& saver : AllSavers(ide)) {
    SCOPED_TRACE(saver.name);
    const std::string contents[2] = {Reference(saver, 0), Reference(saver, 1)};
    const std::string folder = work_ + "/killed";
    fs::create_directories(folder);
    const std::string target = folder + "/" + saver.name + ".file";
    const std::string targetName = fs::path(target).filename().string();
    // How long one save takes: the kills fall within about two of them.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(saver.save(target, 1), "");
    const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(saver.save(target, 0), "");
      int started[2];
      ASSERT_EQ(::pipe(started), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(started[0]);
        (void)!::write(started[1], "s", 1);
        for (int v = 1;; v ^= 1) saver.save(target, v);
      }
      ::close(started[1]);
      char byte;
      ASSERT_EQ(::read(started[0], &byte, 1), 1);  // the child is saving
      ::close(started[0]);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (2 * once.count() + 1)));
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);

      const std::string left = ReadFile(target);
      EXPECT_TRUE(left == contents[0] || left == contents[1]) << left.size() << " bytes";
      ASSERT_EQ(saver.save(target, 0), "");
      EXPECT_EQ(Others(folder, {targetName}), std::vector<std::string>{});
    }
    fs::remove(target);
  }
}

}  // namespace
