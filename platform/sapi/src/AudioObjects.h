// The audio destination and source objects behind CLSID_MMAudioDest and CLSID_MMAudioSource.
#pragma once
#include <sapi/Speech.h>
#include <sapi/Wave.h>

#include <deque>
#include <vector>

namespace sapi::detail {

class TAudioDest : public TRefCounted, public IAudio, public IAudioDest, public IAudioMultiMediaDevice {
public:
  SAPI_IUNKNOWN_IMPL
  HRESULT Flush() override { return Reset(); }
  HRESULT PosnGet(QWORD* position) override;
  HRESULT Start() override { return Resume(); }
  HRESULT Stop() override { return Pause(); }
  HRESULT TotalGet(QWORD* total) override;
  HRESULT DeviceNumGet(DWORD* device) override;
  HRESULT DeviceNumSet(DWORD device) override;
  HRESULT FormatSet(DWORD samplesPerSec) override;
  HRESULT DataSet(const void* data, DWORD size) override;
  HRESULT MarkAt(std::function<void(QWORD)> callback) override;
  HRESULT Pause() override;
  HRESULT Resume() override;
  HRESULT Reset() override;
  bool IsPaused() const { return paused_; }
  QWORD Stamp() const;
private:
  struct TItem {
    std::string Data;
    std::function<void(QWORD)> Mark;
  };
  void* QueryInterfaceImpl(const IID& iid);
  void Play();
  void Save();
  bool AppendToSaved();
  TWaveDevice device_;
  DWORD deviceNum_ = 0xFFFFFFFFu;
  bool opened_ = false;
  bool paused_ = false;
  bool playing_ = false;
  DWORD rate_ = 22050;
  std::deque<TItem> queue_;
  std::string played_;
  // What the output file holds as this object last wrote it: its name, its identity and the
  // bytes of played_ in it (0: nothing written, the next save writes the whole file).
  std::string savedFile_;
  unsigned long long savedDevice_ = 0, savedInode_ = 0;
  std::size_t saved_ = 0;
};

class TAudioSource : public TRefCounted, public IAudio, public IAudioSource, public IAudioMultiMediaDevice {
public:
  SAPI_IUNKNOWN_IMPL
  HRESULT Flush() override { return S_OK; }
  HRESULT PosnGet(QWORD* position) override;
  HRESULT Start() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT TotalGet(QWORD* total) override;
  HRESULT DeviceNumGet(DWORD* device) override;
  HRESULT DeviceNumSet(DWORD device) override;
  HRESULT DataGet(std::int16_t* samples, DWORD maxSamples, DWORD* got) override;
  HRESULT SamplesPerSecGet(DWORD* rate) override;
  // Reads the device's file again from the start (a new recording).
  void Rewind() { loaded_ = false; }
private:
  void* QueryInterfaceImpl(const IID& iid);
  void Load();
  TWaveDevice device_;
  DWORD deviceNum_ = 0xFFFFFFFFu;
  bool opened_ = false;
  bool loaded_ = false;
  std::vector<std::int16_t> samples_;
  std::size_t pos_ = 0;
};

}  // namespace sapi::detail
