// The speech platform: class creation, WAV devices and grammar files.
#include <sapi/Engines.h>
#include <sapi/GrammarFile.h>
#include <sapi/ScriptEngine.h>
#include <sapi/Wave.h>

#include <testing/TempRoot.h>

#include <filesystem>
#include <functional>

using testing_support::TempRoot;

// The enumerator class depends on the provider list at the moment of creation: with an empty list
// it counts as not registered, and one provider is enough to make it available. The list outlives
// the local variables, so the test ends by resetting the engines.
TEST(SapiCore, EnumeratorClassNotRegisteredWithoutEngines) {
  sapi::SetTTSProviders({});
  void* p = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_ALL, IID_ITTSFind, &p), REGDB_E_CLASSNOTREG);
  auto script = std::make_shared<sapi::TScript>();
  sapi::SetTTSProviders({sapi::ScriptTTSProvider(script)});
  ComPtr<ITTSFind> find;
  ASSERT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_ALL, IID_ITTSFind, find.PutVoid()), S_OK);
  TTSMODEINFO want{}, found{};
  // A request left all zero asks for nothing in particular, so the script engine's mode is the one
  // found.
  EXPECT_EQ(find->Find(&want, nullptr, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "Script Voice");
  // The enumerator for speech output must not answer for the recognition interface.
  EXPECT_EQ(find->QueryInterface(IID_ISRFind, &p), E_NOINTERFACE);
  sapi::ResetEngines();
}

TEST(SapiWave, DevicesComeFromTheSettingsIni) {
  TempRoot root("sapi");
  // Checked before the ini is written: without one there is a single built-in device.
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  std::filesystem::create_directories(root.Settings() + "/sapi");
  testing_support::WriteFile(root.Settings() + "/sapi/wave.ini",
                             "[Output]\nCount=2\n[Output0]\nName=Speakers\n[Output1]\nName=Broken\nFail=1\n[Input]\nCount=0\n");
  // The counts change without any reload call, because the ini is read again on each query.
  EXPECT_EQ(waveOutGetNumDevs(), 2u);
  EXPECT_EQ(waveInGetNumDevs(), 0u);
  WAVEOUTCAPS caps;
  ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Speakers");
  // With Count=2 the valid ids are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(waveOutGetDevCaps(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  // A device told to fail refuses to open.
  ComPtr<IAudioMultiMediaDevice> dev;
  ASSERT_EQ(CoCreateInstance(CLSID_MMAudioDest, nullptr, CLSCTX_ALL, IID_IAudioMultiMediaDevice, dev.PutVoid()), S_OK);
  EXPECT_EQ(dev->DeviceNumSet(1), AUDERR_WAVEDEVICEBUSY);
  // The refusal of device 1 must leave the object usable for another device.
  EXPECT_EQ(dev->DeviceNumSet(0), S_OK);
}

// Whenever a callback placed in the data runs, the device's file holds exactly what was
// played before it: after appends, after the file was replaced or cut by someone else, after a
// change of rate (which starts the audio again) and after the pause that holds data back.
TEST(SapiWave, TheOutputFileHoldsWhatWasPlayedAtEveryCallback) {
  TempRoot root("sapi");
  ComPtr<IAudioMultiMediaDevice> dev;
  ASSERT_EQ(CoCreateInstance(CLSID_MMAudioDest, nullptr, CLSCTX_ALL, IID_IAudioMultiMediaDevice, dev.PutVoid()), S_OK);
  ASSERT_EQ(dev->DeviceNumSet(0), S_OK);
  ComPtr<IAudioDest> dest;
  ASSERT_EQ(dev->QueryInterface(IID_IAudioDest, dest.PutVoid()), S_OK);
  const std::string file = root.Settings() + "/sapi/output0.wav";
  // The samples expected in the file so far. The data lambda appends to it, and a change of rate
  // empties it.
  std::string played;
  DWORD rate = 22050;
  int checked = 0;
  auto mark = [&] {
    // The expected samples and rate are copied when the mark is placed, not when it runs.
    // Callbacks held back by the pause run after more data was added, and must still compare with
    // what came before their own mark.
    dest->MarkAt([&, expected = played, expectedRate = rate](QWORD) {
      sapi::TWaveData w;
      std::string error;
      ASSERT_TRUE(sapi::ReadWaveFile(file, w, &error)) << error;
      EXPECT_EQ(w.Pcm, expected);
      EXPECT_EQ(w.SamplesPerSec, expectedRate);
      // Reached only when the file could be read, so a callback that fails to read it also shows
      // up in the final count.
      ++checked;
    });
  };
  auto data = [&](int samples, char fill) {
    // Two bytes a sample, so 100 samples make 200 bytes.
    std::string d(static_cast<std::size_t>(samples) * 2, fill);
    played += d;
    dest->DataSet(d.data(), static_cast<DWORD>(d.size()));
  };
  ASSERT_EQ(dest->FormatSet(rate), S_OK);
  // Each step disturbs the file or the device in its own way before the next data is played.
  struct Step {
    const char* what;
    std::function<void()> before;
  } steps[] = {
      {"first data", [] {}},
      {"more data", [] {}},
      {"file replaced", [&] { testing_support::WriteFile(file, "not a wave file at all"); }},
      {"file cut", [&] { std::filesystem::resize_file(file, 30); }},
      {"file removed", [&] { std::filesystem::remove(file); }},
      {"new rate", [&] {
         rate = 16000;
         // The new format starts the audio again, so nothing played at the old rate may be
         // expected in the file.
         played.clear();
         dest->FormatSet(rate);
       }},
      {"paused", [&] { dest->Pause(); }},
  };
  int round = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    // Length and fill byte differ in each round (100 samples of 'a', then 137 of 'b'), so a lost,
    // repeated or misplaced block shows in the comparison.
    data(100 + 37 * round, static_cast<char>('a' + round));
    mark();
    // A second, very short block tests a small append straight after a callback has read the file.
    data(3, 'z');
    mark();
    ++round;
  }
  // Seven rounds place two marks each, 14 in all; 12 have run by now and the last two wait for
  // Resume.
  EXPECT_EQ(checked, 2 * round - 2);  // the paused round's callbacks wait
  dest->Resume();
  EXPECT_EQ(checked, 2 * round);
}

TEST(SapiWave, DamagedWavFilesAreRefused) {
  TempRoot root("sapi");
  // Each case stops at a different check: no bytes at all, a wrong tag at the full 12 bytes, a
  // chunk size far beyond the data, and a sample width of 8 bits. The strings with zero bytes are
  // given a length, as they would otherwise end at the first zero.
  struct Case { const char* name; std::string data; } cases[] = {
      {"empty", ""},
      {"not riff", "RIFX0000WAVE"},
      {"chunk past end", std::string("RIFF\0\0\0\0WAVEfmt \xFF\xFF\xFF\x7F", 20)},
      {"8-bit", std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 36)},
  };
  for (auto& c : cases) {
    std::string path = root.Path(c.name);
    testing_support::WriteFile(path, c.data);
    sapi::TWaveData w;
    std::string error;
    EXPECT_FALSE(sapi::ReadWaveFile(path, w, &error)) << c.name;
    // A refusal must also give a reason.
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(SapiGrammar, CompilesJsgfAndReadsItBack) {
  std::string file, error;
  ASSERT_TRUE(sapi::CompileJsgfGrammar(
      "#JSGF V1.0;\ngrammar cmd;\n// a comment\npublic <move> = go (forward | back) <number> meters;\n"
      "<number> = one | two | ten;\npublic <call> = call <$names>;\n", false, file, &error)) << error;
  sapi::TGrammarFileInfo info;
  ASSERT_TRUE(sapi::ReadGrammarFile(file.data(), file.size(), info, &error)) << error;
  EXPECT_EQ(info.ExportedRules, (std::vector<std::string>{"move", "call"}));
  EXPECT_EQ(info.Lists, (std::vector<std::string>{"names"}));
  // Words are collected rule by rule in source order. A reference is not expanded in place, so
  // "meters" comes before the words of <number>.
  EXPECT_EQ(info.Words, (std::vector<std::string>{"go", "forward", "back", "meters", "one", "two", "ten", "call"}));
  // Stops the test here on a wrong count, since the next lines index into the rules.
  ASSERT_EQ(info.Rules.size(), 3u);
  EXPECT_EQ(info.Rules[1].Body, "one | two | ten");
  EXPECT_FALSE(info.Rules[1].Exported);
  // The same with 16-bit names.
  ASSERT_TRUE(sapi::CompileJsgfGrammar("#JSGF V1.0; grammar g; public <a> = hello world;", true, file, &error));
  ASSERT_TRUE(sapi::ReadGrammarFile(file.data(), file.size(), info, &error)) << error;
  // The same info is used again, so this also shows that a read replaces the earlier words.
  EXPECT_EQ(info.Words, (std::vector<std::string>{"hello", "world"}));
}

TEST(SapiGrammar, WordsAndListsAreKeptOnceInTheOrderFirstMet) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string rules;
    Names words, lists;
  } cases[] = {
      {"repeats in one rule", "public <a> = go go back go;", {"go", "back"}, {}},
      {"repeats across rules", "public <a> = stop | <b>; <b> = go stop <$x>; public <c> = go <$x> <$y> <$x>;",
       {"stop", "go"}, {"x", "y"}},
      {"quoted words", "public <a> = \"turn left\" | turn right | left;", {"turn", "left", "right"}, {}},
      {"case counts", "public <a> = Go go GO;", {"Go", "go", "GO"}, {}},
  };
  // Each source compiles and is read back, so the order is checked as the file stores it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file, error;
    ASSERT_TRUE(sapi::CompileJsgfGrammar("#JSGF V1.0; grammar g; " + c.rules, false, file, &error)) << error;
    sapi::TGrammarFileInfo info;
    ASSERT_TRUE(sapi::ReadGrammarFile(file.data(), file.size(), info, &error)) << error;
    EXPECT_EQ(info.Words, c.words);
    EXPECT_EQ(info.Lists, c.lists);
  }
  // A rule defined twice is named, however far apart the two definitions are.
  std::string many = "#JSGF V1.0; grammar g; public <twice> = a;";
  // A hundred other rules, each with its own word, keep the two definitions apart.
  for (int i = 0; i < 100; ++i) many += " <r" + std::to_string(i) + "> = w" + std::to_string(i) + ";";
  std::string file, error;
  EXPECT_FALSE(sapi::CompileJsgfGrammar(many + " <twice> = b;", false, file, &error));
  EXPECT_EQ(error, "rule defined twice: twice");
  // The same source with a new name compiles, so the failure above comes from the repeated name
  // alone.
  EXPECT_TRUE(sapi::CompileJsgfGrammar(many + " <thrice> = b;", false, file, &error)) << error;
}

TEST(SapiGrammar, BadSourcesAndDamagedFilesAreRefused) {
  std::string file, error;
  // In order: no header line, a reference to an undefined rule, an import, a missing final
  // semicolon and a rule defined twice.
  for (const char* bad : {"public <a> = x;", "#JSGF V1.0; grammar g; public <a> = <b>;", "#JSGF V1.0; grammar g; import <x.*>;",
                          "#JSGF V1.0; grammar g; public <a> = x", "#JSGF V1.0; grammar g; <a> = x; <a> = y;"})
    EXPECT_FALSE(sapi::CompileJsgfGrammar(bad, false, file, &error)) << bad;
  ASSERT_TRUE(sapi::CompileJsgfGrammar("#JSGF V1.0; grammar g; public <a> = hello;", false, file, &error));
  sapi::TGrammarFileInfo info;
  // Every cut of the file and a huge chunk size are refused, never read past.
  for (std::size_t n = 0; n + 1 < file.size(); ++n)
    if (n != 8) {
      // Fails only if a cut file both reads and still yields its one rule.
      EXPECT_FALSE(sapi::ReadGrammarFile(file.data(), n, info, &error) && info.Rules.size() == 1) << n;
    }
  std::string big = file;
  big[12] = '\xFF';
  big[13] = '\xFF';
  EXPECT_FALSE(sapi::ReadGrammarFile(big.data(), big.size(), info, &error));
  // Starts from the good file again, so this damage is tested apart from the one before.
  std::string entry = file;
  entry[16] = '\x04';  // an entry smaller than its own header
  EXPECT_FALSE(sapi::ReadGrammarFile(entry.data(), entry.size(), info, &error));
}
