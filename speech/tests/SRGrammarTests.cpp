// The recognition and grammar components against the scriptable engine.
#include <speech/Grammar.h>

#include "ScriptedSpeechTest.h"

#include <rtl/Exceptions.h>
#include <rtl/StringList.h>
#include <sapi/GrammarFile.h>
#include <sapi/ScriptEngine.h>

#include <testing/TempRoot.h>

#include <cstring>

using testing_support::TempRoot;

namespace {
// Gives "(no error)" when the call raises nothing, so a missing exception fails the comparison
// just as a wrong text does.
constexpr auto MessageOf = &SpeechErrorOf;

// The provider is handed the same script object the test holds, so fields set on script shape the
// engine's answers, and the calls the engine received can be read back from it.
struct SRFixture : ScriptedSpeechTest {
  void SetUp() override { sapi::SetSRProviders({sapi::ScriptSRProvider(script)}); }
  // Writes the compiled grammar under root and returns its path. Each narrow grammar overwrites
  // g.grm; a wide one goes to wide.grm. The check is an EXPECT because gtest's fatal ASSERT forms
  // cannot stand in a function that returns a value.
  std::string Compile(const std::string& jsgf, bool wide = false) {
    std::string file, error;
    EXPECT_TRUE(sapi::CompileJsgfGrammar(jsgf, wide, file, &error)) << error;
    std::string path = root.Path(wide ? "wide.grm" : "g.grm");
    testing_support::WriteFile(path, file);
    return path;
  }
};

const char* kCommands = "#JSGF V1.0; grammar cmd; public <call> = call <$names>; public <go> = go home | go back;";
}  // namespace

TEST_F(SRFixture, ModeNameIsOnlyWhatFindReturns) {
  script->SRModes.push_back(sapi::MakeSRMode(2, "Second", "Script Engine"));
  TSR sr(nullptr);
  EXPECT_EQ(sr.GetModeName(), "Default");
  // Find ranks by name and finds it.
  sr.SetModeName("Second");
  EXPECT_EQ(sr.GetModeName(), "Second");
  EXPECT_EQ(MessageOf([&] { sr.SetModeName("Nobody"); }), "TTSFind failed to find the requested mode GUID.");
}

TEST_F(SRFixture, AttributeRulesOfRecognition) {
  // The engine's answers are set before activation. The 1000 stored while inactive comes back as
  // 100 afterwards, and a maximum of 0xFFFFFFFF is reported as 2147483647, the largest signed
  // 32-bit value.
  script->SRAttributes["Echo"].Supported = false;
  script->SRAttributes["TimeOutComplete"].Max = 0xFFFFFFFFu;
  TSR sr(nullptr);
  sr.SetThreshold(1000);
  sr.SetMicrophone("Headset");
  sr.SetActive(true);
  EXPECT_EQ(sr.GetThreshold(), 100);  // clamped to the probed maximum
  EXPECT_EQ(sr.GetMicrophone(), "Headset");
  EXPECT_EQ(sr.GetMaxTimeOutComplete(), 2147483647);
  EXPECT_EQ(MessageOf([&] { sr.SetEcho(true); }), "Echo is not implemented in the Script Engine engine");
  // While active, a value out of range raises instead of being clamped.
  EXPECT_EQ(MessageOf([&] { sr.SetAutoGainEnable(101); }), "AutoGainEnable out of range (0-100)");
  // A lexicon error propagates unchanged in recognition.
  sr.SetActive(false);
  sr.SetInterfaces(TSRInterfaceList{isAttributes, isLexPronounce, isSpeaker});
  sr.SetActive(true);
  script->LexiconError = LEXERR_INVALIDPRONCHAR;
  // Caught by hand because the test needs ErrorCode, which MessageOf drops.
  try {
    sr.LexPronounceAdd(CHARSET_TEXT, "a", "b", VPS_NOUN, nullptr, 0);
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(static_cast<HRESULT>(e.ErrorCode), LEXERR_INVALIDPRONCHAR);
  }
}

TEST_F(SRFixture, SpeakerListIsBounded) {
  // Names are split at zero bytes. One zero after the last name's own yields a final empty name,
  // but an empty name with more data behind it makes the list bad, as does a name of 600
  // characters. The lengths are passed explicitly because the blocks contain zeros.
  struct Case { std::string block; std::vector<std::string> names; std::string error; } cases[] = {
      {std::string("A\0B\0\0", 5), {"A", "B", ""}, ""},
      {std::string("A\0\0B\0", 5), {}, "ISRSpeaker.Enum returned bad list."},
      {std::string("Anna\0Bert", 9), {"Anna", "Bert"}, ""},  // no final zero: never read past
      {std::string(600, 'x') + '\0', {}, "ISRSpeaker.Enum returned bad list."},
  };
  for (auto& c : cases) {
    script->SpeakerBlock = c.block;
    TSR sr(nullptr);
    sr.SetInterfaces(TSRInterfaceList{isSpeaker});
    sr.SetActive(true);
    long before = sapi::TaskMemOutstanding();
    if (c.error.empty()) {
      TStringList* l = sr.SpeakerList();
      std::vector<std::string> got;
      for (Integer i = 0; i < l->GetCount(); ++i) got.push_back(l->Get(i));
      EXPECT_EQ(got, c.names);
    } else {
      EXPECT_EQ(MessageOf([&] { sr.SpeakerList(); }), c.error);
    }
    // The block the engine allocated must be freed on the error path as well as on success.
    EXPECT_EQ(sapi::TaskMemOutstanding(), before);
  }
  // Activation still succeeds without the speaker interface; the error comes at the first call
  // that needs it.
  script->SpeakerOffered = false;
  TSR sr(nullptr);
  sr.SetInterfaces(TSRInterfaceList{isSpeaker});
  sr.SetActive(true);
  EXPECT_EQ(MessageOf([&] { sr.SpeakerQuery(); }), "The Script Engine engine does not support the ISRSpeaker interface.");
}

TEST_F(SRFixture, GrammarLoadRulesAndPhrases) {
  TSR sr(nullptr);
  TGrammar g(nullptr);
  std::string path = Compile(kCommands);
  EXPECT_EQ(MessageOf([&] { g.SetGrammarFile(path); }), "Engine property not assigned");
  g.SetEngine(&sr);
  EXPECT_EQ(MessageOf([&] { g.SetGrammarFile(path); }), "The SR engine must be active to assigne the GrammarFile property.");
  // The engine is still inactive here, yet the missing file is what gets reported, so the file is
  // checked before the engine's state.
  EXPECT_EQ(MessageOf([&] { g.SetGrammarFile(root.Path("none.grm")); }), "GrammarFile not specified or invalid.");
  sr.SetActive(true);
  g.SetGrammarFile(path);
  EXPECT_EQ(script->LastFormat, SRGRMFMT_CFG);
  TChunkList* rules = g.GetAvailableRules();
  ASSERT_EQ(rules->GetCount(), 2);
  EXPECT_EQ(rules->Get(0), "call");
  EXPECT_EQ(rules->Get(1), "go");
  // Lookup is case-sensitive and gives -1 for a name that is not there.
  EXPECT_EQ(rules->IndexOf("go"), 1);
  EXPECT_EQ(rules->IndexOf("Go"), -1);
  EXPECT_EQ(MessageOf([&] { rules->Add("x"); }), "'List is readonly'");
  EXPECT_EQ(MessageOf([&] { rules->Get(2); }), "Index error in ChunkList");
  EXPECT_EQ(rules->GetCount(), 2);
  EXPECT_EQ(g.GetAvailableLists()->Get(0), "names");
  // A list taken before the next load stays readable after it.
  g.SetGrammarFile(Compile("#JSGF V1.0; grammar other; public <stop> = stop;"));
  EXPECT_EQ(rules->Get(1), "go");
  EXPECT_EQ(g.GetAvailableRules()->Get(0), "stop");
  // The same names from a 16-bit grammar.
  g.SetGrammarFile(Compile(kCommands, true));
  EXPECT_EQ(g.GetAvailableRules()->Get(1), "go");

  // GetRules holds the names to activate. With only "go" in it, "call" stays inactive although the
  // grammar offers both.
  g.GetRules()->Add("go");
  g.SetActive(true);
  EXPECT_TRUE(script->Called("Activate 0 0 go"));
  std::vector<std::string> heard;
  struct H : TObject {
    std::vector<std::string>* out;
    TObject* sender = nullptr;
    void Finish(TObject* s, Integer, Comp, Comp, PSRPHRASE p, IUnknown*) {
      sender = s;
      // PhraseToString puts a space after every word, the last one too, so "call", "home" becomes
      // "call home ".
      std::string t;
      PhraseToString(p, t);
      out->push_back(t);
    }
  } h;
  h.out = &heard;
  g.OnPhraseFinishEvent = {&h, &H::Finish};
  script->FirePhraseFinish({"call", "home"});
  EXPECT_EQ(heard, (std::vector<std::string>{"call home "}));
  // The sender handed to the handler is some object other than the grammar, so a handler must not
  // cast it to TGrammar.
  EXPECT_NE(h.sender, static_cast<TObject*>(&g));
  g.SetActive(false);
  EXPECT_TRUE(script->Called("Deactivate go"));
}

TEST_F(SRFixture, NoDefaultRuleAndArchive) {
  // With no name added to GetRules, activation depends on a default rule, which the engine now
  // refuses. The failed call must leave Active false.
  script->NoDefaultRule = true;
  TSR sr(nullptr);
  sr.SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  g.SetGrammarFile(Compile(kCommands));
  EXPECT_EQ(MessageOf([&] { g.SetActive(true); }), "Default Rule not supported. A Rule must be specified.");
  EXPECT_FALSE(g.GetActive());
  EXPECT_EQ(MessageOf([&] { g.ReloadArchivedGrammar(); }), "No archived grammar to load.");
  script->ArchiveData = "0123456789";
  DWORD size = 0;
  g.Archive(false, &size);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(script->CountCalls("Archive"), 2);  // asked again with the size needed
  // The reload takes its bytes from the earlier Archive call, not from the grammar file, and
  // passes them on in the format set just before.
  g.SetFormat(Dictation);
  g.ReloadArchivedGrammar();
  EXPECT_EQ(script->LastFormat, SRGRMFMT_DICTATIONNATIVE);
  EXPECT_EQ(script->LastGrammar, "0123456789");
  EXPECT_EQ(MessageOf([&] { g.DictationHint("x"); }), "The grammar does not support Dictation Hints.");
}

TEST_F(SRFixture, WordRecordsAndDictationWords) {
  TSR sr(nullptr);
  sr.SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  g.SetGrammarFile(Compile(kCommands));
  // The sizes fit 8 bytes of header, the word and 2 more bytes, rounded up to a multiple of four:
  // 7 letters give 17, so 20, while 6 give exactly 16. Uncut, 300 letters would need 312; the 212
  // shows that long words are shortened.
  struct Case { std::string word; DWORD size; } cases[] = {{"abcde", 16}, {"abcdef", 16}, {"abcdefg", 20}, {std::string(300, 'w'), 212}};
  for (auto& c : cases) {
    g.ListAppend("names", c.word);
    const std::string& rec = script->Lists["last:ListAppend"];
    // Guards the copy of the leading size field below.
    ASSERT_GE(rec.size(), 8u);
    DWORD size;
    std::memcpy(&size, rec.data(), 4);
    EXPECT_EQ(size, c.size) << c.word.size();
    EXPECT_EQ(rec.size(), c.size);
  }
  int before = script->CountCalls("ListAppend");
  // An empty word returns without reaching the engine.
  g.ListAppend("names", "");
  EXPECT_EQ(script->CountCalls("ListAppend"), before);
  TStringList words;
  words.Add("anna");
  words.Add("bert");
  g.ListSet("names", &words);
  script->Lists["names"] = script->Lists["names"];
  TStringList got;
  g.ListGet("names", &got);
  EXPECT_EQ(got.GetCount(), 2);
  EXPECT_EQ(got.Get(1), "bert");
  EXPECT_EQ(MessageOf([&] { g.DictationWords(nullptr); }), "SRGramDictation interface is nil.");
  script->DictationError = S_OK;
  g.SetFormat(Dictation);
  // The same path is set again after the format and DictationError have changed; the call that
  // raised above then reaches the engine.
  g.SetGrammarFile(g.GetGrammarFile());
  g.DictationWords(nullptr);
  EXPECT_EQ(script->Calls.back(), "Words ");  // an empty list: two zero bytes
}

TEST_F(SRFixture, DamagedGrammarFilesAreRefused) {
  TSR sr(nullptr);
  sr.SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  std::string good = testing_support::ReadFile(Compile(kCommands));
  // Each case damages a valid file at a fixed offset. Bytes 12 to 15 become 0x7FFFFFFF, a chunk
  // size far beyond the file, and bytes 16 to 19 become 4, an entry size too small to hold an
  // entry.
  struct Case { const char* what; std::string data; } cases[] = {
      {"cut header", good.substr(0, 5)},
      {"cut chunk", good.substr(0, 13)},
      {"huge chunk", good.substr(0, 12) + std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(16)},
      {"entry too small", good.substr(0, 16) + std::string("\x04\0\0\0", 4) + good.substr(20)},
  };
  for (auto& c : cases) {
    std::string path = root.Path("bad.grm");
    testing_support::WriteFile(path, c.data);
    EXPECT_EQ(MessageOf([&] { g.SetGrammarFile(path); }), "GrammarFile not specified or invalid.") << c.what;
  }
}

TEST_F(SRFixture, FreedEngineLeavesNoDanglingReference) {
  // Allocated on the heap so that it can be destroyed while the grammar still refers to it.
  auto* sr = new TSR(nullptr);
  sr->SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(sr);
  g.SetGrammarFile(Compile(kCommands));
  delete sr;
  EXPECT_EQ(g.GetEngine(), nullptr);
  EXPECT_FALSE(g.GetLoaded());
  // The cleared reference makes this an ordinary error instead of a call through a deleted object.
  EXPECT_EQ(MessageOf([&] { g.SetActive(true); }), "Engine property not assigned");
  EXPECT_EQ(script->Engines, 0);
}

TEST(Phrases, Conversions) {
  // For "abc" the whole phrase takes 16 bytes: a 4-byte size, then a 12-byte word record with its
  // own size, the number 7 and the zero-terminated text at offset 12.
  PSRPHRASE p = SingleWordStringToPhrase("abc", 7);
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  EXPECT_EQ(b[0], 16);
  EXPECT_EQ(b[4], 12);
  EXPECT_EQ(b[8], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 12, 4), std::string("abc\0", 4));
  std::string text;
  PhraseToString(p, text);
  EXPECT_EQ(text, "abc ");
  // The phrase belongs to the caller and is released with free, not delete.
  std::free(p);
  ComPtr<ISRResBasic> basic;
  EXPECT_FALSE(IsBasicResult(nullptr, basic));
}
