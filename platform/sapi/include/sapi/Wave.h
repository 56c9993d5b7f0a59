// Wave audio devices. Output devices write what is spoken to a WAV file, input devices read
// what is heard from one. Their number, names, capabilities and files come from the ini file
// "sapi/wave.ini" under the settings root:
//
//   [Output]            Count=2
//   [Output0]           Name=Speakers  File=out0.wav  Formats=0xFFF  Channels=1  Fail=0
//   [Input]             Count=1
//   [Input0]            Name=Microphone  File=in0.wav
//
//   (each device may also give Manufacturer=1  Product=0  Version=0x0100  Support=0x0C, the
//   ids, driver version and output support bits its capabilities report, and CapsFail=1,
//   which makes its capabilities query fail)
// A relative File is relative to the ini's folder. Fail=1 makes opening the device fail.
// Without the file there is one output device "WAV Output" (output0.wav) and one input
// device "WAV Input" (input0.wav). Device -1, the wave mapper, is device 0.
#pragma once
#include <rtl/Types.h>

#include <string>

using UINT = unsigned;
using MMRESULT = unsigned;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

struct WAVEOUTCAPS {
  Word wMid;
  Word wPid;
  DWORD vDriverVersion;
  char szPname[32];
  DWORD dwFormats;
  Word wChannels;
  Word wReserved1;
  DWORD dwSupport;
};
struct WAVEINCAPS {
  Word wMid;
  Word wPid;
  DWORD vDriverVersion;
  char szPname[32];
  DWORD dwFormats;
  Word wChannels;
  Word wReserved1;
};

UINT waveOutGetNumDevs();
UINT waveInGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size);
MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size);

namespace sapi {
struct TWaveDevice {
  std::string Name;
  std::string File;  // full path
  DWORD Formats = 0xFFF;
  Word Channels = 1;
  bool Fail = false;
  Word Manufacturer = 1;
  Word Product = 0;
  DWORD Version = 0x0100;
  DWORD Support = 0x0C;  // volume and left/right volume
  bool CapsFail = false;
};
// The device's settings; false for a device number that does not exist.
bool GetWaveDevice(bool output, int device, TWaveDevice& result);

// 16-bit PCM WAV files.
struct TWaveData {
  DWORD SamplesPerSec = 16000;
  Word Channels = 1;
  std::string Pcm;  // little-endian 16-bit samples, interleaved
};
// Reads a WAV file; false (with a reason) when it is missing, damaged or not 16-bit PCM.
bool ReadWaveFile(const std::string& path, TWaveData& wave, std::string* error = nullptr);
bool WriteWaveFile(const std::string& path, const TWaveData& wave);
}  // namespace sapi
