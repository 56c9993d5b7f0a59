// TBlowFish: the Blowfish key schedule and rounds, with direct ECB and CBC paths that skip
// the block register (same results, fewer copies).
#include <backup/Blowunit.h>

#include <classes/Published.h>

#include <cstring>

#include "BlowfishTables.h"

// Implements the Blowfish cipher for TCrypto: 18 subkeys and four tables of 256 words, derived
// from the key, drive 16 rounds over two 32-bit halves. PrepareKey has to run before data is
// processed, since the tables start as zeros. The base class reaches the cipher one block at a
// time through the block register, while the ECB and CBC paths here run over the whole work
// buffer. Both ways share the same rounds and the same IV register.
IMPLEMENT_CLASS(TBlowFish) {}

namespace {

// Assembles the word from the high byte down whatever the machine's byte order: 01 02 03 04 gives
// 0x01020304. Ciphertext is therefore portable between platforms.
inline std::uint32_t LoadBE(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline void StoreBE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

TBlowFish::TBlowFish(TComponent* owner)
    : TCrypto(owner), p_(new std::uint32_t[18]()), s_(new std::uint32_t[4][256]()) {
  SetBlockSize(8);
}

TBlowFish::~TBlowFish() {
  // Writing through a volatile pointer keeps the compiler from dropping the zeroing as useless
  // before the delete.
  volatile std::uint32_t* p = p_;
  for (int i = 0; i < 18; ++i) p[i] = 0;
  volatile std::uint32_t* s = &s_[0][0];
  for (int i = 0; i < 4 * 256; ++i) s[i] = 0;
  delete[] p_;
  delete[] s_;
}

// Expects a local named s in the calling method. The additions rely on unsigned 32-bit wraparound.
#define BF_F(x) \
  (((s[0][(x) >> 24] + s[1][((x) >> 16) & 0xFF]) ^ s[2][((x) >> 8) & 0xFF]) + s[3][(x) & 0xFF])

// Each pass does two rounds and lets l and r trade roles instead of swapping their values. The
// crossed assignment at the end gives the halves their proper order.
void TBlowFish::EncipherWords(std::uint32_t& left, std::uint32_t& right) const {
  const std::uint32_t* p = p_;
  const std::uint32_t (*s)[256] = s_;
  std::uint32_t l = left ^ p[0], r = right;
  for (int i = 1; i <= 15; i += 2) {
    r ^= BF_F(l) ^ p[i];
    l ^= BF_F(r) ^ p[i + 1];
  }
  r ^= p[17];
  left = r;
  right = l;
}

// Runs the same rounds with the subkeys from p[17] down to p[0], which undoes EncipherWords.
void TBlowFish::DecipherWords(std::uint32_t& left, std::uint32_t& right) const {
  const std::uint32_t* p = p_;
  const std::uint32_t (*s)[256] = s_;
  std::uint32_t l = left ^ p[17], r = right;
  for (int i = 16; i >= 2; i -= 2) {
    r ^= BF_F(l) ^ p[i];
    l ^= BF_F(r) ^ p[i - 1];
  }
  r ^= p[0];
  left = r;
  right = l;
}

#undef BF_F

void TBlowFish::EncryptBlock() {
  std::uint8_t* b = BlockRegister();
  std::uint32_t l = LoadBE(b), r = LoadBE(b + 4);
  EncipherWords(l, r);
  StoreBE(b, l);
  StoreBE(b + 4, r);
}

void TBlowFish::DecryptBlock() {
  std::uint8_t* b = BlockRegister();
  std::uint32_t l = LoadBE(b), r = LoadBE(b + 4);
  DecipherWords(l, r);
  StoreBE(b, l);
  StoreBE(b + 4, r);
}

void TBlowFish::PrepareKey() {
  const std::string& key = KeyText();
  // Thrown before the tables are touched, so a rejected key leaves the previous schedule in place.
  if (key.size() < 8 || key.size() > 65) throw ECryptoError("A Blowfish key must hold 8 to 65 characters");
  std::memcpy(p_, backup::detail::BlowfishInitP, sizeof backup::detail::BlowfishInitP);
  std::memcpy(s_, backup::detail::BlowfishInitS, sizeof backup::detail::BlowfishInitS);
  std::uint8_t temp[72];
  std::memcpy(temp, key.data(), key.size());
  std::size_t at = 0;
  for (int i = 0; i < 18; ++i) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      // The key repeats until 72 bytes are used: with 10 characters, the third word takes
      // characters 8, 9, 0 and 1. The unsigned copy keeps characters above 127 from being
      // sign-extended.
      word = (word << 8) | temp[at];
      at = (at + 1) % key.size();
    }
    p_[i] ^= word;
  }
  volatile std::uint8_t* wipe = temp;
  for (std::size_t i = 0; i < sizeof temp; ++i) wipe[i] = 0;
  std::uint32_t l = 0, r = 0;
  // Each result replaces two entries and is the input of the next call, which already uses the
  // replaced entries. The order, subkeys first and then the tables, is therefore part of the
  // cipher.
  for (int i = 0; i < 18; i += 2) {
    EncipherWords(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 256; i += 2) {
      EncipherWords(l, r);
      s_[b][i] = l;
      s_[b][i + 1] = r;
    }
}

void TBlowFish::EncryptByMode() {
  const TCipherMode mode = GetCipherMode();
  std::uint8_t* iv = IVRegister();
  if (mode == CFBMode || (mode == CBCMode && !iv)) {
    TCrypto::EncryptByMode();
    return;
  }
  std::uint8_t* w = WorkBuffer();
  Word n = GetInputLength();
  while (n % 8 != 0) w[n++] = 0;
  // Passes the padded length back, as ProcessFile writes that many bytes: an input of 13 becomes
  // 16.
  SetInputLength(n);
  auto* out = static_cast<std::uint8_t*>(OutputBuffer);
  if (mode == ECBMode) {
    for (unsigned at = 0; at < n; at += 8) {
      std::uint32_t l = LoadBE(w + at), r = LoadBE(w + at + 4);
      EncipherWords(l, r);
      StoreBE(out + at, l);
      StoreBE(out + at + 4, r);
    }
    return;
  }
  std::uint32_t cl = LoadBE(iv), cr = LoadBE(iv + 4);
  for (unsigned at = 0; at < n; at += 8) {
    cl ^= LoadBE(w + at);
    cr ^= LoadBE(w + at + 4);
    EncipherWords(cl, cr);
    StoreBE(out + at, cl);
    StoreBE(out + at + 4, cr);
  }
  // The last cipher block stays in the IV register, so the next call continues the chain.
  StoreBE(iv, cl);
  StoreBE(iv + 4, cr);
}

void TBlowFish::DecryptByMode() {
  const TCipherMode mode = GetCipherMode();
  std::uint8_t* iv = IVRegister();
  if (mode == CFBMode || (mode == CBCMode && !iv)) {
    TCrypto::DecryptByMode();
    return;
  }
  std::uint8_t* w = WorkBuffer();
  Word n = GetInputLength();
  while (n % 8 != 0) w[n++] = 0;
  SetInputLength(n);
  auto* out = static_cast<std::uint8_t*>(OutputBuffer);
  if (mode == ECBMode) {
    for (unsigned at = 0; at < n; at += 8) {
      std::uint32_t l = LoadBE(w + at), r = LoadBE(w + at + 4);
      DecipherWords(l, r);
      StoreBE(out + at, l);
      StoreBE(out + at + 4, r);
    }
    return;
  }
  std::uint32_t pl = LoadBE(iv), pr = LoadBE(iv + 4);
  for (unsigned at = 0; at < n; at += 8) {
    // The cipher block is kept before the output is stored, because OutputBuffer may be the work
    // buffer itself and the next block needs it.
    const std::uint32_t cl = LoadBE(w + at), cr = LoadBE(w + at + 4);
    std::uint32_t l = cl, r = cr;
    DecipherWords(l, r);
    StoreBE(out + at, l ^ pl);
    StoreBE(out + at + 4, r ^ pr);
    pl = cl;
    pr = cr;
  }
  StoreBE(iv, pl);
  StoreBE(iv + 4, pr);
}
