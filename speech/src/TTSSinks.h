// The notification sinks of the text-to-speech component: reference-counted objects that
// hold a plain reference to their component and raise its events with themselves as sender.
#pragma once
#include <speech/TTS.h>

#include <rtl/Object.h>

class TTSNotifySink : public TObject, public sapi::TRefCounted, public ITTSNotifySink {
public:
  explicit TTSNotifySink(TTTS* owner) : owner_(owner) {}
  SAPI_IUNKNOWN_IMPL
  HRESULT AttribChanged(DWORD a) override {
    if (owner_->OnAttribChangedEvent) owner_->OnAttribChangedEvent(this, static_cast<Integer>(a));
    return S_OK;
  }
  HRESULT AudioStart(QWORD t) override {
    if (owner_->OnAudioStartEvent) owner_->OnAudioStartEvent(this, static_cast<Comp>(t));
    return S_OK;
  }
  HRESULT AudioStop(QWORD t) override {
    if (owner_->OnAudioStopEvent) owner_->OnAudioStopEvent(this, static_cast<Comp>(t));
    return S_OK;
  }
  HRESULT Visual(QWORD t, char ipa, char eng, DWORD hints, const TTSMOUTH* mouth) override {
    if (owner_->OnVisualEvent && mouth) owner_->OnVisualEvent(this, static_cast<Comp>(t), ipa, eng, static_cast<Integer>(hints), *mouth);
    return S_OK;
  }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ITTSNotifySink) return static_cast<ITTSNotifySink*>(this);
    return nullptr;
  }
  TTTS* owner_;
};

class TTSBufNotifySink : public TObject, public sapi::TRefCounted, public ITTSBufNotifySink {
public:
  explicit TTSBufNotifySink(TTTS* owner) : owner_(owner) {}
  SAPI_IUNKNOWN_IMPL
  HRESULT TextDataDone(QWORD t, DWORD flags) override {
    if (owner_->OnTextDataDoneEvent) owner_->OnTextDataDoneEvent(this, static_cast<Comp>(t), static_cast<Integer>(flags));
    return S_OK;
  }
  HRESULT TextDataStarted(QWORD t) override {
    if (owner_->OnTextDataStartedEvent) owner_->OnTextDataStartedEvent(this, static_cast<Comp>(t));
    return S_OK;
  }
  HRESULT BookMark(QWORD t, DWORD mark) override {
    if (owner_->OnBookMarkEvent) owner_->OnBookMarkEvent(this, static_cast<Comp>(t), static_cast<Integer>(mark));
    return S_OK;
  }
  HRESULT WordPosition(QWORD t, DWORD offset) override {
    if (owner_->OnWordPositionEvent) owner_->OnWordPositionEvent(this, static_cast<Comp>(t), static_cast<Integer>(offset));
    return S_OK;
  }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ITTSBufNotifySink) return static_cast<ITTSBufNotifySink*>(this);
    return nullptr;
  }
  TTTS* owner_;
};
