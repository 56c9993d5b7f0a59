// What the speech components publish (names and types, in order), and that what they publish
// is set by name as the designer's inspector does and kept in a form stream.
#include <speech/Grammar.h>
#include <speech/SR.h>
#include <speech/TTS.h>

#include "ScriptedSpeechTest.h"

#include <classes/Streaming.h>
#include <classes/TypInfo.h>
#include <rtl/Streams.h>

#include <testing/PublishedList.h>

namespace {
// Checks the published properties from two sides. The first tests compare the registered names and
// types of the classes, and the member names of their set and enumeration types, with lists
// written out here; they need no engine. The others set properties by name, send the component
// through a form stream with `RoundTrip`, and look at both the stream's text and the getters of
// the component read back. Those run on this fixture, which puts the scripted engine behind both
// component kinds.
struct PublishedFixture : ScriptedSpeechTest {
  void SetUp() override {
    sapi::SetTTSProviders({sapi::ScriptTTSProvider(script)});
    sapi::SetSRProviders({sapi::ScriptSRProvider(script)});
  }
};

// The component's form stream as text, then read back into a fresh component of its class.
template <class C>
std::string RoundTrip(C& written, C& read) {
  TMemoryStream stream;
  WriteComponent(&stream, &written);
  // The stream holds binary data that may contain zero bytes, so the string is built from the
  // pointer and an explicit size.
  std::string binary(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
  // Writing leaves the position at the end; without this rewind the reader would find no data.
  stream.SetPosition(0);
  ReadComponent(&stream, &read);
  // The text comes from the bytes as written, not from `read`, so a test can tell a property that
  // was never written from one that was not read back.
  return ObjectBinaryToText(binary);
}
}  // namespace

// Types count as well as names, and near twins must be kept apart: TTTS has OnBookMarkEvent of
// type TBookMarkEvent, while TGrammar has OnBookmarkEvent of type TBookmarkEvent.
TEST(SpeechPublished, EachClassPublishesItsListInOrder) {
  struct {
    TClass cls;
    std::vector<TPublishedProp> list;
  } cases[] = {
      {TTTS::StaticClass(),
       {{"AudioDeviceID", TypeInfo<Integer>()},
        {"ModeName", TypeInfo<std::string>()},
        {"OnTextDataDoneEvent", TypeInfo<TTextDataDoneEvent>()},
        {"OnTextDataStartedEvent", TypeInfo<TTextDataStartedEvent>()},
        {"OnBookMarkEvent", TypeInfo<TBookMarkEvent>()},
        {"OnWordPositionEvent", TypeInfo<TWordPositionEvent>()},
        {"OnAttribChangedEvent", TypeInfo<TAttribChangedEvent>()},
        {"OnAudioStartEvent", TypeInfo<TAudioStartEvent>()},
        {"OnAudioStopEvent", TypeInfo<TAudioStopEvent>()},
        {"OnVisualEvent", TypeInfo<TVisualEvent>()},
        {"Active", TypeInfo<bool>()},
        {"Pitch", TypeInfo<Integer>()},
        {"RealTime", TypeInfo<Integer>()},
        {"Speed", TypeInfo<Integer>()},
        {"VolumeL", TypeInfo<Word>()},
        {"VolumeR", TypeInfo<Word>()},
        {"CharacterSet", TypeInfo<TChrSet>()},
        {"ControlTags", TypeInfo<TCtrlTags>()},
        {"EngineReleasesAudio", TypeInfo<bool>()},
        {"Interfaces", TypeInfo<TInterfaceList>()}}},
      {TSR::StaticClass(),
       {{"AudioDeviceID", TypeInfo<Integer>()},
        {"ModeName", TypeInfo<std::string>()},
        {"Interfaces", TypeInfo<TSRInterfaceList>()},
        {"AutoGainEnable", TypeInfo<Integer>()},
        {"EnergyFloor", TypeInfo<Integer>()},
        {"RealTime", TypeInfo<Integer>()},
        {"Threshold", TypeInfo<Integer>()},
        {"TimeOutComplete", TypeInfo<Integer>()},
        {"TimeOutIncomplete", TypeInfo<Integer>()},
        {"Echo", TypeInfo<bool>()},
        {"Microphone", TypeInfo<std::string>()},
        {"Speaker", TypeInfo<std::string>()},
        {"Active", TypeInfo<bool>()},
        {"OnAttribChangedEvent", TypeInfo<TSRAttribChangedEvent>()},
        {"OnInterferenceEvent", TypeInfo<TInterferenceEvent>()},
        {"OnSoundEvent", TypeInfo<TBeginEndEvent>()},
        {"OnUtteranceBeginEvent", TypeInfo<TUtteranceBeginEvent>()},
        {"OnUtteranceEndEvent", TypeInfo<TBeginEndEvent>()},
        {"OnVUMeterEvent", TypeInfo<TVUMeterEvent>()}}},
      {TGrammar::StaticClass(),
       {{"AutoPause", TypeInfo<bool>()},
        {"Engine", TypeInfo<TSR*>()},
        {"Format", TypeInfo<TGramFormat>()},
        {"Global", TypeInfo<bool>()},
        {"GrammarFile", TypeInfo<std::string>()},
        {"Rules", TypeInfo<TStrings*>()},
        {"Active", TypeInfo<bool>()},
        {"OnBookmarkEvent", TypeInfo<TBookmarkEvent>()},
        {"OnPausedEvent", TypeInfo<TNotifyEvent>()},
        {"OnPhraseFinishEvent", TypeInfo<TPhraseEvent>()},
        {"OnPhraseHypothesisEvent", TypeInfo<TPhraseEvent>()},
        {"OnPhraseStartEvent", TypeInfo<TPhraseStartEvent>()},
        {"OnReEvaluateEvent", TypeInfo<TIUnknownEvent>()},
        {"OnTrainingEvent", TypeInfo<TTrainingEvent>()},
        {"OnUnArchiveEvent", TypeInfo<TIUnknownEvent>()}}},
  };
  // An empty string means the lists agree, so a failure prints the differences next to the class
  // name.
  for (auto& c : cases) EXPECT_EQ(PublishedListDifferences(c.cls, c.list), "") << c.cls->ClassName();
}

TEST(SpeechPublished, SetTypesNameTheirMembers) {
  struct {
    PTypeInfo type;
    const char* members;
  } cases[] = {
      {TypeInfo<TInterfaceListOption>(), "itAttributes itBuffNotify itDialogs itNotifySink itLexPronounce "},
      {TypeInfo<TSRInterfaceListOption>(), "isAttributes isDialogs isNotifySink isLexPronounce isSpeaker "},
      {TypeInfo<TChrSet>(), "csText csIPAPhonetic csEnginePhonetic "},
      {TypeInfo<TCtrlTags>(), "ctNone ctTagged "},
  };
  for (auto& c : cases) {
    std::string names;
    // A space follows the last name too, which is why the expected strings end in one. Joining the
    // names in list order makes the check cover their order as well as their spelling.
    for (auto& n : c.type->NameList) names += n + " ";
    EXPECT_EQ(names, c.members) << c.type->Name;
  }
}

TEST_F(PublishedFixture, TextToSpeechSettingsAreSetByNameAndKeptInTheFormStream) {
  TTTS tts(nullptr);
  tts.SetName("TTS1");
  // The last argument asks for the surrounding brackets. Names are separated here by a bare comma,
  // whereas the form text puts a space after it.
  EXPECT_EQ(GetSetProp(&tts, "Interfaces", true), "[itAttributes,itBuffNotify,itDialogs,itNotifySink]");
  EXPECT_EQ(GetEnumProp(&tts, "CharacterSet"), "csText");
  EXPECT_EQ(GetEnumProp(&tts, "ControlTags"), "ctNone");
  SetSetProp(&tts, "Interfaces", "[itAttributes]");
  SetEnumProp(&tts, "CharacterSet", "csIPAPhonetic");
  SetEnumProp(&tts, "ControlTags", "ctTagged");  // the scripted engine offers tagged text

  // Starts from the defaults, and the values set above all differ from those, so the values
  // checked at the end can only have come from the stream.
  TTTS read(nullptr);
  std::string text = RoundTrip(tts, read);
  EXPECT_NE(text.find("Interfaces = [itAttributes]"), std::string::npos) << text;
  EXPECT_NE(text.find("CharacterSet = csIPAPhonetic"), std::string::npos) << text;
  EXPECT_NE(text.find("ControlTags = ctTagged"), std::string::npos) << text;
  EXPECT_EQ(read.GetInterfaces(), TInterfaceList{itAttributes});
  EXPECT_EQ(read.GetCharacterSet(), csIPAPhonetic);
  EXPECT_EQ(read.GetControlTags(), ctTagged);

  // Defaults are not written.
  TTTS plain(nullptr), plainRead(nullptr);
  text = RoundTrip(plain, plainRead);
  EXPECT_EQ(text.find("Interfaces"), std::string::npos) << text;
  EXPECT_EQ(text.find("CharacterSet"), std::string::npos) << text;
  EXPECT_EQ(text.find("ControlTags"), std::string::npos) << text;
}

TEST_F(PublishedFixture, RecognitionInterfacesAreSetByNameAndKeptInTheFormStream) {
  TSR sr(nullptr);
  EXPECT_EQ(GetSetProp(&sr, "Interfaces", true), "[isAttributes,isDialogs,isNotifySink]");
  // Drops two of the defaults, isDialogs and isNotifySink, and adds isSpeaker, so the round trip
  // has to carry both removals and additions.
  SetSetProp(&sr, "Interfaces", "[isAttributes,isSpeaker]");
  TSR read(nullptr);
  std::string text = RoundTrip(sr, read);
  EXPECT_NE(text.find("Interfaces = [isAttributes, isSpeaker]"), std::string::npos) << text;
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
  // inside the braces.
  EXPECT_EQ(read.GetInterfaces(), (TSRInterfaceList{isAttributes, isSpeaker}));
  // A member name of the text-to-speech set is unknown to the recognition set, although
  // isAttributes is its counterpart there, and has to be refused.
  EXPECT_THROW(SetSetProp(&sr, "Interfaces", "[itAttributes]"), Exception);
}
