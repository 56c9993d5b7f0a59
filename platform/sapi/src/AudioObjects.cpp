// The multimedia audio objects: CLSID_MMAudioDest writes what an engine speaks to the WAV file
// of an output device, CLSID_MMAudioSource reads what is heard from the WAV file of an input
// device. The destination keeps a queue: data written while paused waits, and the callbacks
// an engine placed in the data run when the data before them has been played.
#include "AudioObjects.h"

#include <sapi/Wave.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace sapi::detail {

HRESULT TAudioDest::DeviceNumSet(DWORD device) {
  TWaveDevice d;
  if (!GetWaveDevice(true, static_cast<int>(device), d)) return AUDERR_BADDEVICEID;
  if (d.Fail) return AUDERR_WAVEDEVICEBUSY;
  device_ = d;
  deviceNum_ = device;
  opened_ = true;
  return S_OK;
}

HRESULT TAudioDest::DeviceNumGet(DWORD* device) {
  if (!device) return E_POINTER;
  *device = deviceNum_;
  return S_OK;
}

HRESULT TAudioDest::FormatSet(DWORD rate) {
  if (rate < 1000) return E_INVALIDARG;
  if (rate != rate_ && !played_.empty()) played_.clear();
  rate_ = rate;
  return S_OK;
}

HRESULT TAudioDest::DataSet(const void* data, DWORD size) {
  if (!opened_) return AUDERR_BADDEVICEID;
  TItem item;
  item.Data.assign(static_cast<const char*>(data), size);
  queue_.push_back(std::move(item));
  Play();
  return S_OK;
}

HRESULT TAudioDest::MarkAt(std::function<void(QWORD)> callback) {
  TItem item;
  item.Mark = std::move(callback);
  queue_.push_back(std::move(item));
  Play();
  return S_OK;
}

HRESULT TAudioDest::Pause() {
  paused_ = true;
  return S_OK;
}

HRESULT TAudioDest::Resume() {
  paused_ = false;
  Play();
  return S_OK;
}

HRESULT TAudioDest::Reset() {
  queue_.clear();
  return S_OK;
}

QWORD TAudioDest::Stamp() const {
  // 100-nanosecond units of audio played.
  return static_cast<QWORD>(played_.size() / 2) * 10000000ull / rate_;
}

void TAudioDest::Play() {
  if (playing_) return;  // a callback that writes more is played by the outer loop
  playing_ = true;
  bool wrote = false;
  while (!paused_ && !queue_.empty()) {
    TItem item = std::move(queue_.front());
    queue_.pop_front();
    if (item.Mark) {
      if (wrote) Save();
      wrote = false;
      item.Mark(Stamp());
    } else {
      played_ += item.Data;
      wrote = true;
    }
  }
  if (wrote) Save();
  playing_ = false;
}

void TAudioDest::Save() {
  TWaveData w;
  w.SamplesPerSec = rate_;
  w.Channels = 1;
  w.Pcm = played_;
  WriteWaveFile(device_.File, w);
}

HRESULT TAudioDest::PosnGet(QWORD* position) {
  if (!position) return E_POINTER;
  *position = Stamp();
  return S_OK;
}

HRESULT TAudioDest::TotalGet(QWORD* total) { return PosnGet(total); }

void* TAudioDest::QueryInterfaceImpl(const IID& iid) {
  if (iid == IID_IUnknown || iid == IID_IAudio) return static_cast<IAudio*>(this);
  if (iid == IID_IAudioDest) return static_cast<IAudioDest*>(this);
  if (iid == IID_IAudioMultiMediaDevice) return static_cast<IAudioMultiMediaDevice*>(this);
  return nullptr;
}

// ---- Source

HRESULT TAudioSource::DeviceNumSet(DWORD device) {
  TWaveDevice d;
  if (!GetWaveDevice(false, static_cast<int>(device), d)) return AUDERR_BADDEVICEID;
  if (d.Fail) return AUDERR_WAVEDEVICEBUSY;
  device_ = d;
  deviceNum_ = device;
  opened_ = true;
  loaded_ = false;
  return S_OK;
}

HRESULT TAudioSource::DeviceNumGet(DWORD* device) {
  if (!device) return E_POINTER;
  *device = deviceNum_;
  return S_OK;
}

void TAudioSource::Load() {
  if (loaded_) return;
  loaded_ = true;
  samples_.clear();
  pos_ = 0;
  TWaveData w;
  if (!ReadWaveFile(device_.File, w)) return;
  // Down-mix to mono and resample linearly to 16 kHz.
  std::size_t frames = w.Pcm.size() / (2 * w.Channels);
  std::vector<float> mono(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < w.Channels; ++c) {
      std::size_t at = (i * w.Channels + c) * 2;
      sum += static_cast<std::int16_t>(static_cast<Byte>(w.Pcm[at]) | static_cast<Byte>(w.Pcm[at + 1]) << 8);
    }
    mono[i] = static_cast<float>(sum) / w.Channels;
  }
  if (w.SamplesPerSec == 16000) {
    samples_.reserve(frames);
    for (float v : mono) samples_.push_back(static_cast<std::int16_t>(v));
    return;
  }
  double step = static_cast<double>(w.SamplesPerSec) / 16000.0;
  std::size_t out = frames ? static_cast<std::size_t>((frames - 1) / step) + 1 : 0;
  samples_.reserve(out);
  for (std::size_t i = 0; i < out; ++i) {
    double x = i * step;
    std::size_t a = static_cast<std::size_t>(x);
    std::size_t b = std::min(a + 1, frames - 1);
    double f = x - a;
    samples_.push_back(static_cast<std::int16_t>(std::lround(mono[a] * (1 - f) + mono[b] * f)));
  }
}

HRESULT TAudioSource::DataGet(std::int16_t* samples, DWORD maxSamples, DWORD* got) {
  if (!got) return E_POINTER;
  *got = 0;
  if (!opened_) return AUDERR_BADDEVICEID;
  Load();
  std::size_t n = std::min<std::size_t>(maxSamples, samples_.size() - pos_);
  std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(pos_), samples_.begin() + static_cast<std::ptrdiff_t>(pos_ + n), samples);
  pos_ += n;
  *got = static_cast<DWORD>(n);
  return S_OK;
}

HRESULT TAudioSource::SamplesPerSecGet(DWORD* rate) {
  if (!rate) return E_POINTER;
  *rate = 16000;
  return S_OK;
}

HRESULT TAudioSource::PosnGet(QWORD* position) {
  if (!position) return E_POINTER;
  *position = static_cast<QWORD>(pos_) * 10000000ull / 16000;
  return S_OK;
}

HRESULT TAudioSource::TotalGet(QWORD* total) { return PosnGet(total); }

void* TAudioSource::QueryInterfaceImpl(const IID& iid) {
  if (iid == IID_IUnknown || iid == IID_IAudio) return static_cast<IAudio*>(this);
  if (iid == IID_IAudioSource) return static_cast<IAudioSource*>(this);
  if (iid == IID_IAudioMultiMediaDevice) return static_cast<IAudioMultiMediaDevice*>(this);
  return nullptr;
}

}  // namespace sapi::detail
