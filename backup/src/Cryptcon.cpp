// TCrypto: the modes, padding, IV handling and file processing around a block cipher.
#include <backup/Cryptcon.h>

#include <classes/Published.h>
#include <rtl/FileModes.h>
#include <rtl/Files.h>
#include <rtl/SysErrors.h>

#include <rtl/FolderHandle.h>
#include <rtl/Paths.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <sys/stat.h>

#include "StagedFile.h"

// Turns the block cipher of a derived class into ECB, CBC and CFB processing of files, byte arrays
// and short strings. A run prepares the key schedule and the IV register unless told to skip that,
// brings the input into the work buffer and lets the mode routine write to OutputBuffer. Files
// pass through in pieces, with the IV register carrying the chain from one to the next. ECB and
// CBC fill the last block with zeros and raise the input length to match, so a caller who needs
// the exact length must keep it.
ECryptoError::~ECryptoError() = default;

namespace {
// The tag of the temporary an output file is written under.
const std::string OutputTag = "partial";
}  // namespace

IMPLEMENT_CLASS(TCrypto) {
  Published<&TCrypto::GetKey, &TCrypto::SetKey>("Key").Stored(false);
  Published<&TCrypto::GetInputType, &TCrypto::SetInputType>("InputType", SourceFile);
  Published<&TCrypto::GetCipherMode, &TCrypto::SetCipherMode>("CipherMode", ECBMode);
  Published<&TCrypto::GetInputFilePath, &TCrypto::SetInputFilePath>("InputFilePath");
  Published<&TCrypto::GetOutputFilePath, &TCrypto::SetOutputFilePath>("OutputFilePath");
  Published<&TCrypto::GetInputString, &TCrypto::SetInputString>("InputString");
  Published<&TCrypto::GetInputLength, &TCrypto::SetInputLength>("InputLength", Word(0));
  Published<&TCrypto::GetIVector, &TCrypto::SetIVector>("IVector").Stored(false);
}

// Volatile writes are not optimised away, unlike a plain fill of a string about to be cleared.
void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

TCrypto::TCrypto(TComponent* owner) : TComponent(owner) {}

TCrypto::~TCrypto() {
  if (iv_) {
    std::memset(iv_, 0, blockSize_);
    delete[] iv_;
  }
  WipeString(key_);
  volatile std::uint8_t* w = work_;
  for (std::size_t i = 0; i < sizeof work_; ++i) w[i] = 0;
}

// Replaces just the text. The key schedule changes at the next Prepare, so a run that skips
// preparation still works with the old key.
void TCrypto::SetKey(const std::string& value) {
  WipeString(key_);
  key_ = value;
}

void TCrypto::SetBlockSize(Byte value) {
  // The IV register and the local block copies hold 16 bytes, so a larger block would overrun
  // them.
  if (value == 0 || value > 16) throw ECryptoError("Unsupported block size");
  blockSize_ = value;
}

void TCrypto::MakeRandomIVector() {
  std::random_device device;
  std::mt19937 generator(device());
  std::uniform_int_distribution<int> pick(0, 92);
  std::string v;
  // Gives one printable character per byte, with codes 33 to 125.
  for (int i = 0; i < blockSize_; ++i) v += static_cast<char>(33 + pick(generator));
  iVector_ = v;
}

// Loads the IV register afresh, which starts a new chain. A vector longer than a block is
// accepted, but just its first blockSize_ characters are used. Deciphering needs the same vector
// as enciphering.
void TCrypto::Prepare() {
  PrepareKey();
  if (cipherMode_ == CBCMode || cipherMode_ == CFBMode) {
    if (iVector_.empty()) MakeRandomIVector();
    if (iVector_.size() < blockSize_)
      throw ECryptoError("The initialisation vector must hold at least one block of characters");
    if (!iv_) iv_ = new std::uint8_t[16]();
    std::memcpy(iv_, iVector_.data(), blockSize_);
  }
}

// To process a long input in several calls, pass false for the first and true for the rest:
// skipping preparation keeps the IV register where the last call left it.
void TCrypto::EncryptInput(bool skipPreparation) { Run(true, skipPreparation); }
void TCrypto::DecryptInput(bool skipPreparation) { Run(false, skipPreparation); }

void TCrypto::Run(bool encipher, bool skipPreparation) {
  if (!skipPreparation) Prepare();
  // A run that skips preparation before any vector was loaded starts from a register of zeros.
  if ((cipherMode_ == CBCMode || cipherMode_ == CFBMode) && !iv_) iv_ = new std::uint8_t[16]();
  switch (inputType_) {
    case SourceFile:
      ProcessFile(encipher);
      return;
    case SourceByteArray:
      if (inputLength_ > CryptoWorkSize) throw ECryptoError("Input longer than 4096 bytes");
      if (inputLength_ > 0 && !InputBuffer) throw ECryptoError("No input buffer");
      if (inputLength_ > 0) std::memcpy(work_, InputBuffer, inputLength_);
      break;
    case SourceString:
      if (!encipher) return;  // strings are only enciphered
      if (inputString_.size() > CryptoWorkSize) throw ECryptoError("Input longer than 4096 bytes");
      inputLength_ = static_cast<Word>(inputString_.size());
      std::memcpy(work_, inputString_.data(), inputLength_);
      break;
  }
  // The output buffer must have room for the padded length, up to blockSize_ - 1 bytes more than
  // the input. Empty input needs no buffer.
  if (inputLength_ > 0 && !OutputBuffer) throw ECryptoError("No output buffer");
  if (encipher) EncryptByMode();
  else DecryptByMode();
}

// The output is written beside its name and replaces what the name holds only when complete:
// a full disk or a failed read leaves that as it was, and an output that is the input itself
// is read whole before it is replaced. A device or pipe named as output is written through.
void TCrypto::ProcessFile(bool encipher) {
  int in = FileOpen(inputFilePath_, fmOpenRead);
  if (in < 0) throw EInOutError("Cannot open " + inputFilePath_, static_cast<int>(GetLastError()));
  const std::string system = ToSystemPath(outputFilePath_);
  struct stat st {};
  // True for something that exists and is neither a regular file nor a directory. Such a target
  // cannot be replaced by a renamed file, so it is opened and written in place.
  const bool through = ::stat(system.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  std::unique_ptr<backup::detail::TStagedFile> staged;
  int out = -1;
  try {
    if (through) {
      out = FileOpen(outputFilePath_, fmOpenWrite);
      if (out < 0) throw EInOutError("Cannot open " + outputFilePath_, static_cast<int>(GetLastError()));
    } else {
      // Splits the path for the staged file: "/data/out.bin" gives folder "/data" and name
      // "out.bin". A name without a slash uses the current folder, and one directly below the root
      // uses "/".
      const std::size_t slash = system.find_last_of('/');
      const std::string name = slash == std::string::npos ? system : system.substr(slash + 1);
      const TFolderHandle folder = TFolderHandle::Open(
          slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : system.substr(0, slash));
      if (!folder.IsOpen())
        throw EInOutError("Cannot create " + outputFilePath_, static_cast<int>(rtl::detail::ErrnoToError(errno)));
      // What a killed writer of this output left goes first.
      backup::detail::RemoveStaleTemporaries(folder, name + ".", OutputTag);
      staged = std::make_unique<backup::detail::TStagedFile>(folder, name, outputFilePath_, OutputTag);
      staged->TakeOverModeOfExisting();
    }
    for (;;) {
      LongInt got = FileRead(in, work_, CryptoWorkSize);
      if (got < 0) throw EInOutError("Cannot read " + inputFilePath_, static_cast<int>(GetLastError()));
      inputLength_ = static_cast<Word>(got);
      // Both public pointers now refer to the work buffer and stay that way, so a later byte array
      // run must set them again. The mode routines have to cope with input and output being the
      // same memory.
      InputBuffer = work_;
      OutputBuffer = work_;
      if (encipher) EncryptByMode();
      else DecryptByMode();
      if (staged) {
        if (inputLength_) staged->File().Write(work_, inputLength_);
      } else if (inputLength_) {
        SetLastError(0);
        LongInt put = FileWrite(out, work_, inputLength_);
        // Fewer bytes written than asked is a full device, never the end of the output.
        if (put != static_cast<LongInt>(inputLength_))
          throw EInOutError(put < 0 && GetLastError() != ERROR_DISK_FULL ? "Cannot write " + outputFilePath_
                                                                          : "Disk full: cannot write " + outputFilePath_,
                            static_cast<int>(put < 0 ? GetLastError() : ERROR_DISK_FULL));
      }
      // A short read ends the file. With 8-byte blocks, 4100 bytes come as 4096 and 4; ECB and CBC
      // pad the second piece to 8 and write 4104 in all. A length that is a multiple of 4096 ends
      // with an empty read that writes nothing.
      if (got < static_cast<LongInt>(CryptoWorkSize)) break;
    }
    // Commit comes after the last piece, so an error thrown anywhere in the loop never reaches it.
    if (staged) staged->Commit(backup::detail::TStagedFile::TSync::DataAndName, false);
  } catch (...) {
    FileClose(in);
    if (out >= 0) FileClose(out);
    throw;  // the staged output's temporary goes with it
  }
  FileClose(in);
  if (out >= 0) FileClose(out);
}

void TCrypto::PadInput() {
  while (inputLength_ % blockSize_ != 0) work_[inputLength_++] = 0;
}

void TCrypto::EncryptByMode() {
  auto* out = static_cast<std::uint8_t*>(OutputBuffer);
  const unsigned bs = blockSize_;
  switch (cipherMode_) {
    case ECBMode:
      PadInput();
      for (unsigned at = 0; at < inputLength_; at += bs) {
        std::memcpy(block_, work_ + at, bs);
        EncryptBlock();
        std::memcpy(out + at, block_, bs);
      }
      break;
    case CBCMode:
      PadInput();
      for (unsigned at = 0; at < inputLength_; at += bs) {
        // Each plain block is mixed with the cipher block before it, which the IV register holds.
        // The first block uses the vector, or the last cipher block of the previous call.
        for (unsigned i = 0; i < bs; ++i) block_[i] = work_[at + i] ^ iv_[i];
        EncryptBlock();
        std::memcpy(iv_, block_, bs);
        std::memcpy(out + at, block_, bs);
      }
      break;
    case CFBMode:
      CfbProcess(true);
      break;
  }
}

void TCrypto::DecryptByMode() {
  auto* out = static_cast<std::uint8_t*>(OutputBuffer);
  const unsigned bs = blockSize_;
  switch (cipherMode_) {
    case ECBMode:
      PadInput();
      for (unsigned at = 0; at < inputLength_; at += bs) {
        std::memcpy(block_, work_ + at, bs);
        DecryptBlock();
        std::memcpy(out + at, block_, bs);
      }
      break;
    case CBCMode:
      PadInput();
      for (unsigned at = 0; at < inputLength_; at += bs) {
        std::uint8_t cipher[16];
        // Saved first because out may be work_: the store below would otherwise destroy the cipher
        // block that the next step needs in the register.
        std::memcpy(cipher, work_ + at, bs);
        std::memcpy(block_, cipher, bs);
        DecryptBlock();
        for (unsigned i = 0; i < bs; ++i) out[at + i] = block_[i] ^ iv_[i];
        std::memcpy(iv_, cipher, bs);
      }
      break;
    case CFBMode:
      CfbProcess(false);
      break;
  }
}

// Runs the cipher forward in both directions, as it only produces a key stream that is XORed with
// the data. Nothing is padded, so the output is as long as the input.
void TCrypto::CfbProcess(bool encipher) {
  auto* out = static_cast<std::uint8_t*>(OutputBuffer);
  const unsigned bs = blockSize_;
  unsigned at = 0;
  while (at < inputLength_) {
    const unsigned count = std::min<unsigned>(bs, inputLength_ - at);
    std::memcpy(block_, iv_, bs);
    EncryptBlock();
    std::uint8_t in[16], res[16];
    std::memcpy(in, work_ + at, count);
    for (unsigned i = 0; i < count; ++i) res[i] = in[i] ^ block_[i];
    std::memcpy(out + at, res, count);
    // The register is fed with ciphertext either way: the result when enciphering, the input when
    // deciphering. That keeps both sides in step.
    const std::uint8_t* feed = encipher ? res : in;
    if (count == bs) {
      std::memcpy(iv_, feed, bs);
    } else {
      // A short last piece shifts the register left and appends its bytes. With 8-byte blocks and
      // 3 bytes left, bytes 3 to 7 move to 0 to 4 and the new ones fill 5 to 7.
      std::memmove(iv_, iv_ + count, bs - count);
      std::memcpy(iv_ + bs - count, feed, count);
    }
    at += count;
  }
}
