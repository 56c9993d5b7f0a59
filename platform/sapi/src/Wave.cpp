// Wave devices from the settings ini, and 16-bit PCM WAV files.
#include <sapi/Wave.h>

#include <rtl/IniFiles.h>
#include <rtl/SaveFile.h>
#include <rtl/SettingsRoot.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
std::string WaveIni() { return GetSettingsRoot() + "/sapi/wave.ini"; }

// With no ini there is one built-in device. With an ini the Count key decides, and a missing key
// means none. A negative count becomes 0 and a large one stops at 64, so Count=100 gives 64
// devices.
UINT DeviceCount(bool output) {
  std::string ini = WaveIni();
  if (!std::filesystem::exists(ini)) return 1;
  TIniFile f(ini);
  int n = f.ReadInteger(output ? "Output" : "Input", "Count", 0);
  return n < 0 ? 0u : static_cast<UINT>(std::min(n, 64));
}

// Reads four bytes, low byte first. Each goes through Byte before it is widened, because a plain
// char may be signed and 0xFF would then fill the higher bits with ones. The caller must make sure
// that at + 3 is inside the string.
DWORD Get32(const std::string& s, std::size_t at) {
  return static_cast<DWORD>(static_cast<Byte>(s[at])) | static_cast<DWORD>(static_cast<Byte>(s[at + 1])) << 8 |
         static_cast<DWORD>(static_cast<Byte>(s[at + 2])) << 16 | static_cast<DWORD>(static_cast<Byte>(s[at + 3])) << 24;
}
Word Get16(const std::string& s, std::size_t at) {
  return static_cast<Word>(static_cast<Byte>(s[at]) | static_cast<Byte>(s[at + 1]) << 8);
}
void Put32(std::string& s, DWORD v) {
  // Low byte first: 44100 (0xAC44) is stored as 44 AC 00 00.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, Word v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

bool sapi::GetWaveDevice(bool output, int device, TWaveDevice& result) {
  // -1 asks for the default device, which is device 0; it is still refused when the count is 0.
  if (device == -1) device = 0;
  if (device < 0 || static_cast<UINT>(device) >= DeviceCount(output)) return false;
  std::string dir = GetSettingsRoot() + "/sapi";
  std::string ini = WaveIni();
  // Clears what the caller's variable held before, since the path without an ini sets only Name
  // and File.
  result = TWaveDevice();
  if (!std::filesystem::exists(ini)) {
    result.Name = output ? "WAV Output" : "WAV Input";
    result.File = dir + (output ? "/output0.wav" : "/input0.wav");
    return true;
  }
  TIniFile f(ini);
  std::string section = std::string(output ? "Output" : "Input") + std::to_string(device);
  result.Name = f.ReadString(section, "Name", std::string(output ? "WAV Output " : "WAV Input ") + std::to_string(device));
  std::string file = f.ReadString(section, "File", std::string(output ? "output" : "input") + std::to_string(device) + ".wav");
  // A name starting with '/' is used as it stands; any other is taken from the sapi settings
  // folder.
  result.File = (!file.empty() && file[0] == '/') ? file : dir + "/" + file;
  result.Formats = static_cast<DWORD>(f.ReadInteger(section, "Formats", 0xFFF));
  result.Channels = static_cast<Word>(std::clamp(f.ReadInteger(section, "Channels", 1), 1, 2));
  result.Fail = f.ReadBool(section, "Fail", false);
  // Clamped before the cast, so a value outside 16 bits stops at the nearest limit and does not
  // wrap.
  result.Manufacturer = static_cast<Word>(std::clamp(f.ReadInteger(section, "Manufacturer", 1), 0, 0xFFFF));
  result.Product = static_cast<Word>(std::clamp(f.ReadInteger(section, "Product", 0), 0, 0xFFFF));
  result.Version = static_cast<DWORD>(f.ReadInteger(section, "Version", 0x0100));
  result.Support = static_cast<DWORD>(f.ReadInteger(section, "Support", 0x0C));
  result.CapsFail = f.ReadBool(section, "CapsFail", false);
  return true;
}

UINT waveOutGetNumDevs() { return DeviceCount(true); }
UINT waveInGetNumDevs() { return DeviceCount(false); }

namespace {
// The capabilities both kinds of device report, from the device's settings.
template <class Caps>
MMRESULT ReadDeviceCaps(bool output, UINT device, Caps* caps, UINT size) {
  // The whole structure is cleared below, so the caller's size must cover all of it.
  if (!caps || size < sizeof(Caps)) return MMSYSERR_INVALPARAM;
  sapi::TWaveDevice d;
  // An id of 0xFFFFFFFF becomes -1 in the cast and so selects device 0.
  if (!sapi::GetWaveDevice(output, static_cast<int>(device), d)) return MMSYSERR_BADDEVICEID;
  if (d.CapsFail) return MMSYSERR_NOTENABLED;
  std::memset(caps, 0, sizeof *caps);
  caps->wMid = d.Manufacturer;
  caps->wPid = d.Product;
  caps->vDriverVersion = d.Version;
  // The structure was cleared and the copy leaves out the last byte, so a long name is cut but
  // still terminated.
  std::strncpy(caps->szPname, d.Name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = d.Formats;
  caps->wChannels = d.Channels;
  return MMSYSERR_NOERROR;
}
}  // namespace

MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size) {
  MMRESULT r = ReadDeviceCaps(true, device, caps, size);
  if (r == MMSYSERR_NOERROR) {
    sapi::TWaveDevice d;
    // The input structure has no support field, so the shared template leaves it out and the
    // settings are read again here.
    sapi::GetWaveDevice(true, static_cast<int>(device), d);
    caps->dwSupport = d.Support;
  }
  return r;
}

MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size) { return ReadDeviceCaps(false, device, caps, size); }

// Walks the chunks until the data chunk and returns there, so whatever follows the data is not
// looked at. On failure wave may already hold the channels and rate of a format chunk.
bool sapi::ReadWaveFile(const std::string& path, TWaveData& wave, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return fail("not a WAV file");
  std::size_t pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= s.size()) {
    DWORD size = Get32(s, pos + 4);
    std::size_t body = pos + 8;
    // The loop condition keeps body within the string, so the subtraction cannot wrap.
    if (size > s.size() - body) {
      // A data chunk cut short (a recording still being written) keeps what is there.
      if (s.compare(pos, 4, "data") != 0) return fail("chunk past the end of the file");
      size = static_cast<DWORD>(s.size() - body);
    }
    if (s.compare(pos, 4, "fmt ") == 0) {
      // The last field read starts at body + 14 and takes two bytes, hence the minimum of 16.
      if (size < 16) return fail("format chunk too short");
      if (Get16(s, body) != 1 || Get16(s, body + 14) != 16) return fail("not 16-bit PCM");
      wave.Channels = Get16(s, body + 2);
      wave.SamplesPerSec = Get32(s, body + 4);
      if (wave.Channels < 1 || wave.Channels > 2 || wave.SamplesPerSec < 1000 || wave.SamplesPerSec > 192000)
        return fail("unsupported channels or rate");
      haveFormat = true;
    } else if (s.compare(pos, 4, "data") == 0) {
      if (!haveFormat) return fail("data before format");
      // Keeps whole 16-bit samples only: 7 bytes yield 6.
      wave.Pcm = s.substr(body, size & ~1u);
      return true;
    }
    // Chunks are padded to an even length and the size does not count the pad byte, so a chunk of
    // 5 bytes is stepped over as 6.
    pos = body + size + (size & 1);
  }
  return fail("no data chunk");
}

bool sapi::WriteWaveFile(const std::string& path, const TWaveData& wave) {
  std::string s = "RIFF";
  // The RIFF size covers what follows it: 4 bytes of "WAVE", 8 + 16 of the format chunk and 8 of
  // the data chunk's header make 36, plus the samples.
  Put32(s, static_cast<DWORD>(36 + wave.Pcm.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, wave.Channels);
  Put32(s, wave.SamplesPerSec);
  // Bytes per second at 2 bytes a sample: 22050 Hz with one channel gives 44100.
  Put32(s, wave.SamplesPerSec * wave.Channels * 2);
  Put16(s, static_cast<Word>(wave.Channels * 2));
  Put16(s, 16);
  s += "data";
  Put32(s, static_cast<DWORD>(wave.Pcm.size()));
  s += wave.Pcm;
  std::error_code ec;
  // An error here is not reported by itself; the caller learns only whether the save worked.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return TrySaveFileWhole(path, s, nullptr, TSaveName::System);
}
