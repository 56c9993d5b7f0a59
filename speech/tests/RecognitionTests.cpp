// Recognition over pocketsphinx: Debian's test recording against its own grammar, and a round
// trip of phrases spoken by the text-to-speech component and heard by the recognition one.
#include <speech/Grammar.h>
#include <speech/TTS.h>

#include <rtl/Exceptions.h>
#include <sapi/Engines.h>

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>

using testing_support::RunCommand;
using testing_support::TempRoot;

namespace {
// Plays recorded or synthesised speech to the recogniser through a WAV file and checks what the
// grammar's events report. A listening test puts the audio in the settings folder, compiles a JSGF
// grammar with the external tool, activates engine and grammar, and calls ProcessSpeechInput,
// while `Heard` collects phrases and notifications. The engine has to be active before the grammar
// file is set. Other tests need no audio and look at the engine's modes, the compiler's failures,
// the contents of lists and the lexicon.
const std::string kTestData = "/usr/share/pocketsphinx/test/data";

// `Phrases` keeps the text of finished phrases and `Log` one entry per notification in order of
// arrival. `Recognise` connects all the handlers, `Listener` only `Finish`.
struct Heard : TObject {
  std::vector<std::string> Phrases;
  std::vector<std::string> Log;
  void Finish(TObject*, Integer flags, Comp, Comp, PSRPHRASE p, IUnknown* result) {
    std::string t;
    PhraseToString(p, t);
    // Each finish is logged below, but its text counts only when the flags say that the phrase
    // belongs to this grammar. The text has a space after each word, the last included, hence "go
    // forward ten meters " in the tests.
    if (flags & ISRNOTEFIN_THISGRAMMAR) Phrases.push_back(t);
    ComPtr<ISRResBasic> basic;
    Log.push_back(IsBasicResult(result, basic) ? "finish+result" : "finish");
  }
  void Start(TObject*, Comp) { Log.push_back("start"); }
  void Hypothesis(TObject*, Integer, Comp, Comp, PSRPHRASE, IUnknown*) { Log.push_back("hypothesis"); }
  void UtteranceBegin(TObject*, Comp) { Log.push_back("utterance"); }
  void Sound(TObject*, Comp, Comp) { Log.push_back("sound"); }
};

// An engine and a grammar on it whose finished phrases `heard` records.
struct Listener {
  // Declared before `g`, so the grammar is destroyed while its engine still exists.
  TSR sr{nullptr};
  TGrammar g{nullptr};
  // Leaves the grammar inactive, so a test can fill its lists either before or after activating
  // it.
  Listener(const std::string& grammarFile, Heard& heard) {
    sr.SetActive(true);
    g.SetEngine(&sr);
    g.OnPhraseFinishEvent = {&heard, &Heard::Finish};
    g.SetGrammarFile(grammarFile);
  }
};

struct SphinxFixture : ::testing::Test {
  TempRoot root{"speech"};
  void SetUp() override {
    sapi::ResetEngines();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without the decoder; TearDown is still called.
    ASSERT_TRUE(sapi::PocketsphinxProvider()) << "pocketsphinx or its model is missing: install the Debian packages "
                                                 "libpocketsphinx-dev and pocketsphinx-en-us (scripts/setup installs every package the tests need)";
    // sox does not create missing folders, so this one must exist before a test writes the input
    // file.
    std::filesystem::create_directories(root.Settings() + "/sapi");
  }
  void TearDown() override { sapi::ResetEngines(); }
  std::string Input() const { return root.Settings() + "/sapi/input0.wav"; }
  // The output name is fixed, so a second grammar compiled in the same test replaces the first. A
  // failing compiler is recorded as a test failure, but the path is returned all the same.
  std::string CompileTool(const std::string& jsgfPath) {
    std::string out = root.Path("grammar.grm");
    int status = 0;
    RunCommand(std::string(JSGF2GRM) + " '" + jsgfPath + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    return out;
  }
  // The handlers are attached before the grammar is activated, so that none of its notifications
  // goes by unrecorded. Engine and grammar end with this call; what they reported stays in
  // `heard`, and phrases would add up if the same object were passed twice.
  std::vector<std::string> Recognise(const std::string& grammarFile, Heard& heard) {
    TSR sr(nullptr);
    sr.OnUtteranceBeginEvent = {&heard, &Heard::UtteranceBegin};
    sr.OnSoundEvent = {&heard, &Heard::Sound};
    sr.SetActive(true);
    TGrammar g(nullptr);
    g.SetEngine(&sr);
    g.OnPhraseFinishEvent = {&heard, &Heard::Finish};
    g.OnPhraseStartEvent = {&heard, &Heard::Start};
    g.OnPhraseHypothesisEvent = {&heard, &Heard::Hypothesis};
    g.SetGrammarFile(grammarFile);
    g.SetActive(true);
    EXPECT_GT(sapi::ProcessSpeechInput(), 0);
    return heard.Phrases;
  }
};
}  // namespace

TEST_F(SphinxFixture, ModesAreListedWithoutLoadingTheModel) {
  TSR sr(nullptr);  // enumerates modes only
  EXPECT_EQ(sr.GetModeName(), "Default");
  EXPECT_STREQ(sr.GetModeInfo().szProductName, "pocketsphinx");
  // What the decoder cannot do answers "not implemented".
  sr.SetActive(true);
  // An attribute the decoder lacks reads as -1 without an exception, whereas an unsupported
  // grammar call such as InsertGUIShow below throws.
  EXPECT_EQ(sr.GetThreshold(), -1);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  std::string file = root.Path("g.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar g; public <a> = hello world;");
  g.SetGrammarFile(CompileTool(file));
  EXPECT_FALSE(g.GetTrainPhraseSupported());
  EXPECT_FALSE(g.GetTrainDlgSupported());
  EXPECT_THROW(g.InsertGUIShow(nullptr), EOleError);
}

// The grammar compiler on a full device and over a grammar already there: it says the disk is
// full, ends with an error, and the grammar that was there stays as it was.
TEST_F(SphinxFixture, TheGrammarCompilerSaysWhenItCannotSave) {
  const std::string file = root.Path("g.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar g; public <a> = hello world;");
  struct Case {
    std::string output, says;
  };
  const std::string folder = root.Path("grammar-folder");
  std::filesystem::create_directories(folder);
  // On Linux, /dev/full can be opened but each write to it fails with "no space left", which gives
  // a full disk without filling one. The folder stands for an output path that cannot be written
  // as a file.
  for (const Case& c : {Case{"/dev/full", "disk full"}, Case{folder, "is a folder"}}) {
    int status = 0;
    const std::string said = RunCommand(std::string(JSGF2GRM) + " '" + file + "' '" + c.output + "' 2>&1", &status);
    // A compiler killed by a signal does not count as one that reported an error, so a normal exit
    // is required along with a non-zero status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.output << ": " << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find(c.output), std::string::npos) << said;
  }
  // The refused compiler must not have removed or replaced what stood at the output path.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(SphinxFixture, GoForwardTenMeters) {
  ASSERT_TRUE(testing_support::DataInstalled(kTestData + "/goforward.raw", "the Debian package pocketsphinx-testdata"));
  int status = 0;
  // A raw file has no header, so sox must be told its format: 16 kHz, signed 16-bit, one channel.
  // The output format follows from the .wav extension.
  RunCommand("sox -t raw -r 16000 -e signed -b 16 -c 1 " + kTestData + "/goforward.raw '" + Input() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Heard heard;
  auto phrases = Recognise(CompileTool(kTestData + "/goforward.gram"), heard);
  ASSERT_EQ(phrases.size(), 1u);
  EXPECT_EQ(phrases[0], "go forward ten meters ");
  // The order of the notifications.
  ASSERT_FALSE(heard.Log.empty());
  // Only the first two and the last two entries are pinned, because the number of hypotheses
  // between them depends on the decoder.
  EXPECT_EQ(heard.Log[0], "utterance");
  EXPECT_EQ(heard.Log[1], "start");
  EXPECT_EQ(heard.Log.back(), "finish+result");
  EXPECT_EQ(heard.Log[heard.Log.size() - 2], "sound");
}

TEST_F(SphinxFixture, ListsChangeWhatIsHeard) {
  ASSERT_TRUE(testing_support::DataInstalled(kTestData + "/goforward.raw", "the Debian package pocketsphinx-testdata"));
  RunCommand("sox -t raw -r 16000 -e signed -b 16 -c 1 " + kTestData + "/goforward.raw '" + Input() + "' 2>&1");
  std::string file = root.Path("list.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar l; public <a> = go <$where> ten meters;");
  Heard heard;
  Listener listener(CompileTool(file), heard);
  TGrammar& g = listener.g;
  // The list is filled before activation here; the next test changes it afterwards. "backward"
  // gives the decoder a wrong alternative, so hearing "forward" is a real choice.
  g.ListAppend("where", "forward");
  g.ListAppend("where", "backward");
  g.SetActive(true);
  sapi::ProcessSpeechInput();
  ASSERT_EQ(heard.Phrases.size(), 1u);
  EXPECT_EQ(heard.Phrases[0], "go forward ten meters ");
}

// Lists changed while their grammar is active, the decoder's grammar built when it next hears
// audio: the word added last is heard, one removed last is not, and a word the engine cannot
// say is refused with the list left as it was.
TEST_F(SphinxFixture, ListChangesOfAnActiveGrammarAreHeard) {
  ASSERT_TRUE(testing_support::DataInstalled(kTestData + "/goforward.raw", "the Debian package pocketsphinx-testdata"));
  RunCommand("sox -t raw -r 16000 -e signed -b 16 -c 1 " + kTestData + "/goforward.raw '" + Input() + "' 2>&1");
  std::string file = root.Path("list.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar l; public <a> = go <$where> ten meters;");
  const std::string grammarFile = CompileTool(file);
  struct Case {
    const char* what;
    std::function<void(TGrammar&)> change;
    bool heard;
  } cases[] = {
      {"appended last",
       [](TGrammar& g) {
         // "forward", the word in the recording, goes in last, so a decoder grammar built after an
         // earlier append would miss it.
         for (const char* w : {"backward", "left", "right", "forward"}) g.ListAppend("where", w);
       },
       true},
      {"set, then appended",
       [](TGrammar& g) {
         TStringList words;
         words.Add("backward");
         g.ListSet("where", &words);
         g.ListAppend("where", "forward");
       },
       true},
      {"appended, then removed last",
       [](TGrammar& g) {
         g.ListAppend("where", "backward");
         g.ListAppend("where", "forward");
         g.ListRemove("where", "forward");
       },
       false},
      {"a word it cannot say refused after it",
       [](TGrammar& g) {
         g.ListAppend("where", "forward");
         EXPECT_THROW(g.ListAppend("where", "qzxvbnw"), EOleError);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Heard heard;
    // A new grammar for each case begins with an empty list. `heard` is declared first because the
    // listener's handler points to it and must not outlive it.
    Listener listener(grammarFile, heard);
    listener.g.SetActive(true);
    c.change(listener.g);
    EXPECT_GT(sapi::ProcessSpeechInput(), 0);
    if (c.heard) {
      ASSERT_EQ(heard.Phrases.size(), 1u);
      EXPECT_EQ(heard.Phrases[0], "go forward ten meters ");
    } else {
      // The recording still says "forward", so the decoder may report nothing or settle on another
      // phrase. Only the removed word is ruled out.
      for (const std::string& p : heard.Phrases) EXPECT_EQ(p.find("forward"), std::string::npos) << p;
    }
  }
}

TEST_F(SphinxFixture, ListsHoldEachAppendedWordOnceInOrder) {
  std::string file = root.Path("names.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar n; public <call> = call <$names>;");
  TSR sr(nullptr);
  sr.SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  g.SetGrammarFile(CompileTool(file));
  using Words = std::vector<std::string>;
  // The steps build on each other: `after` is the whole list once the step is done, and the next
  // step starts from it. Inserting or moving a step changes what the later ones must expect.
  struct Step {
    const char* what;
    char op;  // a: append each word, r: remove each word, s: set the list
    Words words, after;
  } steps[] = {
      {"first", 'a', {"anna"}, {"anna"}},
      {"second", 'a', {"bert"}, {"anna", "bert"}},
      {"again", 'a', {"anna"}, {"anna", "bert"}},
      {"third", 'a', {"carl"}, {"anna", "bert", "carl"}},
      {"removed", 'r', {"bert"}, {"anna", "carl"}},
      {"back at the end", 'a', {"bert"}, {"anna", "carl", "bert"}},
      {"never there", 'r', {"dora"}, {"anna", "carl", "bert"}},
      {"set keeps what it is given", 's', {"erik", "anna", "erik"}, {"erik", "anna", "erik"}},
      {"a set word is held", 'a', {"erik"}, {"erik", "anna", "erik"}},
      {"every copy goes", 'r', {"erik"}, {"anna"}},
      {"and may come back", 'a', {"erik", "carl"}, {"anna", "erik", "carl"}},
  };
  // Appending skips a word already held, while setting keeps duplicates and removing takes out
  // each copy. So after the set to erik, anna, erik, appending erik changes nothing and removing
  // erik leaves only anna.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.op == 's') {
      TStringList list;
      for (const std::string& w : step.words) list.Add(w);
      g.ListSet("names", &list);
    }
    // After a set step this loop does nothing, since neither operation matches.
    for (const std::string& w : step.words) {
      if (step.op == 'a') g.ListAppend("names", w);
      if (step.op == 'r') g.ListRemove("names", w);
    }
    TStringList got;
    g.ListGet("names", &got);
    Words have;
    for (Integer i = 0; i < got.GetCount(); ++i) have.push_back(got.Get(i));
    EXPECT_EQ(have, step.after);
  }
}

TEST_F(SphinxFixture, RoundTripFromTextToSpeech) {
  ASSERT_TRUE(sapi::EspeakProvider()) << "espeak-ng is missing: install the Debian packages libespeak-ng-dev and "
                                         "espeak-ng-data (scripts/setup installs every package the tests need)";
  const std::vector<std::string> phrases = {"open the door", "close the window", "turn left",   "turn right",
                                            "go home",       "open the window",  "stop music",  "play music"};
  std::string file = root.Path("commands.jsgf");
  testing_support::WriteFile(file,
                             "#JSGF V1.0;\ngrammar commands;\n"
                             "public <object> = (open | close) the (door | window);\n"
                             "public <turn> = turn (left | right);\n"
                             "public <other> = go home | (stop | play) music;\n");
  std::string grammar = CompileTool(file);
  std::string parts;
  {
    TTTS tts(nullptr);
    tts.SetModeName("English (America)");
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      // Each phrase is spoken into the same output0.wav, so the component is activated and
      // deactivated around it, and the file is converted to a part of its own before the next
      // phrase begins.
      tts.SetActive(true);
      tts.Speak(phrases[i]);
      tts.SetActive(false);
      std::string part = root.Path("part" + std::to_string(i) + ".wav");
      // Resampled to the recogniser's 16 kHz, with silence between the phrases.
      RunCommand("sox '" + root.Settings() + "/sapi/output0.wav' -r 16000 '" + part + "' pad 0.4 0.8 2>&1");
      parts += " '" + part + "'";
    }
  }
  int status = 0;
  // `parts` holds the quoted paths, each with a leading space, and sox joins its inputs in the
  // order given. That order is what the matching below relies on.
  RunCommand("sox" + parts + " '" + Input() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Heard heard;
  std::vector<std::string> got = Recognise(grammar, heard);
  // Synthetic speech is not perfect input for an acoustic model trained on people: allow one
  // phrase in eight to be missed or misheard, but most must match in order.
  int matched = 0;
  std::size_t at = 0;
  // A match moves `at` past the heard phrase, so none is used twice, and a miss leaves it where it
  // is. If the third phrase is misheard at index 2, `at` stays 2, the fourth still matches at
  // index 3 and `at` becomes 4, for a total of 7 out of 8.
  for (const std::string& p : phrases)
    for (std::size_t k = at; k < got.size(); ++k)
      if (got[k] == p + " ") {
        ++matched;
        at = k + 1;
        break;
      }
  EXPECT_GE(matched, 7) << ::testing::PrintToString(got);
  // Puts the count in the test report, where a run that passed with 7 can be told from one with 8.
  RecordProperty("matched", matched);
}

// Debian's sphinxbase leaks the parse tree of every JSGF grammar it compiles (inside yylex and
// its allocator); that is the library's, not ours, so leak checks under the address sanitiser
// leave it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsphinxbase.so\n"; }

TEST_F(SphinxFixture, WordsMissingFromTheDictionaryComeFromTheLexicon) {
  std::string file = root.Path("odd.jsgf");
  testing_support::WriteFile(file, "#JSGF V1.0; grammar odd; public <a> = call zorblat;");
  std::string grammar = CompileTool(file);
  TSR sr(nullptr);
  // The given set replaces the default one, so attributes and notifications are named again next
  // to the lexicon, which is not a default.
  sr.SetInterfaces(TSRInterfaceList{isAttributes, isNotifySink, isLexPronounce});
  sr.SetActive(true);
  TGrammar g(nullptr);
  g.SetEngine(&sr);
  g.SetGrammarFile(grammar);
  EXPECT_THROW(g.SetActive(true), EOleSysError);  // no pronunciation for the word
  // The failed attempt must leave the grammar inactive, or the second activation below would prove
  // nothing.
  EXPECT_FALSE(g.GetActive());
  // The pronunciation is written in the engine's own phones, the notation in which the
  // dictionary's entry for "call" is read back at the end.
  sr.LexPronounceAdd(CHARSET_ENGINEPHONETIC, "zorblat", "Z AO R B L AE T", VPS_NOUN, nullptr, 0);
  // The grammar file is not set again: adding the pronunciation is enough for the next activation
  // to succeed.
  g.SetActive(true);
  EXPECT_TRUE(g.GetActive());
  EXPECT_STREQ(sr.LexPronounceGet(CHARSET_TEXT, "call", 0, nullptr), "K AO L");  // from the dictionary
}
