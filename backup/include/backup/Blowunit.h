// TBlowFish: the Blowfish block cipher (64-bit blocks, 16 rounds, the standard tables made
// of the digits of pi) for TCrypto. The block register is read as two big-endian 32-bit
// words, so results match the cipher's published test vectors. Keys hold 8 to 65
// characters.
//
// Blowfish is the cipher of the backup archive format and is kept for that; it is not a
// modern cipher (64-bit blocks, and the archive uses it in ECB mode without authentication).
#pragma once
#include <backup/Cryptcon.h>

class TBlowFish : public TCrypto {
  DECLARE_CLASS(TBlowFish, TCrypto)
public:
  explicit TBlowFish(TComponent* owner);
  // Wipes the key schedule.
  ~TBlowFish() override;

  // Enciphers or deciphers one block given as two words (L = bytes 0 to 3, R = 4 to 7).
  void EncipherWords(std::uint32_t& l, std::uint32_t& r) const;
  void DecipherWords(std::uint32_t& l, std::uint32_t& r) const;

protected:
  void EncryptBlock() override;
  void DecryptBlock() override;
  void PrepareKey() override;
  void EncryptByMode() override;
  void DecryptByMode() override;

private:
  std::uint32_t* p_;     // 18 words
  std::uint32_t (*s_)[256];  // 4 x 256 words
};
