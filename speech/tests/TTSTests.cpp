// The text-to-speech component against the scriptable engine and against espeak-ng.
#include <speech/TTS.h>

#include "ScriptedSpeechTest.h"

#include <rtl/Exceptions.h>
#include <rtl/Resources.h>
#include <sapi/ScriptEngine.h>
#include <sapi/Wave.h>

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <ctime>
#include <filesystem>

using testing_support::TempRoot;

namespace {
// The script reaches the provider by shared pointer, so a test can change the engine's answers at
// any point after SetUp, even between two activations of one component.
struct ScriptFixture : ScriptedSpeechTest {
  void SetUp() override { sapi::SetTTSProviders({sapi::ScriptTTSProvider(script)}); }
};

// Collects events in one Log so that the order across different events can be compared. Word
// offsets are also kept by themselves, and mouth shapes go only to Mouths, which keeps the many
// visual events from disturbing positions in Log. A Recorder must be connected handler by handler;
// events left unconnected leave no trace.
struct Recorder : TObject {
  std::vector<std::string> Log;
  std::vector<Integer> Words;
  std::vector<TTSMOUTH> Mouths;
  TObject* LastSender = nullptr;
  void Started(TObject* s, Comp) { LastSender = s; Log.push_back("started"); }
  void Done(TObject*, Comp, Integer) { Log.push_back("done"); }
  void Word(TObject*, Comp, Integer offset) { Words.push_back(offset); Log.push_back("word"); }
  void Mark(TObject*, Comp, Integer n) { Log.push_back("mark " + std::to_string(n)); }
  void AudioStart(TObject*, Comp) { Log.push_back("audiostart"); }
  void AudioStop(TObject*, Comp) { Log.push_back("audiostop"); }
  void Visual(TObject*, Comp, char, char, Integer, const TTSMOUTH& m) { Mouths.push_back(m); }
};
}  // namespace

// The comparison is exact: doubled quotes, spelling, the trailing blank and the unfilled %s all
// count. Other tests compare raised messages with these same texts, so a changed entry shows up
// there too.
TEST(SpeechMessages, TableHasTheTextsAsTheyStand) {
  struct { int id; const char* text; } cases[] = {
      {62300, "The Active property must be FALSE before you can set the %s property"},
      {62303, "Couldn''t create TTStAttributes Object: Is it registered?"},
      {62314, "Speak method failed. "},
      {62324, "Default"},
      {62328, "'List is readonly'"},
      {62374, "Lexicon error - Invalid Pronouncation error"},
      {62377, "Lexicon error - Engine info buffer to small"},
  };
  for (auto& c : cases) EXPECT_EQ(SpeechMessage(c.id), c.text) << c.id;
}

TEST(TTSComponent, NoEngineInstalledRaisesNotRegistered) {
  sapi::SetTTSProviders({});
  // The constructor itself raises, so there is no component to activate or query.
  EXPECT_EQ(SpeechErrorOf([] { TTTS t(nullptr); }), SpeechMessage(62309));
  // A plain TEST has no fixture to clean up after it, and the empty provider list would otherwise
  // stay in place for the tests that follow.
  sapi::ResetEngines();
}

TEST_F(ScriptFixture, ModeNameDefaultAndByName) {
  script->TTSModes.push_back(sapi::MakeTTSMode(2, "Second", "Script Engine"));
  TTTS t(nullptr);
  EXPECT_EQ(t.GetModeName(), "Default");
  // An empty name is accepted and leaves the default mode selected, whereas an unknown name
  // raises.
  t.SetModeName("");
  EXPECT_EQ(t.GetModeName(), "Default");
  t.SetModeName("Second");  // found by walking the enumerator
  EXPECT_EQ(t.GetModeName(), "Second");
  EXPECT_EQ(SpeechErrorOf([&] { t.SetModeName("Nobody"); }), SpeechMessage(62302));
  t.SetActive(true);
  // "Second" is a valid name that was accepted above, so the error comes from the active state
  // alone.
  EXPECT_EQ(SpeechErrorOf([&] { t.SetModeName("Second"); }),
            "The Active property must be FALSE before you can set the ModeName property");
}

TEST_F(ScriptFixture, AudioDeviceRange) {
  TTTS t(nullptr);
  // The accepted range here is -1 to 0. Both neighbours, -2 and 1, raise, and a refused value
  // leaves the earlier one in place.
  t.SetAudioDeviceID(-1);
  t.SetAudioDeviceID(0);
  EXPECT_EQ(SpeechErrorOf([&] { t.SetAudioDeviceID(-2); }), SpeechMessage(62301));
  EXPECT_EQ(SpeechErrorOf([&] { t.SetAudioDeviceID(1); }), SpeechMessage(62301));
  EXPECT_EQ(t.GetAudioDeviceID(), 0);
}

// Every clamping and error rule of the attributes, as a table of engine answers.
TEST_F(ScriptFixture, AttributeProbingAndClamping) {
  // The three steps run at different times: engine changes the script before the component exists,
  // before acts on the inactive component, and check runs once it is active. A value set in before
  // is therefore only stored, and what check reads is the result of activation.
  struct Case {
    const char* what;
    std::function<void(sapi::TScript&)> engine;
    std::function<void(TTTS&)> before;
    std::function<void(TTTS&)> check;
  } cases[] = {
      {"stored above maximum is applied as maximum", [](sapi::TScript&) {}, [](TTTS& t) { t.SetSpeed(9999); },
       [](TTTS& t) { EXPECT_EQ(t.GetSpeed(), 500); }},
      {"stored below minimum is applied as minimum", [](sapi::TScript&) {}, [](TTTS& t) { t.SetPitch(1); },
       [](TTTS& t) { EXPECT_EQ(t.GetPitch(), 50); }},
      {"unknown value is filled from the engine", [](sapi::TScript&) {}, [](TTTS&) {},
       [](TTTS& t) { EXPECT_EQ(t.GetSpeed(), 150); }},
      {"unsupported attribute reads -1", [](sapi::TScript& s) { s.TTSAttributes["RealTime"].Supported = false; },
       [](TTTS& t) { t.SetRealTime(300); },
       [](TTTS& t) {
         // The 300 stored before activation is lost: activation marks the attribute as unsupported
         // with -1.
         EXPECT_EQ(t.GetRealTime(), -1);
         t.SetRealTime(42);  // stored without an engine call
         EXPECT_EQ(t.GetRealTime(), 42);
       }},
      {"maximum read back as 0xFFFFFFFF is 2147483647",
       [](sapi::TScript& s) { s.TTSAttributes["RealTime"].Max = 0xFFFFFFFFu; }, [](TTTS&) {},
       [](TTTS& t) { EXPECT_EQ(t.GetMaxRealTime(), 2147483647); }},
      {"volume before activation is replaced by the engine's", [](sapi::TScript&) {},
       [](TTTS& t) { t.SetVolumeL(5); },
       [](TTTS& t) {
         // Unlike speed and pitch, a stored volume is not clamped and applied; the engine's own
         // value wins, on both channels.
         EXPECT_EQ(t.GetVolumeL(), 0x8000);
         EXPECT_EQ(t.GetVolumeR(), 0x8000);
       }},
      {"out of range while active raises 62313", [](sapi::TScript&) {}, [](TTTS&) {},
       [](TTTS& t) {
         // The same kind of value that is clamped when stored before activation is refused here,
         // since 10 lies below the minimum of 50.
         EXPECT_EQ(SpeechErrorOf([&] { t.SetSpeed(10); }), "Speed out of range (50-500)");
         t.SetSpeed(200);
         EXPECT_EQ(t.GetSpeed(), 200);
       }},
      {"ProVoice makes no pitch calls",
       [](sapi::TScript& s) { s.TTSModes[0] = sapi::MakeTTSMode(1, "PV", "ProVoice"); },
       [](TTTS& t) { t.SetPitch(7); },
       [](TTTS& t) {
         // 7 lies below the pitch minimum of 50 that applies to the other engine, yet it stays as
         // stored because the engine is not asked.
         EXPECT_EQ(t.GetPitch(), 7);
         t.SetPitch(9);
         EXPECT_EQ(t.GetPitch(), 9);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    *script = sapi::TScript();
    // The assignment above replaces the contents of the script, not the shared pointer, so the
    // provider installed in SetUp still refers to the object changed here.
    c.engine(*script);
    TTTS t(nullptr);
    c.before(t);
    t.SetActive(true);
    ASSERT_TRUE(t.GetActive());
    c.check(t);
    // The extra check is chosen by the text of the case, so rewording that description without
    // "ProVoice" would silently drop it.
    if (std::string(c.what).find("ProVoice") != std::string::npos) {
      EXPECT_FALSE(script->Called("Pitch"));
    }
  }
}

TEST_F(ScriptFixture, EngineErrorsAreTranslated) {
  // Two codes lead to the same "not implemented" text, the lexicon codes each have their own
  // message, and any other code here falls back to "OLE error" with its hexadecimal value,
  // 80004005 for E_FAIL. In recognition the lexicon code reaches the caller as an EOleSysError
  // instead.
  struct Case { HRESULT code; std::string message; } cases[] = {
      {E_NOTIMPL, "LexPronounceAdd method failed.  csText is not implemented in the Script Engine engine"},
      {static_cast<HRESULT>(0x80040208), "LexPronounceAdd method failed.  csText is not implemented in the Script Engine engine"},
      {LEXERR_INVALIDTEXTCHAR, "Lexicon error - Invalid Text Character"},
      {LEXERR_INVALIDPRONCHAR, "Lexicon error - Invalid Pronouncation error"},
      {LEXERR_ENGBUFTOOSMALL, "Lexicon error - Engine info buffer to small"},
      {E_FAIL, "OLE error 80004005"},
  };
  for (auto& c : cases) {
    script->LexiconError = c.code;
    TTTS t(nullptr);
    // The lexicon has to be among the requested interfaces, and the request is made before
    // activation.
    t.SetInterfaces(TInterfaceList{itAttributes, itLexPronounce});
    t.SetActive(true);
    EXPECT_EQ(SpeechErrorOf([&] { t.LexPronounceAdd(csText, "tomato", "t@mAt@U", VPS_NOUN, nullptr, 0); }), c.message);
  }
}

TEST_F(ScriptFixture, LexiconRoundTripAndMissingLexicon) {
  TTTS t(nullptr);
  t.SetInterfaces(TInterfaceList{itLexPronounce});
  t.SetActive(true);
  t.LexPronounceAdd(csText, "tomato", "t@mAt@U", VPS_NOUN, nullptr, 0);
  // Starts as a different value, so the comparison below proves that LexPronounceGet wrote it.
  VOICEPARTOFSPEECH pos = VPS_UNKNOWN;
  EXPECT_STREQ(t.LexPronounceGet(csText, "tomato", 0, &pos), "t@mAt@U");
  EXPECT_EQ(pos, VPS_NOUN);
  t.SetActive(false);
  // Withdrawn between two activations. The second activation still succeeds, and the lack of a
  // lexicon is reported only when a lexicon method is called.
  script->LexiconOffered = false;
  t.SetActive(true);
  EXPECT_EQ(SpeechErrorOf([&] { t.LexPronounceRemove(csText, "tomato", 0); }),
            "The Script Engine engine does not support ILexPronounce for this character set");
}

TEST_F(ScriptFixture, GuardsAndTags) {
  TTTS t(nullptr);
  EXPECT_EQ(SpeechErrorOf([&] { t.Speak("hi"); }), "The Active property must be TRUE before the Speak method can be called");
  EXPECT_EQ(SpeechErrorOf([&] { t.ShowAboutDlg(nullptr, "x"); }), "The Active property must be TRUE before the ShowAboutDlg method can be called");
  t.SetAudioPaused(false);  // equal value: nothing, even inactive
  // Swapped before plain is constructed, so plain takes its engine name and its lack of control
  // tagging from this mode. The refused call must leave the tags at ctNone.
  script->TTSModes[0] = sapi::MakeTTSMode(1, "Plain", "Plain Engine", 0);
  TTTS plain(nullptr);
  EXPECT_EQ(SpeechErrorOf([&] { plain.SetControlTags(ctTagged); }), "Control Tagging is not implemented in the Plain Engine engine");
  EXPECT_EQ(plain.GetControlTags(), ctNone);
}

TEST_F(ScriptFixture, DialogsGoThroughTheHookAndHeadlessShowsNothing) {
  TTTS t(nullptr);
  t.SetActive(true);
  t.ShowGeneralDlg(nullptr, "Settings");  // no hook: not shown, no error
  EXPECT_TRUE(script->Called("GeneralDlg Settings"));
  std::string seen;
  sapi::SetDialogHook([&](const std::string&, const std::string& d, HWND, const std::string&) { seen = d; return S_OK; });
  t.ShowTranslateDlg(nullptr, "T");
  // The hook captures the local string by reference, so it is removed before that string goes out
  // of scope; TearDown would come too late for that.
  sapi::SetDialogHook(nullptr);
  EXPECT_EQ(seen, "Translate");
}

TEST_F(ScriptFixture, SpeakEventsComeFromTheSinksAndPhonemeBlocksAreFreed) {
  TTTS t(nullptr);
  Recorder r;
  t.OnTextDataStartedEvent = {&r, &Recorder::Started};
  t.OnWordPositionEvent = {&r, &Recorder::Word};
  t.OnTextDataDoneEvent = {&r, &Recorder::Done};
  t.SetActive(true);
  t.Speak("call home now");
  // All events have been delivered by the time Speak returns, so the log can be compared without
  // waiting.
  EXPECT_EQ(r.Log, (std::vector<std::string>{"started", "word", "word", "word", "done"}));
  // Offsets count characters from zero: "call " takes five, so "home" starts at 5 and "now" at 10.
  EXPECT_EQ(r.Words, (std::vector<Integer>{0, 5, 10}));
  EXPECT_NE(r.LastSender, static_cast<TObject*>(&t));
  long before = sapi::TaskMemOutstanding();
  t.ConvertToPhoneme(csText, 0, "one");
  t.ConvertToPhoneme(csText, 0, "two");
  // The component keeps the block of the latest conversion and frees it on the next one. Two
  // conversions therefore leave one block outstanding, and a pointer taken from GetPhonemeOut must
  // not be used after another ConvertToPhoneme.
  EXPECT_EQ(sapi::TaskMemOutstanding(), before + 1);  // the first block was given back
  EXPECT_STREQ(static_cast<const char*>(t.GetPhonemeOut().pData), "/two/");
}

TEST_F(ScriptFixture, FailedActivationIsReportedNotSwallowed) {
  script->SelectError = static_cast<HRESULT>(0x80040000);
  TTTS t(nullptr);
  std::string announced;
  struct H : TObject {
    std::string* out;
    void On(TObject*, const std::string& m) { *out = m; }
  } h;
  h.out = &announced;
  t.OnActivationError = {&h, &H::On};
  // The handler is told of the failure and the exception still reaches the caller; neither
  // replaces the other.
  EXPECT_THROW(t.SetActive(true), EOleSysError);
  EXPECT_FALSE(t.GetActive());
  EXPECT_FALSE(announced.empty());
  // The half-finished activation must not keep an engine object alive.
  EXPECT_EQ(script->Engines, 0);
}

// ---- espeak-ng

namespace {
// Works on the default engines that ResetEngines restores, not on a script. A fatal failure in
// SetUp keeps gtest from running the test body, so a missing engine is reported once with the
// install hint.
struct EspeakFixture : ::testing::Test {
  TempRoot root{"speech"};
  void SetUp() override {
    sapi::ResetEngines();
    ASSERT_TRUE(sapi::EspeakProvider()) << "espeak-ng is missing: install the Debian packages libespeak-ng-dev and "
                                           "espeak-ng-data (scripts/setup installs every package the tests need)";
  }
  void TearDown() override { sapi::ResetEngines(); }
  std::string Out() const { return root.Settings() + "/sapi/output0.wav"; }
  // soxi -D prints the length in seconds. If the file is missing there is no number to parse and
  // stod throws, which fails the test.
  double Seconds() const {
    return std::stod(testing_support::RunCommand("soxi -D '" + Out() + "'"));
  }
};
}  // namespace

TEST_F(EspeakFixture, SpeaksIntoTheWavDeviceWithEventsInOrder) {
  TTTS t(nullptr);
  t.SetModeName("English (America)");
  ASSERT_EQ(t.GetModeName(), "English (America)");
  EXPECT_EQ(t.GetModeInfo().wGender, GENDER_MALE);
  TTSMODEINFO m = t.GetModeInfo();
  EXPECT_STREQ(m.language.szDialect, "en-us");
  EXPECT_EQ(m.language.LanguageID, 0x0409);
  Recorder r;
  t.OnTextDataStartedEvent = {&r, &Recorder::Started};
  t.OnTextDataDoneEvent = {&r, &Recorder::Done};
  t.OnWordPositionEvent = {&r, &Recorder::Word};
  t.OnBookMarkEvent = {&r, &Recorder::Mark};
  t.OnAudioStartEvent = {&r, &Recorder::AudioStart};
  t.OnAudioStopEvent = {&r, &Recorder::AudioStop};
  t.OnVisualEvent = {&r, &Recorder::Visual};
  t.SetActive(true);
  t.SetControlTags(ctTagged);
  std::string text = "Hello there \\mrk=7\\ green world";
  t.Speak(text);
  // Stops here if the log is too short, since the checks below index its second and its last but
  // one entry.
  ASSERT_GE(r.Log.size(), 4u);
  EXPECT_EQ(r.Log.front(), "started");
  EXPECT_EQ(r.Log[1], "audiostart");
  EXPECT_EQ(r.Log[r.Log.size() - 2], "audiostop");
  EXPECT_EQ(r.Log.back(), "done");
  auto mark = std::find(r.Log.begin(), r.Log.end(), "mark 7");
  ASSERT_NE(mark, r.Log.end());
  EXPECT_EQ(std::count(r.Log.begin(), mark, "word"), 2);  // two words before the mark
  // The offsets refer to the text as passed in, tag included: the tag fills positions 12 to 18, so
  // "green" starts at 20 and "world" at 26.
  EXPECT_EQ(r.Words, (std::vector<Integer>{0, 6, static_cast<Integer>(text.find("green")), static_cast<Integer>(text.find("world"))}));
  ASSERT_GT(r.Mouths.size(), 5u);
  // One jaw position that differs from the first is enough; exact shapes are not compared.
  bool changed = false;
  for (auto& mouth : r.Mouths) changed |= mouth.bJawOpen != r.Mouths[0].bJawOpen;
  EXPECT_TRUE(changed);
  EXPECT_GT(Seconds(), 1.0);
}

TEST_F(EspeakFixture, SpeedIsClampedAndAHigherSpeedGivesAShorterFile) {
  TTTS t(nullptr);
  t.SetModeName("English (America)");
  t.SetSpeed(100000);
  t.SetActive(true);
  EXPECT_EQ(t.GetSpeed(), 450);  // the clamped value read back
  EXPECT_EQ(t.GetMinSpeed(), 80);
  EXPECT_FALSE(t.GetRealTimeSupported());
  t.SetActive(false);
  const std::string text = "The quick brown fox jumps over the lazy dog near the river bank.";
  double fast, slow;
  t.SetSpeed(350);
  t.SetActive(true);
  t.Speak(text);
  // Measured before the next Speak because both runs use the same output path.
  fast = Seconds();
  t.SetActive(false);
  t.SetSpeed(120);
  t.SetActive(true);
  t.Speak(text);
  slow = Seconds();
  // The speeds differ by 350 to 120, about 2.9 times. Asking for only 1.8 leaves room for parts of
  // the audio that do not shrink in proportion.
  EXPECT_LT(fast * 1.8, slow) << fast << " " << slow;
}

TEST_F(EspeakFixture, PauseHoldsTheAudioUntilResumed) {
  TTTS t(nullptr);
  t.SetModeName("English (America)");
  Recorder r;
  t.OnTextDataDoneEvent = {&r, &Recorder::Done};
  t.SetActive(true);
  t.SetAudioPaused(true);
  t.Speak("Wait for it.");
  // While paused, Speak returns without a done event and without creating the file. Resuming then
  // completes the utterance before SetAudioPaused returns.
  EXPECT_TRUE(r.Log.empty());
  EXPECT_FALSE(std::filesystem::exists(Out()));
  t.SetAudioPaused(false);
  EXPECT_EQ(r.Log, (std::vector<std::string>{"done"}));
  EXPECT_GT(Seconds(), 0.3);
  t.ConvertToPhoneme(csText, 0, "hello");
  EXPECT_NE(std::string(static_cast<const char*>(t.GetPhonemeOut().pData)).find("l"), std::string::npos);
}

TEST_F(ScriptFixture, TimeStampsBecomeLocalDateTimes) {
  TTTS t(nullptr);
  EXPECT_EQ(t.SpeechTimeToDateTime(0), 0);  // inactive
  t.SetActive(true);
  // Fills the global timezone, the seconds west of UTC, which the expected value below subtracts.
  tzset();
  TDateTime d = t.SpeechTimeToDateTime(0);
  std::string today = testing_support::RunCommand("date +%s");
  // Days since 1899-12-30 of the local time now, to two seconds and a little slack.
  double expected = 25569.0 + (std::stod(today) - static_cast<double>(timezone)) / 86400.0;
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. The tolerance of 0.1 day is 2.4
  // hours, which also covers a daylight saving hour, as timezone does not include it.
  EXPECT_NEAR(d, expected, 0.1);
  script->ToFileTimeError = E_FAIL;
  EXPECT_EQ(t.SpeechTimeToDateTime(0), 0);  // other failures give 0
}
