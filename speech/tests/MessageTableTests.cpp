// Each message of the package's table raised by the rule that raises it, against the
// scriptable engine's answers.
#include <speech/Grammar.h>
#include <speech/TTS.h>

#include <rtl/Exceptions.h>
#include <sapi/GrammarFile.h>
#include <sapi/ScriptEngine.h>

#include <testing/TempRoot.h>

using testing_support::TempRoot;

namespace {
// Provokes the package's messages one at a time and compares the text of the raised exception with
// the expected one. `Env` installs one scripted engine for both component kinds. A scenario bends
// the script or the component's settings and then makes the call that has to fail, with `Loaded`
// supplying an active engine and a grammar where one is needed. A second test walks a run of
// lexicon error codes. The providers are set globally, not per component, so `Env` resets them
// when it goes.
struct Env {
  TempRoot root{"speech"};
  // Both providers hold this same script, so a scenario can change an answer through `e.script`
  // even after its component is active, as the GetMinTimeOutComplete row does.
  std::shared_ptr<sapi::TScript> script = std::make_shared<sapi::TScript>();
  Env() {
    sapi::SetTTSProviders({sapi::ScriptTTSProvider(script)});
    sapi::SetSRProviders({sapi::ScriptSRProvider(script)});
  }
  // By now the scenario's components are gone: they are locals of the row's lambda, which has
  // returned or thrown before `env` leaves scope.
  ~Env() { sapi::ResetEngines(); }
  // The path is the same on each call, so an environment holds one grammar file at a time.
  std::string Grammar(const std::string& jsgf) {
    std::string file, error;
    sapi::CompileJsgfGrammar(jsgf, false, file, &error);
    std::string path = root.Path("g.grm");
    testing_support::WriteFile(path, file);
    return path;
  }
};

// The public rule gives GetAvailableRules something to list. The 62341 row passes a grammar whose
// only rule is not public to get the opposite.
const char* kGrammar = "#JSGF V1.0; grammar g; public <a> = call <$names>;";

// A loaded grammar on an active engine.
struct Loaded {
  // Declared before `g`, so the grammar is destroyed first, while the engine it was given still
  // exists.
  TSR sr{nullptr};
  TGrammar g{nullptr};
  // The engine must be active before the file is set, or the call fails with the message of row
  // 62332. The grammar itself is left inactive, so a row that needs activation asks for it, as the
  // default rule row does.
  Loaded(Env& env, TGramFormat format = CFG, const char* jsgf = kGrammar) {
    sr.SetActive(true);
    g.SetEngine(&sr);
    g.SetFormat(format);
    g.SetGrammarFile(env.Grammar(jsgf));
  }
};
}  // namespace

// Only the text is compared; the id just labels a failure. An id may appear twice, either because
// two causes lead to one message (62303) or because the message carries the name of the method
// called (62305).
TEST(MessageTable, EachRuleRaisesItsMessage) {
  struct Case {
    int id;
    std::string text;
    std::function<void(Env&)> run;
  } cases[] = {
      {62300, "The Active property must be FALSE before you can set the AudioDeviceID property",
       [](Env&) { TTTS t(nullptr); t.SetActive(true); t.SetAudioDeviceID(0); }},
      {62301, "The value specified for the AudioDeviceID is outside the range of available IDs",
       [](Env&) { TSR s(nullptr); s.SetAudioDeviceID(5); }},
      {62302, "The value assigned to the ModeName property is invalid",
       [](Env&) { TTTS t(nullptr); t.SetModeID(GUID{1, 2, 3, {4}}); }},
      {62303, "Couldn''t create TTStAttributes Object: Is it registered?",
       [](Env& e) { e.script->AttributesOffered = false; TTTS t(nullptr); t.SetActive(true); }},
      {62303, "Couldn''t create TTStAttributes Object: Is it registered?",
       [](Env& e) { e.script->SRAttributes["Microphone"].SetError = E_FAIL; TSR s(nullptr); s.SetMicrophone("x"); s.SetActive(true); }},
      {62304, "Speaker is not implemented in the Script Engine engine",
       [](Env& e) { e.script->SRAttributes["Speaker"].Supported = false; TSR s(nullptr); s.SetActive(true); s.SetSpeaker("Bo"); }},
      {62305, "The Active property must be TRUE before the Show About Dlg method can be called",
       [](Env&) { TSR s(nullptr); s.ShowAboutDlg(nullptr, ""); }},
      {62305, "The Active property must be TRUE before the SpeakerList method can be called",
       [](Env&) { TSR s(nullptr); s.SpeakerList(); }},
      {62307, "Could''t create TTSDialogs Object. Is it registered?",
       [](Env& e) { e.script->DialogsOffered = false; TTTS t(nullptr); t.SetActive(true); }},
      {62308, "The Script Engine engine does not support ILexPronounce for this character set",
       [](Env& e) { e.script->LexiconOffered = false; TSR s(nullptr); s.SetInterfaces(TSRInterfaceList{isLexPronounce}); s.SetActive(true); s.LexPronounceGet(CHARSET_TEXT, "a", 0, nullptr); }},
      {62309, "The Speech API Objects have not been properly registered on this machine. Or no speech engine installed.",
       [](Env&) { sapi::SetSRProviders({}); TSR s(nullptr); }},
      {62310, "The TTS engines ToFileTime method failed.",
       [](Env& e) { e.script->ToFileTimeError = E_UNEXPECTED; e.script->ToFileTimeLeavesZero = true; TTTS t(nullptr); t.SetActive(true); t.SpeechTimeToDateTime(5); }},
      {62311, "TTSFind failed to find the requested mode GUID.", [](Env&) { TSR s(nullptr); s.SetModeName("Other"); }},
      {62312, "The Script Engine engine does not support the ISRSpeaker interface.",
       [](Env& e) { e.script->SpeakerOffered = false; TSR s(nullptr); s.SetInterfaces(TSRInterfaceList{isSpeaker}); s.SetActive(true); s.SpeakerNew("x"); }},
      {62313, "Threshold out of range (0-100)", [](Env&) { TSR s(nullptr); s.SetActive(true); s.SetThreshold(-5); }},
      {62325, "GetMinTimeOutComplete Failed",
       [](Env& e) { TSR s(nullptr); s.SetActive(true); e.script->SRAttributes["TimeOutIncomplete"].SetError = E_FAIL; s.GetMinTimeOutComplete(); }},
      {62326, "ISRSpeaker.Enum returned bad list.",
       [](Env& e) { e.script->SpeakerBlock = std::string("\0A\0", 3); TSR s(nullptr); s.SetInterfaces(TSRInterfaceList{isSpeaker}); s.SetActive(true); s.SpeakerList(); }},
      {62327, "Index error in ChunkList", [](Env& e) { Loaded l(e); l.g.GetAvailableRules()->Get(-1); }},
      {62328, "'List is readonly'", [](Env& e) { Loaded l(e); l.g.GetAvailableRules()->Delete(0); }},
      {62330, "GrammarFile not specified or invalid.", [](Env& e) { Loaded l(e); l.g.SetGrammarFile("/nonexistent.grm"); }},
      {62331, "Engine property not assigned", [](Env&) { TGrammar g(nullptr); g.SetActive(true); }},
      {62332, "The SR engine must be active to assigne the GrammarFile property.",
       [](Env& e) { TSR s(nullptr); TGrammar g(nullptr); g.SetEngine(&s); g.SetGrammarFile(e.Grammar(kGrammar)); }},
      {62333, "No archived grammar to load.", [](Env& e) { Loaded l(e); l.g.ReloadArchivedGrammar(); }},
      {62334, "SRGramCommon interface is nil.", [](Env&) { TGrammar g(nullptr); g.Archive(false, nullptr); }},
      {62335, "Default Rule not supported. A Rule must be specified.",
       [](Env& e) { e.script->NoDefaultRule = true; Loaded l(e); l.g.SetActive(true); }},
      {62341, "No export rules available.", [](Env& e) { Loaded l(e, CFG, "#JSGF V1.0; grammar g; <a> = x;"); l.g.GetAvailableRules(); }},
      {62342, "The grammar does not support training phrases.", [](Env& e) { Loaded l(e); l.g.TrainPhrasesRequired(nullptr); }},
      {62343, "The grammar does not support train query.", [](Env& e) { Loaded l(e); l.g.TrainQuery(nullptr); }},
      {62344, "SRGramDictation interface is nil.", [](Env& e) { Loaded l(e); l.g.DictationContext("a", "b"); }},
      {62345, "The grammar does not support Dictation Contexts.", [](Env& e) { Loaded l(e, Dictation); l.g.DictationContext("a", "b"); }},
      {62346, "The grammar does not support Dictation Hints.", [](Env& e) { Loaded l(e, Dictation); l.g.DictationHint("a"); }},
      {62347, "The grammar does not support Dictation Words helpers.", [](Env& e) { Loaded l(e, Dictation); l.g.DictationWords(nullptr); }},
      {62348, "The engine does not support SRGramInsertionGUI.Hide.", [](Env& e) { Loaded l(e); l.g.InsertGUIHide(); }},
      {62349, "The engine does not support SRGramInsertionGUI.Move.", [](Env& e) { Loaded l(e); l.g.InsertGUIMove(SRRECT{0, 0, 1, 1}); }},
      {62350, "The engine does not support SRGramInsertionGUI.Show.", [](Env& e) { Loaded l(e); l.g.InsertGUIShow(nullptr); }},
  };
  for (auto& c : cases) {
    Env env;
    // Survives when nothing is thrown, so a rule that stops raising shows up as a mismatch instead
    // of passing unnoticed.
    std::string got = "(no error)";
    try {
      c.run(env);
    } catch (const Exception& e) {
      got = e.GetMessage();
    }
    EXPECT_EQ(got, c.text) << c.id;
  }
}

// The error codes and the message ids both run consecutively, so one index pairs them: i = 3 makes
// the engine answer LEXERR_INVALIDTEXTCHAR + 3 and expects message 62373.
TEST(MessageTable, LexiconCodesOfTextToSpeech) {
  for (int i = 0; i < 8; ++i) {
    Env env;
    env.script->LexiconError = LEXERR_INVALIDTEXTCHAR + i;
    TTTS t(nullptr);
    // Replaces the default interface set, which has no lexicon, and does so before activation.
    t.SetInterfaces(TInterfaceList{itLexPronounce});
    t.SetActive(true);
    std::string got;
    try {
      t.LexPronounceRemove(csText, "x", 0);
    } catch (const Exception& e) {
      got = e.GetMessage();
    }
    EXPECT_EQ(got, SpeechMessage(62370 + i));
    // The comparison above takes its expected text from the table itself, so it shows which entry
    // was chosen but not that the entry is a lexicon message. The prefix is 16 characters long,
    // counting its final space.
    EXPECT_EQ(got.compare(0, 16, "Lexicon error - "), 0);
  }
}
