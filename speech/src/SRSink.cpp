// The engine notification sink of the recognition component.
#include <speech/SR.h>

#include "SpeechSink.h"

namespace {
// Passes each engine callback to the matching event of TSR through Raise, so the engine gets S_OK
// even when no handler is assigned. Stream times arrive as QWORD and are cast to the Comp type
// that the events take.
class SRNotifySink : public TSpeechSink<TSR, ISRNotifySink, IID_ISRNotifySink> {
public:
  using TSpeechSink::TSpeechSink;
  HRESULT AttribChanged(DWORD a) override { return Raise(owner_->OnAttribChangedEvent, static_cast<Integer>(a)); }
  HRESULT Interference(QWORD b, QWORD e, DWORD t) override {
    return Raise(owner_->OnInterferenceEvent, static_cast<Comp>(b), static_cast<Comp>(e), static_cast<Integer>(t));
  }
  HRESULT Sound(QWORD b, QWORD e) override { return Raise(owner_->OnSoundEvent, static_cast<Comp>(b), static_cast<Comp>(e)); }
  HRESULT UtteranceBegin(QWORD b) override { return Raise(owner_->OnUtteranceBeginEvent, static_cast<Comp>(b)); }
  HRESULT UtteranceEnd(QWORD b, QWORD e) override {
    return Raise(owner_->OnUtteranceEndEvent, static_cast<Comp>(b), static_cast<Comp>(e));
  }
  HRESULT VUMeter(QWORD t, Word level) override { return Raise(owner_->OnVUMeterEvent, static_cast<Comp>(t), level); }
};
}  // namespace

// The caller takes over the raw pointer: CreateEngineNotificationSink adopts it with Attach.
ISRNotifySink* TSR::NewNotifySink() { return new SRNotifySink(this); }
