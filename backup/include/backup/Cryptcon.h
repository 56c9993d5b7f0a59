// TCrypto: a non-visual component that enciphers and deciphers a file, a byte array or a
// string with a block cipher in ECB, CBC or CFB mode. The cipher itself comes from a
// descendant (TBlowFish in backup/Blowunit.h) through EncryptBlock, DecryptBlock and
// PrepareKey, which work on the one-block register.
//
// ECB and CBC pad the input with zero bytes to whole blocks (InputLength then holds the
// padded length, the number of result bytes); CFB works on the exact number of bytes. One
// call handles at most 4096 bytes of byte-array or string input; files are handled in pieces
// of 4096 bytes, and CBC and CFB chain across the pieces. An output file is written beside
// its name and replaces it only when complete (a full disk raises EInOutError and leaves the
// file there as it was; the output may be the input itself); a device is written through.
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <rtl/Exceptions.h>

#include <cstdint>
#include <string>

enum TSourceType { SourceFile, SourceByteArray, SourceString };
ENUM_TYPE_INFO(TSourceType, SourceFile, SourceByteArray, SourceString)
enum TCipherMode { ECBMode, CBCMode, CFBMode };
ENUM_TYPE_INFO(TCipherMode, ECBMode, CBCMode, CFBMode)

// A refused key, an initialisation vector shorter than a block or an input longer than the
// work buffer.
RTL_DECLARE_EXCEPTION(ECryptoError, Exception)

constexpr unsigned CryptoWorkSize = 4096;

class TCrypto : public TComponent {
  DECLARE_CLASS(TCrypto, TComponent)
public:
  explicit TCrypto(TComponent* owner);
  // Frees the IV register and overwrites the key held by the component with zero bytes.
  ~TCrypto() override;

  // The entries. Unless told to skip the preparation they prepare the cipher from Key and,
  // in CBC and CFB mode, load the IV register from IVector (making a random one first when
  // IVector is empty). Skipping continues with the schedule and IV register the last call
  // left.
  void EncryptInput(bool skipPreparation = false);
  void DecryptInput(bool skipPreparation = false);

  // Key is write-only: it reads back empty and is never stored in a form file. Setting it
  // wipes the previous key.
  std::string GetKey() const { return std::string(); }
  void SetKey(const std::string& value);
  TSourceType GetInputType() const { return inputType_; }
  void SetInputType(TSourceType value) { inputType_ = value; }
  TCipherMode GetCipherMode() const { return cipherMode_; }
  void SetCipherMode(TCipherMode value) { cipherMode_ = value; }
  const std::string& GetInputFilePath() const { return inputFilePath_; }
  void SetInputFilePath(const std::string& value) { inputFilePath_ = value; }
  const std::string& GetOutputFilePath() const { return outputFilePath_; }
  void SetOutputFilePath(const std::string& value) { outputFilePath_ = value; }
  const std::string& GetInputString() const { return inputString_; }
  void SetInputString(const std::string& value) { inputString_ = value; }
  Word GetInputLength() const { return inputLength_; }
  void SetInputLength(Word value) { inputLength_ = value; }
  const std::string& GetIVector() const { return iVector_; }
  void SetIVector(const std::string& value) { iVector_ = value; }
  Byte GetBlockSize() const { return blockSize_; }

  // Byte-array input, and where byte-array and string results go (at least InputLength
  // rounded up to a whole block).
  const void* InputBuffer = nullptr;
  void* OutputBuffer = nullptr;

protected:
  // Encipher or decipher the block register in place; prepare the cipher from the key.
  virtual void EncryptBlock() = 0;
  virtual void DecryptBlock() = 0;
  virtual void PrepareKey() = 0;
  // Process InputLength bytes of the work buffer in the chosen mode into OutputBuffer.
  virtual void EncryptByMode();
  virtual void DecryptByMode();

  const std::string& KeyText() const { return key_; }
  std::uint8_t* BlockRegister() { return block_; }
  std::uint8_t* WorkBuffer() { return work_; }
  std::uint8_t* IVRegister() { return iv_; }  // null before the first CBC or CFB use
  void SetBlockSize(Byte value);

private:
  void Prepare();
  void Run(bool encipher, bool skipPreparation);
  void ProcessFile(bool encipher);
  void PadInput();
  void CfbProcess(bool encipher);
  void MakeRandomIVector();

  std::string key_;
  TSourceType inputType_ = SourceFile;
  TCipherMode cipherMode_ = ECBMode;
  std::string inputFilePath_, outputFilePath_, inputString_, iVector_;
  Word inputLength_ = 0;
  Byte blockSize_ = 8;
  std::uint8_t work_[CryptoWorkSize + 16] = {};
  std::uint8_t block_[16] = {};
  std::uint8_t* iv_ = nullptr;  // allocated on first use
};

// Overwrites every character of s with zero bytes (then empties it).
void WipeString(std::string& s);
