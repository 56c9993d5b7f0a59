// The engine notification sink of the recognition component.
#include <speech/SR.h>

#include <rtl/Object.h>

namespace {
class SRNotifySink : public TObject, public sapi::TRefCounted, public ISRNotifySink {
public:
  explicit SRNotifySink(TSR* owner) : owner_(owner) {}
  SAPI_IUNKNOWN_IMPL
  HRESULT AttribChanged(DWORD a) override {
    if (owner_->OnAttribChangedEvent) owner_->OnAttribChangedEvent(this, static_cast<Integer>(a));
    return S_OK;
  }
  HRESULT Interference(QWORD b, QWORD e, DWORD t) override {
    if (owner_->OnInterferenceEvent) owner_->OnInterferenceEvent(this, static_cast<Comp>(b), static_cast<Comp>(e), static_cast<Integer>(t));
    return S_OK;
  }
  HRESULT Sound(QWORD b, QWORD e) override {
    if (owner_->OnSoundEvent) owner_->OnSoundEvent(this, static_cast<Comp>(b), static_cast<Comp>(e));
    return S_OK;
  }
  HRESULT UtteranceBegin(QWORD b) override {
    if (owner_->OnUtteranceBeginEvent) owner_->OnUtteranceBeginEvent(this, static_cast<Comp>(b));
    return S_OK;
  }
  HRESULT UtteranceEnd(QWORD b, QWORD e) override {
    if (owner_->OnUtteranceEndEvent) owner_->OnUtteranceEndEvent(this, static_cast<Comp>(b), static_cast<Comp>(e));
    return S_OK;
  }
  HRESULT VUMeter(QWORD t, Word level) override {
    if (owner_->OnVUMeterEvent) owner_->OnVUMeterEvent(this, static_cast<Comp>(t), level);
    return S_OK;
  }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ISRNotifySink) return static_cast<ISRNotifySink*>(this);
    return nullptr;
  }
  TSR* owner_;
};
}  // namespace

void TSR::CreateEngineNotificationSink() {
  if (!interfaces_.Contains(isNotifySink)) return;
  sink_ = ComPtr<ISRNotifySink>::Attach(new SRNotifySink(this));
  RegisterSink(central_.Get(), sink_, IID_ISRNotifySink);  // works on without engine notifications
}
