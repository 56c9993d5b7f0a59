// The speech interfaces of the platform: engine enumerators and finders, the central engine
// objects, attributes, dialogs, lexicon, speaker profiles, grammars and their notification
// sinks, audio objects; their identifiers, records and result codes.
#pragma once
#include <sapi/Com.h>

// ---- Records
#pragma pack(push, 4)
struct LANGUAGEA {
  // Together with the 64-byte dialect this makes 66 bytes with 2-byte alignment. Both mode records
  // count on that size: in each the language starts at offset 818 and the next field at 884, with
  // no padding on either side.
  Word LanguageID;
  char szDialect[64];
};
using LANGUAGE = LANGUAGEA;

struct TTSMODEINFOA {
  GUID gEngineID;
  char szMfgName[262];
  char szProductName[262];
  GUID gModeID;
  char szModeName[262];
  LANGUAGEA language;
  char szSpeaker[262];
  char szStyle[262];
  Word wGender;
  Word wAge;
  DWORD dwFeatures;
  DWORD dwInterfaces;
  DWORD dwEngineFeatures;
};
using TTSMODEINFO = TTSMODEINFOA;
using PTTSMODEINFO = TTSMODEINFO*;

// One number for each field of the mode record, in the same order, except that language becomes
// two entries, language and dialect. A field added to the mode record needs its partner here, or
// the two records stop lining up in Find.
struct TTSMODEINFORANK {
  DWORD dwEngineID, dwMfgName, dwProductName, dwModeID, dwModeName, dwLanguage, dwDialect,
      dwSpeaker, dwStyle, dwGender, dwAge, dwFeatures, dwInterfaces, dwEngineFeatures;
};

struct SRMODEINFOA {
  GUID gEngineID;
  char szMfgName[262];
  char szProductName[262];
  GUID gModeID;
  char szModeName[262];
  LANGUAGEA language;
  DWORD dwSequencing;
  DWORD dwMaxWordsVocab;
  DWORD dwMaxWordsState;
  DWORD dwGrammars;
  DWORD dwFeatures;
  DWORD dwInterfaces;
  DWORD dwEngineFeatures;
};
using SRMODEINFO = SRMODEINFOA;
using PSRMODEINFO = SRMODEINFO*;

// Parallels the recognition mode record in the same way: the first seven entries match those of
// the text-to-speech rank, and from dwSequencing on the two differ, so one rank type cannot stand
// in for the other.
struct SRMODEINFORANK {
  DWORD dwEngineID, dwMfgName, dwProductName, dwModeID, dwModeName, dwLanguage, dwDialect,
      dwSequencing, dwMaxWordsVocab, dwMaxWordsState, dwGrammars, dwFeatures, dwInterfaces,
      dwEngineFeatures;
};
#pragma pack(pop)
// The sum has no padding: 16 + 2*262 + 16 + 262 + 66 + 2*262 = 1408, then two Words reach 1412, a
// multiple of 4, and three DWORDs reach 1424. Changing one array length can shift the DWORDs or
// add hidden padding, and this check then stops the build.
static_assert(sizeof(TTSMODEINFOA) == 1424, "text-to-speech mode record");
// The same start up to the language, which ends at 884, then seven DWORDs: 884 + 28 = 912.
static_assert(sizeof(SRMODEINFOA) == 912, "recognition mode record");

struct TTSMOUTH {
  Byte bMouthHeight, bMouthWidth, bMouthUpturn, bJawOpen, bTeethUpperVisible,
      bTeethLowerVisible, bTonguePosn, bLipTension;
};

// A recognised phrase: its size in bytes (counting this field), then word records.
struct SRWORD {
  // The length of this one record, which is the step to the next. Records differ in length, so
  // indexing words[1] in SRPHRASE lands in the wrong place; add dwSize to the record's address
  // instead.
  DWORD dwSize;
  DWORD dwWordNum;
  // Declared with one character but running on past the end of the struct. The text starts at
  // offset 8, so "hello" with its terminator takes 8 + 6 = 14 bytes, and 16 once rounded up so
  // that the next record's DWORDs stay aligned. sizeof(SRWORD) says nothing about a real record.
  char szWord[1];
};
struct SRPHRASE {
  DWORD dwSize;
  SRWORD words[1];
};
using PSRPHRASE = SRPHRASE*;

// A plain pointer and byte count. Copying it, as the by-value parameters below do, copies only the
// pointer, and nothing here frees the memory, so the caller's block must stay valid for the call.
struct SDATA {
  void* pData;
  DWORD dwSize;
};

// One 64-bit count of 100-nanosecond units split in two: high * 2^32 + low. The struct needs only
// 4-byte alignment, so combine the halves by shifting rather than by casting its address to a
// QWORD pointer.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SRRECT {
  std::int32_t left, top, right, bottom;
};

enum VOICECHARSET : DWORD { CHARSET_TEXT = 0, CHARSET_IPAPHONETIC = 1, CHARSET_ENGINEPHONETIC = 2 };
enum VOICEPARTOFSPEECH : DWORD {
  // Only the first value is written out and the others count up from it, ending with
  // VPS_PREPOSITION = 16. A name inserted in the middle would renumber all that follow, so
  // additions belong at the end.
  VPS_UNKNOWN = 0, VPS_NOUN, VPS_VERB, VPS_ADVERB, VPS_ADJECTIVE, VPS_PROPERNOUN, VPS_PRONOUN,
  VPS_CONJUNCTION, VPS_CARDINAL, VPS_ORDINAL, VPS_DETERMINER, VPS_QUANTIFIER, VPS_PUNCTUATION,
  VPS_CONTRACTION, VPS_INTERJECTION, VPS_ABBREVIATION, VPS_PREPOSITION
};
using SRGRMFMT = DWORD;
// A native format is the plain one with bit 0x8000 set: dictation 2 becomes 0x8002. Masking with
// 0x7FFF gives the kind of grammar whichever form was passed.
constexpr SRGRMFMT SRGRMFMT_CFG = 0, SRGRMFMT_LIMITEDDOMAIN = 1, SRGRMFMT_DICTATION = 2,
                   SRGRMFMT_CFGNATIVE = 0x8000, SRGRMFMT_LIMITEDDOMAINNATIVE = 0x8001,
                   SRGRMFMT_DICTATIONNATIVE = 0x8002;

// Mode record bits.
constexpr DWORD TTSI_ILEXPRONOUNCE = 0x1, TTSI_ITTSATTRIBUTES = 0x2, TTSI_ITTSCENTRAL = 0x4,
                TTSI_ITTSDIALOGS = 0x8;
// Bits to be combined and tested with &. The first four have the same values as their TTSI
// counterparts, but the two sets belong to different mode records, and from 0x10 on only
// recognition has a meaning for them.
constexpr DWORD SRI_ILEXPRONOUNCE = 0x1, SRI_ISRATTRIBUTES = 0x2, SRI_ISRCENTRAL = 0x4,
                SRI_ISRDIALOGS = 0x8, SRI_ISRGRAMCOMMON = 0x10, SRI_ISRGRAMCFG = 0x20,
                SRI_ISRGRAMDICTATION = 0x40, SRI_ISRGRAMINSERTIONGUI = 0x80, SRI_ISRESBASIC = 0x100,
                SRI_ISRSPEAKER = 0x4000;
constexpr DWORD TTSFEATURE_TAGGED = 0x10, TTSFEATURE_PITCH = 0x80, TTSFEATURE_SPEED = 0x200,
                TTSFEATURE_VOLUME = 0x400, TTSFEATURE_VISUAL = 0x4000, TTSFEATURE_PHONEOPTIMIZED = 0x8;
// Neutral is 0, so a zero-filled mode record already reads as a neutral voice; the value alone
// cannot show that the gender was left unset.
constexpr Word GENDER_NEUTRAL = 0, GENDER_FEMALE = 1, GENDER_MALE = 2;
// These are bits, while the SRGRMFMT values are plain numbers in another order. Shifting 1 by the
// format does not convert them: limited domain is format 1, and 1 << 1 = 2 is the dictation bit.
constexpr DWORD SRGRAMMAR_CFG = 0x1, SRGRAMMAR_DICTATION = 0x2, SRGRAMMAR_LIMITEDDOMAIN = 0x4;
constexpr DWORD SRSEQUENCE_CONTINUOUS = 2;
// TextDataDone flags; PhraseFinish flags.
constexpr DWORD TTSBNS_ABORTED = 1;
// The two bits are independent. The default flags of 3 in TScript::FirePhraseFinish are 1 | 2, a
// phrase that was recognised and belongs to the notified grammar; a sink has to test both before
// acting on the words.
constexpr DWORD ISRNOTEFIN_RECOGNIZED = 1, ISRNOTEFIN_THISGRAMMAR = 2;

// Result codes of the speech engines.
constexpr HRESULT AUDERR_NONE = 0;
// Codes starting 0x8004 are interface-specific in COM, so equal numbers can mean different things.
// 0x80040202 is a bad device here and TTSERR_WAVEFORMATNOTSUPPORTED further down; judge a code by
// the interface that returned it. The audio objects also answer this one when data is written or
// read before a device was opened.
constexpr HRESULT AUDERR_BADDEVICEID = static_cast<HRESULT>(0x80040202);
constexpr HRESULT AUDERR_NEEDWAVEFORMAT = static_cast<HRESULT>(0x80040203);
constexpr HRESULT AUDERR_NOTSUPPORTED = static_cast<HRESULT>(0x80004001);
// Answered by DeviceNumSet for a device configured with Fail=1. The SRERR and TTSERR names for a
// busy device share the value, so an engine can pass the code on unchanged.
constexpr HRESULT AUDERR_WAVEDEVICEBUSY = static_cast<HRESULT>(0x80040206);
constexpr HRESULT SRERR_NONE = 0;
constexpr HRESULT SRERR_OUTOFDISK = static_cast<HRESULT>(0x80040205);
constexpr HRESULT SRERR_NOTSUPPORTED = static_cast<HRESULT>(0x80004001);
// Also the answer of a grammar's Archive when the buffer is too small, together with the size it
// needs. It differs from E_BUFFERTOOSMALL, so a retry loop has to look for this code there.
constexpr HRESULT SRERR_NOTENOUGHDATA = static_cast<HRESULT>(0x80040201);
// The same number as the general COM code E_UNEXPECTED, so it does not prove that a value was out
// of range.
constexpr HRESULT SRERR_VALUEOUTOFRANGE = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT SRERR_GRAMMARTOOCOMPLEX = static_cast<HRESULT>(0x80040406);
constexpr HRESULT SRERR_GRAMMARWRONGTYPE = static_cast<HRESULT>(0x80040407);
constexpr HRESULT SRERR_INVALIDWINDOW = static_cast<HRESULT>(0x8004000F);
constexpr HRESULT SRERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT SRERR_INVALIDMODE = static_cast<HRESULT>(0x80040000);
constexpr HRESULT SRERR_TOOMANYGRAMMARS = static_cast<HRESULT>(0x8004040B);
constexpr HRESULT SRERR_INVALIDLIST = static_cast<HRESULT>(0x80040410);
constexpr HRESULT SRERR_WAVEDEVICEBUSY = static_cast<HRESULT>(0x80040206);
constexpr HRESULT SRERR_WAVEFORMATNOTSUPPORTED = static_cast<HRESULT>(0x8004000A);
constexpr HRESULT SRERR_INVALIDCHAR = static_cast<HRESULT>(0x80040208);
// Same value as SRERR_GRAMMARTOOCOMPLEX above. A switch that lists both names does not compile
// because of the duplicate case.
constexpr HRESULT SRERR_GRAMTOOCOMPLEX = static_cast<HRESULT>(0x80040406);
constexpr HRESULT SRERR_GRAMTOOLARGE = static_cast<HRESULT>(0x80040411);
constexpr HRESULT SRERR_INVALIDINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT SRERR_INVALIDKEY = static_cast<HRESULT>(0x80040209);
constexpr HRESULT SRERR_INVALIDFLAG = static_cast<HRESULT>(0x80040204);
constexpr HRESULT SRERR_GRAMMARERROR = static_cast<HRESULT>(0x80040416);
// What the scripted engine answers to Activate with an empty rule when NoDefaultRule is set.
constexpr HRESULT SRERR_INVALIDRULE = static_cast<HRESULT>(0x80040417);
constexpr HRESULT SRERR_RULEALREADYACTIVE = static_cast<HRESULT>(0x80040418);
constexpr HRESULT SRERR_RULENOTACTIVE = static_cast<HRESULT>(0x80040419);
constexpr HRESULT SRERR_NOUSERSELECTED = static_cast<HRESULT>(0x8004041A);
constexpr HRESULT SRERR_BAD_PRONUNCIATION = static_cast<HRESULT>(0x8004041B);
constexpr HRESULT SRERR_DATAFILEERROR = static_cast<HRESULT>(0x8004041C);
constexpr HRESULT SRERR_GRAMMARALREADYACTIVE = static_cast<HRESULT>(0x8004041D);
constexpr HRESULT SRERR_GRAMMARNOTACTIVE = static_cast<HRESULT>(0x8004041E);
constexpr HRESULT SRERR_GLOBALGRAMMARALREADYACTIVE = static_cast<HRESULT>(0x8004041F);
constexpr HRESULT SRERR_LANGUAGEMISMATCH = static_cast<HRESULT>(0x80040420);
constexpr HRESULT SRERR_MULTIPLELANG = static_cast<HRESULT>(0x80040421);
constexpr HRESULT SRERR_LDGRAMMARNOWORDS = static_cast<HRESULT>(0x80040422);
constexpr HRESULT SRERR_NOLEXICON = static_cast<HRESULT>(0x80040423);
constexpr HRESULT SRERR_SPEAKEREXISTS = static_cast<HRESULT>(0x80040424);
constexpr HRESULT SRERR_GRAMMARENGINEMISMATCH = static_cast<HRESULT>(0x80040425);
constexpr HRESULT SRERR_BOOKMARKEXISTS = static_cast<HRESULT>(0x80040426);
constexpr HRESULT SRERR_BOOKMARKDOESNOTEXIST = static_cast<HRESULT>(0x80040427);
constexpr HRESULT SRERR_MICWIZARDCANCELED = static_cast<HRESULT>(0x80040428);
constexpr HRESULT SRERR_WORDTOOLONG = static_cast<HRESULT>(0x80040429);
constexpr HRESULT SRERR_BAD_WORD = static_cast<HRESULT>(0x8004042A);
constexpr HRESULT E_WRONGTYPE = static_cast<HRESULT>(0x8004020C);
constexpr HRESULT E_BUFFERTOOSMALL = static_cast<HRESULT>(0x8004020D);
constexpr HRESULT TTSERR_NONE = 0;
constexpr HRESULT TTSERR_INVALIDINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT TTSERR_OUTOFDISK = static_cast<HRESULT>(0x80040205);
constexpr HRESULT TTSERR_NOTSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT TTSERR_VALUEOUTOFRANGE = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT TTSERR_INVALIDWINDOW = static_cast<HRESULT>(0x8004000F);
constexpr HRESULT TTSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT TTSERR_INVALIDMODE = static_cast<HRESULT>(0x80040000);
constexpr HRESULT TTSERR_INVALIDKEY = static_cast<HRESULT>(0x80040209);
constexpr HRESULT TTSERR_WAVEFORMATNOTSUPPORTED = static_cast<HRESULT>(0x80040202);
constexpr HRESULT TTSERR_INVALIDCHAR = static_cast<HRESULT>(0x80040208);
constexpr HRESULT TTSERR_QUEUEFULL = static_cast<HRESULT>(0x8004020A);
constexpr HRESULT TTSERR_WAVEDEVICEBUSY = static_cast<HRESULT>(0x80040206);
// The audio destination cannot be the source of this code or the next: its Pause and Resume answer
// S_OK however often they are called. An engine that reports them has to track the paused state
// itself.
constexpr HRESULT TTSERR_NOTPAUSED = static_cast<HRESULT>(0x80040501);
constexpr HRESULT TTSERR_ALREADYPAUSED = static_cast<HRESULT>(0x80040502);
// The lexicon's codes, in the order the text-to-speech component names them.
constexpr HRESULT LEXERR_INVALIDTEXTCHAR = static_cast<HRESULT>(0x80040801);
constexpr HRESULT LEXERR_INVALIDSENSE = static_cast<HRESULT>(0x80040802);
constexpr HRESULT LEXERR_NOTINLEX = static_cast<HRESULT>(0x80040803);
constexpr HRESULT LEXERR_OUTOFDISK = static_cast<HRESULT>(0x80040804);
constexpr HRESULT LEXERR_INVALIDPRONCHAR = static_cast<HRESULT>(0x80040805);
constexpr HRESULT LEXERR_ALREADYINLEX = static_cast<HRESULT>(0x80040806);
// Get in ILexPronounce fills two separate buffers, so there are two codes: this one for the
// pronunciation and the next for the engine information.
constexpr HRESULT LEXERR_PRNBUFTOOSMALL = static_cast<HRESULT>(0x80040807);
constexpr HRESULT LEXERR_ENGBUFTOOSMALL = static_cast<HRESULT>(0x80040808);

// ---- Identifiers
extern const CLSID CLSID_TTSEnumerator, CLSID_SREnumerator, CLSID_MMAudioDest,
    CLSID_MMAudioSource, CLSID_VCmd, CLSID_VTxt, CLSID_SRShare;
extern const IID IID_IAudio, IID_IAudioDest, IID_IAudioDestNotifySink, IID_IAudioMultiMediaDevice,
    IID_IAudioSource, IID_IAudioSourceNotifySink, IID_ILexPronounce, IID_ISRAttributes,
    IID_ISRCentral, IID_ISRDialogs, IID_ISREnum, IID_ISRFind, IID_ISRGramCFG, IID_ISRGramCommon,
    IID_ISRGramDictation, IID_ISRGramInsertionGUI, IID_ISRGramNotifySink, IID_ISRNotifySink,
    IID_ISRResAudio, IID_ISRResBasic, IID_ISRResCorrection, IID_ISRResEval, IID_ISRResGraph,
    IID_ISRResMemory, IID_ISRResMerge, IID_ISRResModifyGUI, IID_ISRResSpeaker, IID_ISRSpeaker,
    IID_ITTSAttributes, IID_ITTSBufNotifySink, IID_ITTSCentral, IID_ITTSDialogs, IID_ITTSEnum,
    IID_ITTSFind, IID_ITTSNotifySink, IID_IVCmdAttributes, IID_IVCmdDialogs, IID_IVCmdEnum,
    IID_IVCmdMenu, IID_IVCmdNotifySink, IID_IVTxtAttributes, IID_IVTxtDialogs,
    IID_IVTxtNotifySink, IID_IVoiceCmd, IID_IVoiceText, IID_IEnumSRShare;

// ---- Audio objects
struct IAudio : IUnknown {
  virtual HRESULT Flush() = 0;
  // Time in 100-nanosecond units, not bytes. The destination computes samples played * 10000000 /
  // rate: 32000 bytes at 16 kHz are 16000 samples, which gives 10000000, one second. The source
  // counts samples already taken at its fixed 16 kHz.
  virtual HRESULT PosnGet(QWORD* position) = 0;
  virtual HRESULT Start() = 0;
  virtual HRESULT Stop() = 0;
  // Both audio objects forward this to PosnGet, so data still waiting in the destination's queue
  // is not counted.
  virtual HRESULT TotalGet(QWORD* total) = 0;
};
struct IAudioMultiMediaDevice : IUnknown {
  // Gives back the number as it was set; the wave mapper comes back as 0xFFFFFFFF and not as
  // device 0.
  virtual HRESULT DeviceNumGet(DWORD* device) = 0;
  // Has to succeed before DataSet or DataGet, which fail until then. The number is cast to int, so
  // 0xFFFFFFFF becomes -1, the wave mapper. A failed call leaves the earlier device in use. On a
  // source, a successful call makes the next DataGet read the file again from its start.
  virtual HRESULT DeviceNumSet(DWORD device) = 0;
};
struct IAudioDestNotifySink : IUnknown {};
struct IAudioSourceNotifySink : IUnknown {};
// What an engine sees of an output device: 16-bit mono PCM written at a rate it chooses, and
// callbacks run when the written data up to a byte position has been played.
struct IAudioDest : IUnknown {
  // Rates below 1000 are refused with E_INVALIDARG. Changing the rate after something was played
  // forgets the played audio, so positions start again at zero and the next save writes the whole
  // file anew; setting the same rate again changes nothing.
  virtual HRESULT FormatSet(DWORD samplesPerSec) = 0;
  // Copies the bytes, so the caller may reuse its buffer at once. Unless paused, the destination
  // plays the data before returning; a call made from inside a mark callback only queues it, and
  // the loop already running picks it up.
  virtual HRESULT DataSet(const void* data, DWORD size) = 0;
  // Runs `callback` once the data written so far has been played.
  virtual HRESULT MarkAt(std::function<void(QWORD timeStamp)> callback) = 0;
  // Takes effect between queue items. A mark callback may call it, and the item behind the mark
  // then waits; data and marks added meanwhile are kept in order.
  virtual HRESULT Pause() = 0;
  // Plays everything that waited before it returns, so mark callbacks run inside this call, on the
  // caller's stack.
  virtual HRESULT Resume() = 0;
  // Drops waiting data and marks, and the callbacks of dropped marks do not run; code that waits
  // for one must be released another way. The paused state, the position and the audio already
  // played stay as they are.
  virtual HRESULT Reset() = 0;
};
// What an engine sees of an input device: the samples heard, as 16-bit mono PCM at 16 kHz.
struct IAudioSource : IUnknown {
  // Samples not yet taken; fewer than asked at the end of what was heard.
  virtual HRESULT DataGet(std::int16_t* samples, DWORD maxSamples, DWORD* got) = 0;
  // Always 16000 for the file-backed source, which mixes to mono and resamples on loading. One
  // second at 48 kHz has a step of 3, so 48000 frames become 47999 / 3 + 1 = 16000 samples.
  virtual HRESULT SamplesPerSecGet(DWORD* rate) = 0;
};

// ---- Text to speech
struct ITTSCentral;
struct ITTSEnum : IUnknown {
  virtual HRESULT Next(ULONG count, TTSMODEINFO* modes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  // Takes the gModeID of a record that Next delivered. The audio object is passed as IUnknown, and
  // the engine asks it for the interfaces it needs.
  virtual HRESULT Select(const GUID& modeId, ITTSCentral** central, IUnknown* audio) = 0;
};
struct ITTSFind : IUnknown {
  virtual HRESULT Find(const TTSMODEINFO* wanted, const TTSMODEINFORANK* rank, TTSMODEINFO* found) = 0;
  virtual HRESULT Select(const GUID& modeId, ITTSCentral** central, IUnknown* audio) = 0;
};
struct ITTSCentral : IUnknown {
  virtual HRESULT Inject(const char* text) = 0;
  virtual HRESULT ModeGet(TTSMODEINFO* mode) = 0;
  virtual HRESULT Phoneme(VOICECHARSET charset, DWORD flags, SDATA text, SDATA* phonemes) = 0;
  virtual HRESULT PosnGet(QWORD* position) = 0;
  // The sink is a void pointer, so the compiler cannot check it. It must point to exactly the
  // interface named by the IID: convert with static_cast to that interface first, because in a
  // class with several bases its address differs from that of the object.
  virtual HRESULT TextData(VOICECHARSET charset, DWORD flags, SDATA text, void* notify, const IID& notifyIid) = 0;
  virtual HRESULT ToFileTime(const QWORD* timeStamp, FILETIME* fileTime) = 0;
  virtual HRESULT AudioPause() = 0;
  virtual HRESULT AudioResume() = 0;
  virtual HRESULT AudioReset() = 0;
  virtual HRESULT Register(void* sink, const IID& sinkIid, DWORD* key) = 0;
  // Expects the key that Register stored, so a component has to keep it for as long as its sink is
  // registered.
  virtual HRESULT UnRegister(DWORD key) = 0;
};
struct ITTSAttributes : IUnknown {
  virtual HRESULT PitchGet(Word* pitch) = 0;
  // The Word parameter cuts larger numbers silently: 70000 arrives as 4464. Check the range before
  // converting.
  virtual HRESULT PitchSet(Word pitch) = 0;
  virtual HRESULT RealTimeGet(DWORD* realTime) = 0;
  virtual HRESULT RealTimeSet(DWORD realTime) = 0;
  virtual HRESULT SpeedGet(DWORD* speed) = 0;
  // An engine may refuse a Set with E_NOTIMPL although Get works, or accept it and keep another
  // value. The scripted engine clamps: with a range of 50 to 400, setting 1000 stores 400. Read
  // the value back rather than remembering what was sent.
  virtual HRESULT SpeedSet(DWORD speed) = 0;
  virtual HRESULT VolumeGet(DWORD* volume) = 0;
  virtual HRESULT VolumeSet(DWORD volume) = 0;
};
// A dialog that was not shown answers S_FALSE, which SUCCEEDED counts as success; compare with
// S_OK to learn whether the user saw it.
struct ITTSDialogs : IUnknown {
  virtual HRESULT AboutDlg(HWND parent, const char* title) = 0;
  virtual HRESULT GeneralDlg(HWND parent, const char* title) = 0;
  virtual HRESULT LexiconDlg(HWND parent, const char* title) = 0;
  virtual HRESULT TranslateDlg(HWND parent, const char* title) = 0;
};
struct ITTSNotifySink : IUnknown {
  virtual HRESULT AttribChanged(DWORD attribute) = 0;
  virtual HRESULT AudioStart(QWORD timeStamp) = 0;
  virtual HRESULT AudioStop(QWORD timeStamp) = 0;
  virtual HRESULT Visual(QWORD timeStamp, char ipaPhoneme, char enginePhoneme, DWORD hints, const TTSMOUTH* mouth) = 0;
};
// Given to a single TextData call and told about that text only, whereas ITTSNotifySink is
// registered once and hears about the whole engine.
struct ITTSBufNotifySink : IUnknown {
  virtual HRESULT TextDataDone(QWORD timeStamp, DWORD flags) = 0;
  virtual HRESULT TextDataStarted(QWORD timeStamp) = 0;
  virtual HRESULT BookMark(QWORD timeStamp, DWORD markNum) = 0;
  // The offset counts bytes, not characters: in "Hello world" the second word is at 6, but
  // multi-byte characters before a word move it further.
  virtual HRESULT WordPosition(QWORD timeStamp, DWORD byteOffset) = 0;
};
// Plain numbers, not bits: 3 is speed and not pitch together with real time, so compare with == in
// AttribChanged.
constexpr DWORD TTSATTR_PITCH = 1, TTSATTR_REALTIME = 2, TTSATTR_SPEED = 3, TTSATTR_VOLUME = 4;

struct ILexPronounce : IUnknown {
  virtual HRESULT Add(VOICECHARSET charset, const char* text, const char* pronounce,
                      VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize) = 0;
  // Each buffer has its own size and its own needed count. When one is too small, enlarge it to
  // the reported count and call again.
  virtual HRESULT Get(VOICECHARSET charset, const char* text, Word sense, char* pronounce,
                      DWORD pronounceSize, DWORD* pronounceNeeded, VOICEPARTOFSPEECH* partOfSpeech,
                      void* engineInfo, DWORD engineInfoSize, DWORD* engineInfoNeeded) = 0;
  virtual HRESULT Remove(VOICECHARSET charset, const char* text, Word sense) = 0;
};

// ---- Recognition
struct ISRCentral;
struct ISREnum : IUnknown {
  virtual HRESULT Next(ULONG count, SRMODEINFO* modes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Select(const GUID& modeId, ISRCentral** central, IUnknown* audio) = 0;
};
struct ISRFind : IUnknown {
  virtual HRESULT Find(const SRMODEINFO* wanted, const SRMODEINFORANK* rank, SRMODEINFO* found) = 0;
  virtual HRESULT Select(const GUID& modeId, ISRCentral** central, IUnknown* audio) = 0;
};
struct ISRCentral : IUnknown {
  virtual HRESULT ModeGet(SRMODEINFO* mode) = 0;
  // The format tells the engine how to read the bytes, and the sink follows the same
  // exact-interface rule as in TextData. The grammar comes back as IUnknown; query it for
  // ISRGramCommon and for the interface of its kind, and release it when done.
  virtual HRESULT GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID& sinkIid, IUnknown** grammar) = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT PosnGet(QWORD* position) = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT ToFileTime(const QWORD* timeStamp, FILETIME* fileTime) = 0;
  virtual HRESULT Register(void* sink, const IID& sinkIid, DWORD* key) = 0;
  virtual HRESULT UnRegister(DWORD key) = 0;
};
struct ISRAttributes : IUnknown {
  virtual HRESULT AutoGainEnableGet(DWORD* value) = 0;
  virtual HRESULT AutoGainEnableSet(DWORD value) = 0;
  virtual HRESULT EchoGet(BOOL* value) = 0;
  virtual HRESULT EchoSet(BOOL value) = 0;
  virtual HRESULT EnergyFloorGet(Word* value) = 0;
  virtual HRESULT EnergyFloorSet(Word value) = 0;
  virtual HRESULT MicrophoneGet(char* name, DWORD size, DWORD* needed) = 0;
  virtual HRESULT MicrophoneSet(const char* name) = 0;
  virtual HRESULT RealTimeGet(DWORD* value) = 0;
  virtual HRESULT RealTimeSet(DWORD value) = 0;
  virtual HRESULT SpeakerGet(char* name, DWORD size, DWORD* needed) = 0;
  virtual HRESULT SpeakerSet(const char* name) = 0;
  // Incomplete comes first here and in TimeOutSet. Both are DWORDs, so swapped arguments compile
  // without a warning.
  virtual HRESULT TimeOutGet(DWORD* incomplete, DWORD* complete) = 0;
  virtual HRESULT TimeOutSet(DWORD incomplete, DWORD complete) = 0;
  virtual HRESULT ThresholdGet(DWORD* value) = 0;
  virtual HRESULT ThresholdSet(DWORD value) = 0;
};
struct ISRDialogs : IUnknown {
  virtual HRESULT AboutDlg(HWND parent, const char* title) = 0;
  virtual HRESULT GeneralDlg(HWND parent, const char* title) = 0;
  virtual HRESULT LexiconDlg(HWND parent, const char* title) = 0;
  virtual HRESULT TrainMicDlg(HWND parent, const char* title) = 0;
  virtual HRESULT TrainGeneralDlg(HWND parent, const char* title) = 0;
};
struct ISRSpeaker : IUnknown {
  virtual HRESULT Delete(const char* name) = 0;
  // A block of zero-terminated names from the task allocator.
  virtual HRESULT Enum(char** names, DWORD* size) = 0;
  virtual HRESULT Merge(const char* name, void* data, DWORD size) = 0;
  virtual HRESULT New(const char* name) = 0;
  // Fills a buffer of the caller's and reports the size needed, unlike Enum, whose block the
  // engine allocates and the caller must free.
  virtual HRESULT Query(char* name, DWORD size, DWORD* needed) = 0;
  virtual HRESULT Read(const char* name, void** data, DWORD* size) = 0;
  virtual HRESULT Revert(const char* name) = 0;
  virtual HRESULT Select(const char* name, BOOL lock) = 0;
  virtual HRESULT Write(const char* name, void* data, DWORD size) = 0;
};
struct ISRNotifySink : IUnknown {
  virtual HRESULT AttribChanged(DWORD attribute) = 0;
  virtual HRESULT Interference(QWORD begin, QWORD end, DWORD type) = 0;
  virtual HRESULT Sound(QWORD begin, QWORD end) = 0;
  virtual HRESULT UtteranceBegin(QWORD begin) = 0;
  virtual HRESULT UtteranceEnd(QWORD begin, QWORD end) = 0;
  virtual HRESULT VUMeter(QWORD timeStamp, Word level) = 0;
};
struct ISRGramCommon : IUnknown {
  // With autoPause set, the engine pauses after a recognition until ISRCentral::Resume is called,
  // which gives the application time to change its grammars before listening goes on.
  virtual HRESULT Activate(HWND window, BOOL autoPause, const char* rule) = 0;
  // Meant to be called twice: a buffer that is too small gets SRERR_NOTENOUGHDATA and the size.
  // The scripted default "ARCHIVE" reports 7 bytes.
  virtual HRESULT Archive(BOOL withResults, void* buffer, DWORD size, DWORD* needed) = 0;
  virtual HRESULT BookMark(QWORD timeStamp, DWORD id) = 0;
  virtual HRESULT Deactivate(const char* rule) = 0;
  virtual HRESULT DeteriorationGet(DWORD* memory, DWORD* time, DWORD* object) = 0;
  virtual HRESULT DeteriorationSet(DWORD memory, DWORD time, DWORD object) = 0;
  virtual HRESULT TrainDlg(HWND parent, const char* title) = 0;
  virtual HRESULT TrainPhrase(DWORD extent, SDATA* phrases) = 0;
  virtual HRESULT TrainQuery(DWORD* flags) = 0;
};
struct ISRGramCFG : IUnknown {
  // The answer comes in two parts: the result code tells whether the query worked, and only then
  // does the flag tell whether the name is present.
  virtual HRESULT LinkQuery(const char* name, BOOL* present) = 0;
  virtual HRESULT ListAppend(const char* list, SDATA words) = 0;
  virtual HRESULT ListGet(const char* list, SDATA* words) = 0;
  virtual HRESULT ListRemove(const char* list, SDATA words) = 0;
  virtual HRESULT ListSet(const char* list, SDATA words) = 0;
  virtual HRESULT ListQuery(const char* list, BOOL* present) = 0;
};
// Getting this interface does not mean its calls work: the scripted engine answers E_NOTIMPL to
// all three unless told otherwise.
struct ISRGramDictation : IUnknown {
  virtual HRESULT Context(const char* before, const char* after) = 0;
  virtual HRESULT Hint(const char* hint) = 0;
  virtual HRESULT Words(const char* words) = 0;
};
struct ISRGramInsertionGUI : IUnknown {
  virtual HRESULT Hide() = 0;
  virtual HRESULT Move(SRRECT rect) = 0;
  virtual HRESULT Show(HWND parent) = 0;
};
struct ISRGramNotifySink : IUnknown {
  virtual HRESULT BookMark(DWORD id) = 0;
  virtual HRESULT Paused() = 0;
  // The result is an IUnknown to be queried for ISRResBasic. It is lent for the call; a sink that
  // keeps it has to AddRef it.
  virtual HRESULT PhraseFinish(DWORD flags, QWORD begin, QWORD end, PSRPHRASE phrase, IUnknown* result) = 0;
  virtual HRESULT PhraseHypothesis(DWORD flags, QWORD begin, QWORD end, PSRPHRASE phrase, IUnknown* result) = 0;
  virtual HRESULT PhraseStart(QWORD begin) = 0;
  virtual HRESULT ReEvaluate(IUnknown* result) = 0;
  virtual HRESULT Training(DWORD flags) = 0;
  virtual HRESULT UnArchive(IUnknown* result) = 0;
};
// The result object of a finished phrase.
struct ISRResBasic : IUnknown {
  // The phrase has no fixed length, so sizeof(SRPHRASE) is not enough room; allocate the number of
  // bytes reported in needed.
  virtual HRESULT PhraseGet(DWORD rank, PSRPHRASE phrase, DWORD size, DWORD* needed) = 0;
  virtual HRESULT TimeGet(QWORD* begin, QWORD* end) = 0;
};
// Result interfaces that none of our engines offers; declared so callers can ask for them.
struct ISRResAudio : IUnknown {};
struct ISRResCorrection : IUnknown {};
struct ISRResEval : IUnknown {};
struct ISRResGraph : IUnknown {};
struct ISRResMemory : IUnknown {};
struct ISRResMerge : IUnknown {};
struct ISRResModifyGUI : IUnknown {};
struct ISRResSpeaker : IUnknown {};
struct IEnumSRShare : IUnknown {};
// The voice-command and voice-text layers are not offered by this platform.
struct IVCmdAttributes : IUnknown {};
struct IVCmdDialogs : IUnknown {};
struct IVCmdEnum : IUnknown {};
struct IVCmdMenu : IUnknown {};
struct IVCmdNotifySink : IUnknown {};
struct IVTxtAttributes : IUnknown {};
struct IVTxtDialogs : IUnknown {};
struct IVTxtNotifySink : IUnknown {};
struct IVoiceCmd : IUnknown {};
struct IVoiceText : IUnknown {};

// ---- Engine dialogs
namespace sapi {
// The engines' own dialogs are shown through one replaceable hook. Without a hook (or
// headless) a dialog is not shown and the engine answers S_FALSE.
using TDialogHook = std::function<HRESULT(const std::string& engine, const std::string& dialog, HWND parent, const std::string& title)>;
void SetDialogHook(TDialogHook hook);
// Gives every engine dialog one path, so a hook can tell them apart only by the engine and dialog
// strings.
HRESULT ShowEngineDialog(const std::string& engine, const std::string& dialog, HWND parent, const char* title);
}  // namespace sapi
