// The multimedia audio objects: CLSID_MMAudioDest writes what an engine speaks to the WAV file
// of an output device, CLSID_MMAudioSource reads what is heard from the WAV file of an input
// device. The destination keeps a queue: data written while paused waits, and the callbacks
// an engine placed in the data run when the data before them has been played.
#include "AudioObjects.h"

#include <sapi/Wave.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (rate != rate_ && !played_.empty()) {
    played_.clear();
    saved_ = 0;
  }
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

// The file holds what has been played whenever a callback runs. Only the samples played since
// the last save are written, behind those already in the file, and then the header's two
// sizes, so speaking a long text costs what it adds rather than the whole file again at every
// word; the whole file is written when there is none of ours yet.
void TAudioDest::Save() {
  if (saved_ > 0 && AppendToSaved()) return;
  TWaveData w;
  w.SamplesPerSec = rate_;
  w.Channels = 1;
  w.Pcm = played_;
  saved_ = 0;
  struct stat st;
  if (!WriteWaveFile(device_.File, w) || ::stat(device_.File.c_str(), &st) != 0) return;
  savedFile_ = device_.File;
  savedDevice_ = st.st_dev;
  savedInode_ = st.st_ino;
  saved_ = played_.size();
}

bool TAudioDest::AppendToSaved() {
  constexpr std::size_t kHeader = 44;  // RIFF, WAVE, a 16-byte fmt chunk and the data header
  if (device_.File != savedFile_ || played_.size() < saved_ || played_.size() > 0xFFFFFFFFull - 36)
    return false;
  const int fd = ::open(device_.File.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Still the file written last, as it was left: anything else is written whole.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == savedDevice_ &&
            static_cast<unsigned long long>(st.st_ino) == savedInode_ &&
            static_cast<std::size_t>(st.st_size) == kHeader + saved_;
  auto writeAt = [&](const char* data, std::size_t size, off_t at) {
    while (ok && size > 0) {
      const ssize_t n = ::pwrite(fd, data, size, at);
      if (n <= 0) ok = false;
      else data += n, size -= static_cast<std::size_t>(n), at += n;
    }
  };
  writeAt(played_.data() + saved_, played_.size() - saved_, static_cast<off_t>(kHeader + saved_));
  auto le32 = [](std::size_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string riff = le32(36 + played_.size()), data = le32(played_.size());
  writeAt(riff.data(), 4, 4);
  writeAt(data.data(), 4, 40);
  ::close(fd);
  if (ok) saved_ = played_.size();
  return ok;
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
