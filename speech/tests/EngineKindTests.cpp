// What the text-to-speech and the recognition components say and do differently through the
// engine plumbing they share: the names in guards and failures of the dialogs, the character
// set a failed lexicon call names, and the senders of the engine's notifications.
#include <speech/SR.h>
#include <speech/TTS.h>

#include "ScriptedSpeechTest.h"

namespace {
// Both kinds on the scriptable engine.
struct EngineKindFixture : ScriptedSpeechTest {
  void SetUp() override {
    sapi::SetTTSProviders({sapi::ScriptTTSProvider(script)});
    sapi::SetSRProviders({sapi::ScriptSRProvider(script)});
  }
};

struct SoundRecorder : TObject {
  TObject* Sender = nullptr;
  Comp Begin = 0, End = 0;
  void Sound(TObject* s, Comp b, Comp e) {
    Sender = s;
    Begin = b;
    End = e;
  }
};
}  // namespace

TEST_F(EngineKindFixture, EachKindNamesItsDialogsItsOwnWay) {
  struct Case {
    const char* kind;
    std::function<void(HWND, const std::string&)> show;  // on the active component
    std::function<std::string()> inactive;                // the same call on an inactive one
    const char* inactiveMessage;
    const char* failureMessage;  // the hook refuses the dialog as not implemented
    const char* dialogReached;
  };
  TTTS tts(nullptr);
  TSR sr(nullptr);
  Case cases[] = {
      {"text-to-speech about", [&](HWND p, const std::string& t) { tts.ShowAboutDlg(p, t); },
       [] { TTTS idle(nullptr); return SpeechErrorOf([&] { idle.ShowAboutDlg(nullptr, "x"); }); },
       "The Active property must be TRUE before the ShowAboutDlg method can be called",
       "The ShowAboutDlg function is not implemented in the Script Engine engine", "About"},
      {"recognition about", [&](HWND p, const std::string& t) { sr.ShowAboutDlg(p, t); },
       [] { TSR idle(nullptr); return SpeechErrorOf([&] { idle.ShowAboutDlg(nullptr, "x"); }); },
       "The Active property must be TRUE before the Show About Dlg method can be called",
       "Show About Dlg function  is not implemented in the Script Engine engine", "About"},
      {"recognition microphone training", [&](HWND p, const std::string& t) { sr.ShowTrainMicDlg(p, t); },
       [] { TSR idle(nullptr); return SpeechErrorOf([&] { idle.ShowTrainMicDlg(nullptr, "x"); }); },
       "The Active property must be TRUE before the Show TrainMicDlg Dlg method can be called",
       "Show TrainMicDlg Dlg function  is not implemented in the Script Engine engine", "TrainMic"},
      {"recognition general training", [&](HWND p, const std::string& t) { sr.ShowTrainGeneralDlg(p, t); },
       [] { TSR idle(nullptr); return SpeechErrorOf([&] { idle.ShowTrainGeneralDlg(nullptr, "x"); }); },
       "The Active property must be TRUE before the Show TrainGeneralDlg Dlg method can be called",
       "Show TrainGeneralDlg Dlg function  is not implemented in the Script Engine engine", "TrainGeneral"},
  };
  tts.SetActive(true);
  sr.SetActive(true);
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.inactive(), c.inactiveMessage);
    std::string reached;
    sapi::SetDialogHook([&](const std::string&, const std::string& dialog, HWND, const std::string&) {
      reached = dialog;
      return E_NOTIMPL;
    });
    EXPECT_EQ(SpeechErrorOf([&] { c.show(nullptr, "Title"); }), c.failureMessage);
    EXPECT_EQ(reached, c.dialogReached);
    sapi::SetDialogHook(nullptr);
  }
}

TEST_F(EngineKindFixture, AFailedLexiconCallNamesTheKindsCharacterSet) {
  script->LexiconError = E_NOTIMPL;
  // Text-to-speech names the component's character set, whatever the call was given.
  TTTS tts(nullptr);
  tts.SetInterfaces(TInterfaceList{itLexPronounce});
  tts.SetActive(true);
  EXPECT_EQ(SpeechErrorOf([&] { tts.LexPronounceRemove(csEnginePhonetic, "tomato", 0); }),
            "LexPronounceRemove method failed. csText is not implemented in the Script Engine engine");
  // Recognition names the character set of the call.
  TSR sr(nullptr);
  sr.SetInterfaces(TSRInterfaceList{isLexPronounce});
  sr.SetActive(true);
  EXPECT_EQ(SpeechErrorOf([&] { sr.LexPronounceGet(CHARSET_ENGINEPHONETIC, "tomato", 0, nullptr); }),
            "LexPronounceGet method failed.  csEnginePhonetic is not implemented in the Script Engine engine");
  EXPECT_EQ(SpeechErrorOf([&] { sr.LexPronounceAdd(CHARSET_IPAPHONETIC, "tomato", "x", VPS_NOUN, nullptr, 0); }),
            "LexPronounceAdd method failed.  csIPAPhonetic is not implemented in the Script Engine engine");
}

TEST_F(EngineKindFixture, RecognitionNotificationsComeFromTheSink) {
  SoundRecorder recorder;
  TSR sr(nullptr);
  sr.OnSoundEvent = {&recorder, &SoundRecorder::Sound};
  sr.SetActive(true);
  ASSERT_NE(script->SRSink, nullptr);
  script->FireSRSound(7, 9);
  EXPECT_EQ(recorder.Begin, 7);
  EXPECT_EQ(recorder.End, 9);
  EXPECT_NE(recorder.Sender, nullptr);
  EXPECT_NE(recorder.Sender, &sr);  // the sink object, not the component
  // Without the notify member no sink is registered.
  sr.SetActive(false);
  EXPECT_EQ(script->SRSink, nullptr);  // unregistered on shut-down
  sr.SetInterfaces(TSRInterfaceList{isAttributes});
  sr.SetActive(true);
  EXPECT_EQ(script->SRSink, nullptr);
}
