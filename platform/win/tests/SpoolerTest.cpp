// The spooler over a printers.ini of three emulated printers: enumeration at each level with
// the buffer sizes it asks for, the default printer, capabilities, and the settings record
// read and written back; and the lone PDF printer when the file names none.
#include <win/Spooler.h>

#include <rtl/IniFiles.h>
#include <rtl/SettingsRoot.h>

#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the printing calls against a printers.ini that SetUp writes afresh before each test, so no
// test sees what another one stored. Reads go through Fetch, which asks a call for its size, then
// tries it one byte short and at the exact size. Writes are checked from two sides: through the
// calls that read settings back, and through Ini(), which returns the raw text of the file. The
// sections differ on purpose: one is nearly empty and shows the defaults, one is complete, and one
// holds values that have to be dropped.
const char* kPrinters =
    "[Default]\n"
    "Printer=Office Laser\n"
    "[PDF Printer]\n"
    "Folder=/tmp/never-used\n"
    "[Office Laser]\n"
    "Port=LPT1:\n"
    "Driver=Laser Driver\n"
    "Papers=9, 1,5,11\n"
    "Bins=1:Top Tray,2:Bottom Tray,4:A bin name longer than twenty-three\n"
    "Orientation=2\n"
    "Paper=5\n"
    "Bin=4\n"
    "Resolution=150\n"
    "[Label Writer]\n"
    "Port=COM2:\n"
    "Papers=11,x,-3,70000\n"
    "Bins=4\n";

// root_ is a member, so it is constructed before SetUp runs and asks for the Windows directory.
class Spooler : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(GetWindowsDirectory());
    file_ = (fs::path(GetWindowsDirectory()) / "printers.ini").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a spooler call can read it.
    std::ofstream(file_) << kPrinters;
  }
  // Reads the file anew at each call, so two results can be compared to show that a refused change
  // left even spelling and order alone.
  std::string Ini() {
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing_support::TempRoot root_{"spooler"};
  std::string file_;
};

// Asks for the size, then fills a buffer of exactly that size followed by canary bytes.
template <class F>
std::vector<BYTE> Fetch(F call, DWORD& needed) {
  // Cleared first, so that the check for a size above zero proves the call stored one.
  needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_GT(needed, 0u);
  // The call is told needed - 1 bytes, but the vector has 16 more, so a write past the stated size
  // lands in memory the test owns and can inspect.
  std::vector<BYTE> small(needed - 1 + 16, 0xCD);
  DWORD again = 0;
  EXPECT_FALSE(call(small.data(), needed - 1, &again)) << "one byte short is refused";
  EXPECT_EQ(again, needed);
  for (BYTE b : small) EXPECT_EQ(b, 0xCD) << "a refused call writes nothing";
  // A second fill value and 16 extra bytes: the first needed bytes belong to the call, and the
  // rest must still read 0xAB afterwards.
  std::vector<BYTE> buffer(needed + 16, 0xAB);
  EXPECT_TRUE(call(buffer.data(), needed, &again));
  for (std::size_t i = needed; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB) << "written past the size at " << i;
  // Returning the vector by value keeps its heap block, so the text pointers the call stored in
  // its records still point into the caller's buffer. A copy of the bytes would leave them
  // pointing at the old block.
  return buffer;
}

// The expected order is that of the sections in the file, with [Default] left out. Each lambda
// passes count by reference on the side, because Fetch only knows about the buffer, its size and
// the needed size.
TEST_F(Spooler, EnumeratesEveryLevelInsideTheBufferItAskedFor) {
  DWORD needed = 0, count = 0;
  auto level4 = Fetch([&](BYTE* b, DWORD s, DWORD* n) { return EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, b, s, n, &count); },
                      needed);
  ASSERT_EQ(count, 3u);
  auto* info4 = reinterpret_cast<PRINTER_INFO_4*>(level4.data());
  const char* names[] = {"PDF Printer", "Office Laser", "Label Writer"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(info4[i].pPrinterName, names[i]);
    // Only index 1 carries the default flag, since [Default] names Office Laser.
    EXPECT_EQ((info4[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0, i == 1);
    // The texts lie inside the buffer.
    EXPECT_GE(reinterpret_cast<BYTE*>(info4[i].pPrinterName), level4.data());
    // The limit is needed, not level4.size(), which would include the 16 canary bytes. The check
    // has to come before the next Fetch overwrites needed.
    EXPECT_LT(reinterpret_cast<BYTE*>(info4[i].pPrinterName), level4.data() + needed);
  }
  auto level2 = Fetch([&](BYTE* b, DWORD s, DWORD* n) { return EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, &count); },
                      needed);
  auto* info2 = reinterpret_cast<PRINTER_INFO_2*>(level2.data());
  EXPECT_STREQ(info2[1].pPortName, "LPT1:");
  EXPECT_STREQ(info2[1].pDriverName, "Laser Driver");
  // The PDF Printer section gives only a folder, so port and driver are built-in defaults, and the
  // folder is reported as the location.
  EXPECT_STREQ(info2[0].pPortName, "PDF:");
  EXPECT_STREQ(info2[0].pDriverName, "PDF Writer");
  EXPECT_STREQ(info2[0].pLocation, "/tmp/never-used");
  ASSERT_NE(info2[1].pDevMode, nullptr);
  EXPECT_EQ(info2[1].pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(info2[1].pDevMode->dmPaperSize, DMPAPER_LEGAL);
  // Sizes are in tenths of a millimetre and follow from Paper=5 alone: Legal is 8.5 by 14 inches,
  // so 8.5 * 254 = 2159 and 14 * 254 = 3556.
  EXPECT_EQ(info2[1].pDevMode->dmPaperWidth, 2159);
  EXPECT_EQ(info2[1].pDevMode->dmPaperLength, 3556);
  EXPECT_EQ(info2[1].pDevMode->dmDefaultSource, 4);
  EXPECT_EQ(info2[1].pDevMode->dmPrintQuality, 150);
  EXPECT_STREQ(info2[1].pDevMode->dmDeviceName, "Office Laser");
  auto level1 = Fetch([&](BYTE* b, DWORD s, DWORD* n) { return EnumPrinters(PRINTER_ENUM_DEFAULT, nullptr, 1, b, s, n, &count); },
                      needed);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_1*>(level1.data())->pDescription, "Office Laser,Laser Driver,LPT1:");
  // The level is judged before the buffer: a null buffer of size 0 gives the level error here, not
  // the one for a short buffer.
  EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(Spooler, DefaultPrinterReadAndChanged) {
  // Exactly large enough for the 12 characters of "Office Laser" and the NUL; "Label Writer" has
  // the same length, so the array serves again below.
  char name[13];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinter(name, &size));
  EXPECT_STREQ(name, "Office Laser");
  EXPECT_EQ(size, 13u);
  // Room for the letters but not for the NUL: the call fails and raises size to the 13 it needs.
  size = 12;
  EXPECT_FALSE(GetDefaultPrinter(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 13u);
  // The name matches without regard to case.
  EXPECT_TRUE(SetDefaultPrinter("label writer"));
  EXPECT_NE(Ini().find("Printer=Label Writer"), std::string::npos) << "the file's spelling is kept";
  EXPECT_FALSE(SetDefaultPrinter("Nobody's Printer"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_FALSE(SetDefaultPrinter("Default")) << "the default section is no printer";
  size = sizeof name;
  // Still Label Writer, so neither of the two refused names replaced the default.
  ASSERT_TRUE(GetDefaultPrinter(name, &size));
  EXPECT_STREQ(name, "Label Writer");
}

TEST_F(Spooler, CapabilitiesOfBinsAndPapers) {
  // A null output pointer asks for the count alone. The call takes no buffer length, so the arrays
  // below must be sized for that count by the caller.
  ASSERT_EQ(DeviceCapabilities("Office Laser", "LPT1:", DC_BINS, nullptr, nullptr), 3);
  WORD bins[3];
  DeviceCapabilities("Office Laser", nullptr, DC_BINS, reinterpret_cast<char*>(bins), nullptr);
  EXPECT_EQ(std::vector<WORD>(bins, bins + 3), (std::vector<WORD>{1, 2, 4}));
  // Names come back in fixed slots, 24 bytes for a bin and 64 for a paper, so the array's second
  // dimension must match the slot exactly.
  char binNames[3][24];
  ASSERT_EQ(DeviceCapabilities("Office Laser", nullptr, DC_BINNAMES, &binNames[0][0], nullptr), 3);
  EXPECT_STREQ(binNames[0], "Top Tray");
  EXPECT_STREQ(binNames[2], "A bin name longer than ") << "cut to 23 characters and a NUL";
  WORD papers[4];
  ASSERT_EQ(DeviceCapabilities("Office Laser", nullptr, DC_PAPERS, reinterpret_cast<char*>(papers), nullptr), 4);
  // The order of the file is kept, and the space before the 1 in "9, 1,5,11" does no harm.
  EXPECT_EQ(std::vector<WORD>(papers, papers + 4), (std::vector<WORD>{9, 1, 5, 11}));
  char paperNames[4][64];
  DeviceCapabilities("Office Laser", nullptr, DC_PAPERNAMES, &paperNames[0][0], nullptr);
  EXPECT_STREQ(paperNames[0], "A4");
  EXPECT_STREQ(paperNames[3], "A5");
  // Each paper fills two 32-bit numbers, width then length. Index 1 is paper 1, Letter: 8.5 * 254
  // = 2159 and 11 * 254 = 2794.
  std::int32_t sizes[4][2];
  DeviceCapabilities("Office Laser", nullptr, DC_PAPERSIZE, reinterpret_cast<char*>(sizes), nullptr);
  EXPECT_EQ(sizes[1][0], 2159);
  EXPECT_EQ(sizes[1][1], 2794);
  // Only whole numbers from 1 to 32767 are papers; a bin without a name gets the platform's.
  ASSERT_EQ(DeviceCapabilities("Label Writer", nullptr, DC_PAPERS, reinterpret_cast<char*>(papers), nullptr), 1);
  // Of "11,x,-3,70000" only 11 is left: x is no number, -3 is below the range and 70000 above it.
  EXPECT_EQ(papers[0], 11);
  DeviceCapabilities("Label Writer", nullptr, DC_BINNAMES, &binNames[0][0], nullptr);
  EXPECT_STREQ(binNames[0], "Manual");
  // The answer is an angle, the degrees by which landscape is turned from portrait, not a count.
  EXPECT_EQ(DeviceCapabilities("PDF Printer", nullptr, DC_ORIENTATION, nullptr, nullptr), 90);
  EXPECT_EQ(DeviceCapabilities("Missing", nullptr, DC_BINS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

// Follows one handle through its life: read, change, refused changes, a merge for one job, close,
// and use after the close.
TEST_F(Spooler, SettingsRecordReadAndWrittenBack) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinter("Office Laser", &printer, nullptr));
  DWORD needed = 0;
  auto buffer = Fetch([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinter(printer, 2, b, s, n); }, needed);
  auto* info = reinterpret_cast<PRINTER_INFO_2*>(buffer.data());
  DEVMODE mode = *info->pDevMode;
  // Only members flagged here are taken over; mode still carries the old values in the others.
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = DMPAPER_A5;
  mode.dmDefaultSource = 2;
  // A shallow copy whose texts still point into buffer, so buffer has to outlive the SetPrinter
  // calls.
  PRINTER_INFO_2 change = *info;
  change.pDevMode = &mode;
  ASSERT_TRUE(SetPrinter(printer, 2, reinterpret_cast<BYTE*>(&change), 0));
  DEVMODE read{};
  // With no mode flags the call returns the size of the settings record; with DM_OUT_BUFFER it
  // returns 1 for success.
  EXPECT_EQ(DocumentProperties(nullptr, printer, nullptr, nullptr, nullptr, 0), LONG(sizeof(DEVMODE)));
  ASSERT_EQ(DocumentProperties(nullptr, printer, nullptr, &read, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(read.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(read.dmPaperSize, DMPAPER_A5);
  // The width was never set: mode still held Legal's 2159 without its flag. The 1480 is derived
  // from A5, which is 148 mm wide.
  EXPECT_EQ(read.dmPaperWidth, 1480);
  EXPECT_EQ(read.dmDefaultSource, 2);

  // What the printer does not offer is refused and changes nothing.
  const std::string before = Ini();
  // Each row flags one field that the printer does not offer: A3 is not among papers 9, 1, 5 and
  // 11, bin 7 is not among 1, 2 and 4, and orientation 3 is neither portrait nor landscape. The
  // unflagged values are all valid, so only the flagged one can cause the refusal.
  const struct {
    DWORD field;
    short orientation, paper, bin;
  } bad[] = {{DM_PAPERSIZE, 1, DMPAPER_A3, 2}, {DM_DEFAULTSOURCE, 1, 11, 7}, {DM_ORIENTATION, 3, 11, 2}};
  for (const auto& b : bad) {
    DEVMODE m = read;
    m.dmFields = b.field;
    m.dmOrientation = b.orientation;
    m.dmPaperSize = b.paper;
    m.dmDefaultSource = b.bin;
    // m lives for one pass only, so the pointer is set again in each.
    change.pDevMode = &m;
    EXPECT_FALSE(SetPrinter(printer, 2, reinterpret_cast<BYTE*>(&change), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DocumentProperties(nullptr, printer, nullptr, &read, &m, DM_IN_BUFFER | DM_OUT_BUFFER), -1);
  }
  EXPECT_EQ(Ini(), before);
  // A settings record merged for one job leaves the printer's defaults alone.
  DEVMODE job = read;
  job.dmFields = DM_ORIENTATION;
  job.dmOrientation = DMORIENT_LANDSCAPE;
  // A null handle with a device name also finds the printer. Only the orientation is flagged, so
  // the paper stays A5.
  ASSERT_EQ(DocumentProperties(nullptr, nullptr, "Office Laser", &read, &job, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(read.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(read.dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(Ini(), before);

  EXPECT_TRUE(ClosePrinter(printer));
  // The variable keeps the closed handle's value, so this call and the GetPrinter below show that
  // a stale handle is refused.
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(GetPrinter(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(OpenPrinter("Nobody's Printer", &printer, nullptr));
  // The variable still held the stale handle, so null here proves that a failed open clears it.
  EXPECT_EQ(printer, nullptr);
}

TEST_F(Spooler, WithoutPrinterSectionsThereIsTheLonePdfPrinter) {
  // Removing the file SetUp wrote leaves no sections at all, and the list falls back to one
  // built-in printer.
  fs::remove(file_);
  EXPECT_EQ(win::PrinterNames(), std::vector<std::string>{"PDF Printer"});
  win::TPrinterSetup s;
  ASSERT_TRUE(win::ReadPrinterSetup("PDF Printer", s));
  EXPECT_EQ(s.paper, DMPAPER_A4);
  EXPECT_EQ(s.resolution, 300);
  EXPECT_EQ(s.folder, (fs::path(GetSettingsRoot()) / "printouts").string());
  // The earlier printer settings: a paper by name.
  TIniFile ini("printers.ini");
  // ini is still alive when the setup is read below, so its writes must reach the file at once and
  // not when the object is destroyed.
  ini.WriteString("PDF Printer", "Paper", "Letter");
  ini.WriteInteger("PDF Printer", "Resolution", 5000);
  ASSERT_TRUE(win::ReadPrinterSetup("pdf printer", s));
  EXPECT_EQ(s.paper, DMPAPER_LETTER);
  // 5000 is above the limit and is cut to 1200.
  EXPECT_EQ(s.resolution, 1200);
  char name[32];
  DWORD size = sizeof name;
  // The file has no [Default] section, so the only printer serves as the default.
  ASSERT_TRUE(GetDefaultPrinter(name, &size));
  EXPECT_STREQ(name, "PDF Printer");
}

}  // namespace
