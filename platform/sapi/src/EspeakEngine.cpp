// Text to speech over espeak-ng: one mode per voice; synthesis retrieved through the callback
// (synchronous mode) into our
// audio destination, with word events as word positions, marks (tagged text "\mrk=N\") as
// bookmarks and phoneme events as mouth positions.
#ifdef SAPI_HAVE_ESPEAK
#include "Internal.h"

#include <sapi/Engines.h>

#include <espeak-ng/speak_lib.h>
#include <rtl/CodePage.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace sapi {
namespace {
// Speaks text through espeak-ng and feeds the samples to an audio destination, with notifications
// queued between them at the points they belong to. The provider lists the voices as modes and
// creates one speaking object per selection; that object splits its text at tags, synthesises each
// piece into a capture buffer and then interleaves audio and marks. The library and the capture
// pointer are shared by the whole process, so calls into the library run under espeakLock, and
// each object applies its own voice and settings again before it synthesises.
std::mutex espeakLock;  // espeak-ng is one synthesiser per process
// Stays 0 until the library has started, so it also serves as the sign that espeak is usable.
int espeakRate = 0;

// Events and PhonemeNames run in parallel: entry k of one belongs to entry k of the other.
struct TCapture {
  std::vector<short> Samples;
  std::vector<espeak_EVENT> Events;
  std::vector<std::string> PhonemeNames;
};
// Set only around espeak_Synth, with espeakLock held; outside that span Callback drops what it is
// given.
TCapture* capture = nullptr;

int Callback(short* wav, int count, espeak_EVENT* events) {
  if (!capture) return 0;
  // The library reuses its buffers, so samples and events are copied here. The final call comes
  // with a null wav.
  if (wav && count > 0) capture->Samples.insert(capture->Samples.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type == espeakEVENT_WORD || e->type == espeakEVENT_PHONEME) {
      capture->Events.push_back(*e);
      // The phoneme name sits in an eight-byte field that has no terminator when full, hence
      // strnlen. Words push an empty name to keep both vectors in step.
      capture->PhonemeNames.push_back(e->type == espeakEVENT_PHONEME ? std::string(e->id.string, strnlen(e->id.string, 8)) : "");
    }
  }
  // Zero tells espeak to go on; 1 would abort the synthesis.
  return 0;
}

// The caller holds espeakLock. Initialisation is tried once per process, and a failure is
// remembered, since espeakRate then stays 0.
bool EnsureEspeak() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Synchronous output hands the samples to the callback before espeak_Synth returns. DONT_EXIT
    // keeps the library from ending the process when its data is not found.
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (rate > 0) {
      espeakRate = rate;
      espeak_SetSynthCallback(Callback);
    }
  }
  return espeakRate > 0;
}

// Hashes the voice identifier with 32-bit FNV-1a into Data1, so a voice keeps its mode id from run
// to run without a stored table. Should two identifiers hash alike, Select takes the first voice
// listed.
GUID ModeGuid(const std::string& name) {
  DWORD h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<Byte>(c)) * 16777619u;
  return GUID{h, 0xE5E0, 0x4E47, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x51}};
}

TTSMOUTH MouthFor(const std::string& ph) {
  TTSMOUTH m{};
  // Only the first character counts, so "aI" gets the shape of "a". The empty name becomes '_'
  // because strchr would also find a zero character, at the end of the first set.
  char c = ph.empty() ? '_' : ph[0];
  if (std::strchr("aA@3V", c)) m = {200, 150, 128, 200, 80, 40, 60, 60};
  else if (std::strchr("oOuUw", c)) m = {140, 60, 128, 120, 30, 10, 90, 180};
  else if (std::strchr("iIeEj", c)) m = {90, 220, 160, 80, 200, 60, 140, 120};
  else if (std::strchr("mbp", c)) m = {0, 120, 128, 10, 0, 0, 80, 220};
  else if (std::strchr("fv", c)) m = {30, 130, 128, 30, 255, 0, 80, 150};
  else if (c == '_') m = {0, 110, 128, 0, 0, 0, 80, 40};
  else m = {60, 130, 128, 60, 120, 60, 150, 100};
  return m;
}

struct TVoice {
  std::string Name, Identifier, Language;
  int Gender = 0;
  int Age = 0;
};

// Takes espeakLock itself, so the caller must not hold it. Returns an empty list when espeak
// cannot start.
std::vector<TVoice> Voices() {
  std::vector<TVoice> r;
  std::lock_guard<std::mutex> l(espeakLock);
  if (!EnsureEspeak()) return r;
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  for (int i = 0; list && list[i]; ++i) {
    TVoice v;
    // The strings belong to the library and are copied while the lock is held.
    v.Name = list[i]->name ? list[i]->name : "";
    v.Identifier = list[i]->identifier ? list[i]->identifier : "";
    // languages: a priority byte, then zero-terminated names.
    if (list[i]->languages && list[i]->languages[0]) v.Language = list[i]->languages + 1;
    v.Gender = list[i]->gender;
    v.Age = list[i]->age;
    if (!v.Name.empty()) r.push_back(v);
  }
  return r;
}

// Maps an espeak language name to a Windows language id, by the part before the first hyphen:
// "de-at" becomes "de" and gives 0x0407. English is split by region, 0x0409 for "en-us" and 0x0809
// for "en-gb" or plain "en". A language not in the table gives 0.
Word LanguageId(const std::string& lang) {
  static const std::map<std::string, Word> ids = {{"en", 0x09}, {"de", 0x07}, {"fr", 0x0C}, {"es", 0x0A}, {"it", 0x10}, {"nl", 0x13}, {"pt", 0x16}, {"ru", 0x19}, {"pl", 0x15}, {"sv", 0x1D}};
  std::string base = lang.substr(0, lang.find('-'));
  auto it = ids.find(base);
  if (it == ids.end()) return 0;
  Word primary = it->second;
  if (lang == "en-us") return 0x0409;
  if (lang == "en-gb" || lang == "en") return 0x0809;
  return static_cast<Word>(0x0400 | primary);
}

TTSMODEINFO ModeOf(const TVoice& v) {
  TTSMODEINFO m;
  std::memset(&m, 0, sizeof m);
  m.gEngineID = GUID{0xE5E00001, 0xE5E0, 0x4E47, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x51}};
  // Built from the identifier, not the display name; the provider's Select recomputes the same
  // value to find the voice again.
  m.gModeID = ModeGuid(v.Identifier);
  detail::CopyName(m.szMfgName, sizeof m.szMfgName, "eSpeak NG");
  detail::CopyName(m.szProductName, sizeof m.szProductName, "espeak-ng");
  detail::CopyName(m.szModeName, sizeof m.szModeName, v.Name);
  m.language.LanguageID = LanguageId(v.Language);
  detail::CopyName(m.language.szDialect, sizeof m.language.szDialect, v.Language);
  detail::CopyName(m.szSpeaker, sizeof m.szSpeaker, v.Name);
  detail::CopyName(m.szStyle, sizeof m.szStyle, "Normal");
  m.wGender = v.Gender == 1 ? GENDER_MALE : v.Gender == 2 ? GENDER_FEMALE : GENDER_NEUTRAL;
  m.wAge = static_cast<Word>(v.Age);
  m.dwFeatures = TTSFEATURE_TAGGED | TTSFEATURE_PITCH | TTSFEATURE_SPEED | TTSFEATURE_VOLUME | TTSFEATURE_VISUAL;
  m.dwInterfaces = TTSI_ILEXPRONOUNCE | TTSI_ITTSATTRIBUTES | TTSI_ITTSCENTRAL | TTSI_ITTSDIALOGS;
  return m;
}

// Pitch in Hz, mapped onto espeak's 0..100.
constexpr DWORD kPitchMin = 60, kPitchMax = 260, kSpeedMin = 80, kSpeedMax = 450;

class TEspeakTTS : public TRefCounted, public ITTSCentral, public ITTSAttributes, public ITTSDialogs, public ILexPronounce {
public:
  TEspeakTTS(TVoice voice, TTSMODEINFO mode, IUnknown* audio) : voice_(std::move(voice)), mode_(mode) {
    // Without an audio object, or with one that lacks IAudioDest, dest_ stays empty, and speaking,
    // the position and the audio controls answer E_FAIL.
    if (audio) audio->QueryInterface(IID_IAudioDest, dest_.PutVoid());
    // The samples are passed on without resampling, so the destination has to run at espeak's
    // rate.
    if (dest_) dest_->FormatSet(static_cast<DWORD>(espeakRate));
    base_ = detail::FileTimeNow();
  }
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ITTSCentral) return static_cast<ITTSCentral*>(this);
    if (iid == IID_ITTSAttributes) return static_cast<ITTSAttributes*>(this);
    if (iid == IID_ITTSDialogs) return static_cast<ITTSDialogs*>(this);
    if (iid == IID_ILexPronounce) return static_cast<ILexPronounce*>(this);
    return nullptr;
  }
  HRESULT Inject(const char*) override { return E_NOTIMPL; }
  HRESULT ModeGet(TTSMODEINFO* m) override {
    if (!m) return E_POINTER;
    *m = mode_;
    return S_OK;
  }
  HRESULT Phoneme(VOICECHARSET cs, DWORD, SDATA text, SDATA* out) override {
    if (!out || (!text.pData && text.dwSize)) return E_POINTER;
    if (cs != CHARSET_TEXT) return E_NOTIMPL;
    std::string t(static_cast<const char*>(text.pData), strnlen(static_cast<const char*>(text.pData), text.dwSize));
    std::string utf8 = AnsiToUtf8(t), result;
    {
      std::lock_guard<std::mutex> l(espeakLock);
      espeak_SetVoiceByName(voice_.Identifier.c_str());
      // espeak_TextToPhonemes handles one clause per call, moves p on and sets it to null after
      // the last, which ends the loop. The clauses are joined with blanks.
      const void* p = utf8.c_str();
      while (p) {
        const char* ph = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, 0);
        if (!ph) break;
        if (!result.empty()) result += ' ';
        result += ph;
      }
    }
    // The caller owns this block and frees it with CoTaskMemFree; dwSize counts the terminator.
    out->pData = CoTaskMemAlloc(result.size() + 1);
    std::memcpy(out->pData, result.c_str(), result.size() + 1);
    out->dwSize = static_cast<DWORD>(result.size() + 1);
    return S_OK;
  }
  HRESULT PosnGet(QWORD* p) override { return dest_ ? QueryPosn(p) : E_FAIL; }
  HRESULT TextData(VOICECHARSET cs, DWORD flags, SDATA text, void* notify, const IID&) override {
    if (!text.pData && text.dwSize) return E_POINTER;
    if (cs != CHARSET_TEXT && cs != CHARSET_ENGINEPHONETIC) return E_NOTIMPL;
    if (!dest_) return E_FAIL;
    std::string t(static_cast<const char*>(text.pData), strnlen(static_cast<const char*>(text.pData), text.dwSize));
    ComPtr<ITTSBufNotifySink> sink = ComPtr<ITTSBufNotifySink>::From(static_cast<ITTSBufNotifySink*>(notify));
    if (t.empty()) return S_OK;  // a character-set switch
    // Segments between tags; a mark raises a bookmark where it stands.
    struct TSeg {
      std::string Text;
      std::size_t Offset;
      long Mark;
    };
    std::vector<TSeg> segs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size();) {
      // Tags are looked for only when the lowest flag bit is set. "Hi \mrk=5\there" gives the text
      // "Hi " at 0, mark 5, and "there" at 10. Other closed tags are taken out without effect, and
      // a backslash with no partner stays in the text.
      if ((flags & 1) && t[i] == '\\') {
        std::size_t e = t.find('\\', i + 1);
        if (e != std::string::npos) {
          // Mark -1 means a text segment; the loop below tells the two kinds apart by the sign.
          segs.push_back({t.substr(start, i - start), start, -1});
          std::string tag = t.substr(i + 1, e - i - 1);
          if (tag.compare(0, 4, "mrk=") == 0) segs.push_back({"", i, std::strtol(tag.c_str() + 4, nullptr, 10)});
          i = e + 1;
          start = i;
          continue;
        }
      }
      ++i;
    }
    segs.push_back({t.substr(start), start, -1});
    // The callbacks hold their own references, so the sinks live until the marks have fired, even
    // if UnRegister is called before that. A sink registered later does not hear about text
    // already queued.
    ComPtr<ITTSBufNotifySink> s = sink;
    ComPtr<ITTSNotifySink> es = sink_;
    dest_->MarkAt([s](QWORD ts) { if (s) s->TextDataStarted(ts); });
    dest_->MarkAt([es](QWORD ts) { if (es) es->AudioStart(ts); });
    for (const TSeg& seg : segs) {
      if (seg.Mark >= 0) {
        DWORD mark = static_cast<DWORD>(seg.Mark);
        dest_->MarkAt([s, mark](QWORD ts) { if (s) s->BookMark(ts, mark); });
        continue;
      }
      // Blank pieces, such as those between two tags, are not synthesised; marks around them still
      // go out.
      if (seg.Text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      TCapture cap;
      {
        std::lock_guard<std::mutex> l(espeakLock);
        // Another object may have used the synthesiser since, so voice, speed, pitch and volume
        // are set again for each segment, under the same lock as the synthesis.
        espeak_SetVoiceByName(voice_.Identifier.c_str());
        espeak_SetParameter(espeakRATE, static_cast<int>(speed_), 0);
        // Brings 60..260 Hz to 0..100: the default 160 gives 50. PitchSet's clamping keeps the
        // unsigned subtraction from wrapping.
        espeak_SetParameter(espeakPITCH, static_cast<int>((pitch_ - kPitchMin) / 2), 0);
        DWORD vl = volume_ & 0xFFFF, vr = volume_ >> 16;
        // Averages the two 16-bit halves into a percentage: 0xFFFFFFFF gives 100 and 0x0000FFFF
        // gives 50.
        espeak_SetParameter(espeakVOLUME, static_cast<int>((vl + vr) * 100 / (2 * 0xFFFF)), 0);
        std::string utf8 = ApplyLexicon(AnsiToUtf8(seg.Text));
        capture = &cap;
        // The espeakPHONEMES flag makes espeak read [[...]] as phonemes, which ApplyLexicon
        // depends on. The length includes the terminator.
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
        capture = nullptr;
      }
      std::size_t written = 0;
      for (std::size_t k = 0; k < cap.Events.size(); ++k) {
        const espeak_EVENT& e = cap.Events[k];
        // Event times are in milliseconds: 500 ms at a rate of 22050 is sample 11025. The minimum
        // keeps a late event within the captured audio.
        std::size_t at = std::min(cap.Samples.size(), static_cast<std::size_t>(e.audio_position) * static_cast<std::size_t>(espeakRate) / 1000);
        // The audio up to the event is queued first, so the mark falls right after the sample it
        // belongs to. Events at the same point add their marks without more audio. Sizes are in
        // bytes, two per sample.
        if (at > written) {
          dest_->DataSet(cap.Samples.data() + written, static_cast<DWORD>((at - written) * 2));
          written = at;
        }
        if (e.type == espeakEVENT_WORD) {
          // espeak counts characters from 1 within the segment: position 3 in a segment starting
          // at offset 10 gives 12.
          DWORD offset = static_cast<DWORD>(seg.Offset + (e.text_position > 0 ? e.text_position - 1 : 0));
          dest_->MarkAt([s, offset](QWORD ts) { if (s) s->WordPosition(ts, offset); });
        } else {
          std::string ph = cap.PhonemeNames[k];
          TTSMOUTH mouth = MouthFor(ph);
          char engine = ph.empty() ? ' ' : ph[0];
          dest_->MarkAt([es, mouth, engine](QWORD ts) { if (es) es->Visual(ts, engine, engine, 0, &mouth); });
        }
      }
      // Queues the samples after the last event, or the whole segment if there were no events.
      if (cap.Samples.size() > written)
        dest_->DataSet(cap.Samples.data() + written, static_cast<DWORD>((cap.Samples.size() - written) * 2));
    }
    // The closing notifications are queued behind all the audio, so they follow the last sample
    // and not the end of synthesis.
    dest_->MarkAt([es](QWORD ts) { if (es) es->AudioStop(ts); });
    dest_->MarkAt([s](QWORD ts) { if (s) s->TextDataDone(ts, 0); });
    return S_OK;
  }
  HRESULT ToFileTime(const QWORD* stamp, FILETIME* ft) override { return detail::FileTimeOf(base_, stamp, ft); }
  HRESULT AudioPause() override { return dest_ ? dest_->Pause() : E_FAIL; }
  HRESULT AudioResume() override { return dest_ ? dest_->Resume() : E_FAIL; }
  HRESULT AudioReset() override { return dest_ ? dest_->Reset() : E_FAIL; }
  HRESULT Register(void* sink, const IID& iid, DWORD* key) override {
    if (!sink || iid != IID_ITTSNotifySink) return E_INVALIDARG;
    // There is room for one sink: a second registration replaces the first, and the key is 1 each
    // time.
    sink_ = ComPtr<ITTSNotifySink>::From(static_cast<ITTSNotifySink*>(sink));
    if (key) *key = 1;
    return S_OK;
  }
  HRESULT UnRegister(DWORD key) override {
    if (key != 1 || !sink_) return TTSERR_INVALIDKEY;
    sink_ = nullptr;
    return S_OK;
  }
  HRESULT PitchGet(Word* v) override { if (!v) return E_POINTER; *v = static_cast<Word>(pitch_); return S_OK; }
  HRESULT PitchSet(Word v) override { pitch_ = std::clamp<DWORD>(v, kPitchMin, kPitchMax); Changed(TTSATTR_PITCH); return S_OK; }
  HRESULT RealTimeGet(DWORD*) override { return E_NOTIMPL; }
  HRESULT RealTimeSet(DWORD) override { return E_NOTIMPL; }
  HRESULT SpeedGet(DWORD* v) override { if (!v) return E_POINTER; *v = speed_; return S_OK; }
  // Values out of range are clamped, not refused: 1000 becomes 450, and the call still returns
  // S_OK. It affects segments synthesised from then on, not audio already queued.
  HRESULT SpeedSet(DWORD v) override { speed_ = std::clamp(v, kSpeedMin, kSpeedMax); Changed(TTSATTR_SPEED); return S_OK; }
  HRESULT VolumeGet(DWORD* v) override { if (!v) return E_POINTER; *v = volume_; return S_OK; }
  HRESULT VolumeSet(DWORD v) override { volume_ = v; Changed(TTSATTR_VOLUME); return S_OK; }
  HRESULT AboutDlg(HWND p, const char* t) override { return ShowEngineDialog("espeak-ng", "About", p, t); }
  HRESULT GeneralDlg(HWND p, const char* t) override { return ShowEngineDialog("espeak-ng", "General", p, t); }
  HRESULT LexiconDlg(HWND p, const char* t) override { return ShowEngineDialog("espeak-ng", "Lexicon", p, t); }
  HRESULT TranslateDlg(HWND p, const char* t) override { return ShowEngineDialog("espeak-ng", "Translate", p, t); }
  HRESULT Add(VOICECHARSET cs, const char* text, const char* pron, VOICEPARTOFSPEECH pos, void*, DWORD) override {
    if (cs != CHARSET_ENGINEPHONETIC && cs != CHARSET_TEXT) return LEXERR_INVALIDPRONCHAR;
    // ApplyLexicon looks up single words, so an entry with a blank in it could not match.
    if (!text || !*text || std::strchr(text, ' ')) return LEXERR_INVALIDTEXTCHAR;
    // The pronunciation gets wrapped in [[ ]] later; a bracket inside would end or confuse that.
    if (!pron || !*pron || std::strpbrk(pron, "[]")) return LEXERR_INVALIDPRONCHAR;
    // An existing entry is not overwritten; it has to be removed before a new pronunciation can be
    // added.
    if (lexicon_.count(text)) return LEXERR_ALREADYINLEX;
    lexicon_[text] = {pron, pos};
    return S_OK;
  }
  HRESULT Get(VOICECHARSET, const char* text, Word sense, char* pron, DWORD size, DWORD* needed, VOICEPARTOFSPEECH* pos,
              void*, DWORD, DWORD* engNeeded) override {
    if (!text) return LEXERR_INVALIDTEXTCHAR;
    if (sense != 0) return LEXERR_INVALIDSENSE;
    auto it = lexicon_.find(text);
    if (it == lexicon_.end()) return LEXERR_NOTINLEX;
    // Set before the buffer is checked, so a caller whose buffer is too small still learns the
    // size. The count leaves out a terminator, and none is written to pron.
    if (needed) *needed = static_cast<DWORD>(it->second.first.size());
    if (engNeeded) *engNeeded = 0;
    if (pos) *pos = it->second.second;
    // Null buffer with size 0 is a plain size query and succeeds.
    if (size == 0 && !pron) return S_OK;
    if (!pron || size < it->second.first.size()) return LEXERR_PRNBUFTOOSMALL;
    std::memcpy(pron, it->second.first.data(), it->second.first.size());
    return S_OK;
  }
  HRESULT Remove(VOICECHARSET, const char* text, Word) override {
    return text && lexicon_.erase(text) ? S_OK : LEXERR_NOTINLEX;
  }
private:
  HRESULT QueryPosn(QWORD* p) {
    // The position belongs to IAudio, while dest_ holds IAudioDest, so the other interface is
    // asked for at each call.
    ComPtr<IAudio> a = QueryAs<IAudio>(dest_.Get(), IID_IAudio);
    return a ? a->PosnGet(p) : E_FAIL;
  }
  void Changed(DWORD attribute) {
    // Runs inside the setter's call, after the new value is stored, so a sink reading it back sees
    // the new one.
    if (sink_) sink_->AttribChanged(attribute);
  }
  // Words of the pronunciation lexicon are spoken from their phonemes.
  std::string ApplyLexicon(const std::string& text) const {
    if (lexicon_.empty()) return text;
    std::string out, word;
    // Ends the current word. An empty word, as between two blanks, adds nothing, since Add refuses
    // empty keys.
    auto flush = [&] {
      auto it = lexicon_.find(word);
      out += it == lexicon_.end() ? word : "[[" + it->second.first + "]]";
      word.clear();
    };
    for (char c : text) {
      // Bytes from 0x80 up are parts of UTF-8 sequences and stay in the word. With "hello" in the
      // lexicon as "h@loU", the text "hello, hello2" becomes "[[h@loU]], hello2": only whole words
      // match, and case counts.
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'' || (c & 0x80)) word.push_back(c);
      else {
        flush();
        out.push_back(c);
      }
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return out;
  }
  TVoice voice_;
  TTSMODEINFO mode_;
  ComPtr<IAudioDest> dest_;
  ComPtr<ITTSNotifySink> sink_;
  QWORD base_ = 0;
  DWORD pitch_ = 160, speed_ = 175, volume_ = 0xFFFFFFFFu;
  std::map<std::string, std::pair<std::string, VOICEPARTOFSPEECH>> lexicon_;
};

class TEspeakProvider : public TTTSProvider {
public:
  std::vector<TTSMODEINFO> Modes() override {
    std::vector<TTSMODEINFO> r;
    for (const TVoice& v : Voices()) r.push_back(ModeOf(v));
    return r;
  }
  HRESULT Select(const GUID& mode, IUnknown* audio, ITTSCentral** central) override {
    // Lists the voices afresh and matches by the recomputed id, so Select does not depend on an
    // earlier Modes call.
    for (const TVoice& v : Voices())
      if (ModeGuid(v.Identifier) == mode) {
        *central = new TEspeakTTS(v, ModeOf(v), audio);
        return S_OK;
      }
    return TTSERR_INVALIDMODE;
  }
};
}  // namespace

std::shared_ptr<TTTSProvider> EspeakProvider() {
  {
    std::lock_guard<std::mutex> l(espeakLock);
    // Without espeak there is no provider; ChooseDefaults then adds none for text to speech.
    if (!EnsureEspeak()) return nullptr;
  }
  return std::make_shared<TEspeakProvider>();
}
}  // namespace sapi
#endif
