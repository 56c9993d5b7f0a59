// The notification sinks of the text-to-speech component.
#pragma once
#include <speech/TTS.h>

#include "SpeechSink.h"

// Passes the engine's notifications on as events of the owning component. A method takes the
// matching event from `owner_`, casts times to Comp and DWORD values to Integer, and returns
// whatever `Raise` answers to the engine. The two sinks differ only in the interface they
// implement and the events they serve.
class TTSNotifySink : public TSpeechSink<TTTS, ITTSNotifySink, IID_ITTSNotifySink> {
public:
  using TSpeechSink::TSpeechSink;
  HRESULT AttribChanged(DWORD a) override { return Raise(owner_->OnAttribChangedEvent, static_cast<Integer>(a)); }
  HRESULT AudioStart(QWORD t) override { return Raise(owner_->OnAudioStartEvent, static_cast<Comp>(t)); }
  HRESULT AudioStop(QWORD t) override { return Raise(owner_->OnAudioStopEvent, static_cast<Comp>(t)); }
  HRESULT Visual(QWORD t, char ipa, char eng, DWORD hints, const TTSMOUTH* mouth) override {
    // The event is given `*mouth`, so a null pointer has to stop here. The engine still gets a
    // success code, but no event is raised.
    if (!mouth) return S_OK;
    return Raise(owner_->OnVisualEvent, static_cast<Comp>(t), ipa, eng, static_cast<Integer>(hints), *mouth);
  }
};

class TTSBufNotifySink : public TSpeechSink<TTTS, ITTSBufNotifySink, IID_ITTSBufNotifySink> {
public:
  using TSpeechSink::TSpeechSink;
  HRESULT TextDataDone(QWORD t, DWORD flags) override {
    return Raise(owner_->OnTextDataDoneEvent, static_cast<Comp>(t), static_cast<Integer>(flags));
  }
  HRESULT TextDataStarted(QWORD t) override { return Raise(owner_->OnTextDataStartedEvent, static_cast<Comp>(t)); }
  HRESULT BookMark(QWORD t, DWORD mark) override {
    return Raise(owner_->OnBookMarkEvent, static_cast<Comp>(t), static_cast<Integer>(mark));
  }
  HRESULT WordPosition(QWORD t, DWORD offset) override {
    return Raise(owner_->OnWordPositionEvent, static_cast<Comp>(t), static_cast<Integer>(offset));
  }
};
