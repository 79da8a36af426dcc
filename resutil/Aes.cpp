/*
 * Implements AES encryption with four 32-bit lookup tables built at compile time, and the
 * archive's counter mode on top of it. SetKey expands a key into round-key words and their byte
 * form, and SetMode stores the mode and a 16-byte base. The Ctr calls check both states through
 * Usable, then Transform splits a byte span into a partial head block, whole blocks and a partial
 * tail. Whole blocks go through a block function chosen once per process: the hardware one, or
 * XorBlocksTable, which reuses the early rounds shared by counters that differ only in their low
 * byte.
 */
#include "resutil/Aes.h"

#include <algorithm>

#include "resutil/AesInternal.h"

namespace vistello {

namespace {

using aes_internal::LoadBe32;
using aes_internal::StoreBe32;

// ---- Tables of the fast reference formulation, computed at compile time ----

constexpr std::uint8_t XTime(std::uint8_t x) {
  // Multiplies by 2 in the AES field: shift left, and reduce when the top bit falls out.
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Inverses in GF(2^8) through powers of the generator 3.
constexpr std::array<std::uint8_t, 256> MakeSbox() {
  std::array<std::uint8_t, 256> power{}, log{};
  std::uint8_t x = 1;
  // Walks the 255 powers of 3, filling power and log as inverse tables of each other. Since 3
  // generates every nonzero element, each nonzero v gets a log.
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = static_cast<std::uint8_t>(i);
    x = static_cast<std::uint8_t>(x ^ XTime(x));  // x * 3
  }
  std::array<std::uint8_t, 256> s{};
  for (int v = 0; v < 256; ++v) {
    // The inverse of v is 3^(255 - log v). Zero has no inverse and maps to 0.
    std::uint8_t b = v == 0 ? 0 : power[(255 - log[v]) % 255];
    std::uint8_t r = 0x63;
    // Affine step: over the constant, r collects b and its rotations by 1 to 4 bits, one per pass.
    for (int i = 0; i < 5; ++i) {
      r ^= b;
      b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
    }
    s[v] = r;
  }
  return s;
}

constexpr auto kSbox = MakeSbox();

constexpr std::uint32_t Ror8(std::uint32_t v) { return (v >> 8) | (v << 24); }

struct TeTables {
  std::array<std::uint32_t, 256> t0, t1, t2, t3;
};

constexpr TeTables MakeTe() {
  TeTables t{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = kSbox[x];
    // This is the MixColumns column of the S-box output, with bytes 2s, s, s, 3s from the top.
    // Each later table holds the same word rotated by one more byte, so a round needs no per-byte
    // rotation.
    const std::uint32_t w = (std::uint32_t{XTime(s)} << 24) | (std::uint32_t{s} << 16) |
                            (std::uint32_t{s} << 8) | std::uint32_t{static_cast<std::uint8_t>(XTime(s) ^ s)};
    t.t0[x] = w;
    t.t1[x] = Ror8(w);
    t.t2[x] = Ror8(Ror8(w));
    t.t3[x] = Ror8(Ror8(Ror8(w)));
  }
  return t;
}

// Aligned so that each group of tables begins at a 64-byte boundary.
alignas(64) constexpr TeTables kTe = MakeTe();
alignas(64) constexpr auto kSboxTable = kSbox;

constexpr const std::uint32_t* Te0 = kTe.t0.data();
constexpr const std::uint32_t* Te1 = kTe.t1.data();
constexpr const std::uint32_t* Te2 = kTe.t2.data();
constexpr const std::uint32_t* Te3 = kTe.t3.data();

inline std::uint32_t SubWord(std::uint32_t w) {
  return (std::uint32_t{kSboxTable[w >> 24]} << 24) | (std::uint32_t{kSboxTable[(w >> 16) & 0xFF]} << 16) |
         (std::uint32_t{kSboxTable[(w >> 8) & 0xFF]} << 8) | std::uint32_t{kSboxTable[w & 0xFF]};
}

// One full round (SubBytes, ShiftRows, MixColumns, AddRoundKey) on four column words. Output
// column i takes byte 0 of column i, byte 1 of i+1, byte 2 of i+2 and byte 3 of i+3, which
// performs the row shift.
#define VISTELLO_AES_ROUND(d0, d1, d2, d3, s0, s1, s2, s3, k)                                          \
  d0 = Te0[(s0) >> 24] ^ Te1[((s1) >> 16) & 0xFF] ^ Te2[((s2) >> 8) & 0xFF] ^ Te3[(s3) & 0xFF] ^ (k)[0]; \
  d1 = Te0[(s1) >> 24] ^ Te1[((s2) >> 16) & 0xFF] ^ Te2[((s3) >> 8) & 0xFF] ^ Te3[(s0) & 0xFF] ^ (k)[1]; \
  d2 = Te0[(s2) >> 24] ^ Te1[((s3) >> 16) & 0xFF] ^ Te2[((s0) >> 8) & 0xFF] ^ Te3[(s1) & 0xFF] ^ (k)[2]; \
  d3 = Te0[(s3) >> 24] ^ Te1[((s0) >> 16) & 0xFF] ^ Te2[((s1) >> 8) & 0xFF] ^ Te3[(s2) & 0xFF] ^ (k)[3]

inline std::uint32_t FinalWord(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                               std::uint32_t k) {
  // Last round: S-box bytes only, with no MixColumns, taken from the same shifted positions, then
  // XORed with the final round key.
  return ((std::uint32_t{kSboxTable[a >> 24]} << 24) | (std::uint32_t{kSboxTable[(b >> 16) & 0xFF]} << 16) |
          (std::uint32_t{kSboxTable[(c >> 8) & 0xFF]} << 8) | std::uint32_t{kSboxTable[d & 0xFF]}) ^
         k;
}

// Rounds from `firstRound` (state already holding the output of round firstRound - 1)
// to the end; writes the keystream XORed into in -> out.
inline void FinishBlock(const std::uint32_t* rk, int rounds, int firstRound, std::uint32_t s0,
                        std::uint32_t s1, std::uint32_t s2, std::uint32_t s3, const std::uint8_t* in,
                        std::uint8_t* out) {
  std::uint32_t t0, t1, t2, t3;
  int r = firstRound;
  // Two rounds per pass alternate between s and t, so no copy is needed, and an odd count leaves
  // one round for the if below. For AES-128 starting at round 3, the passes cover rounds 3 to 8,
  // the if runs round 9, and round 10 is the final one.
  for (; r + 1 < rounds; r += 2) {
    VISTELLO_AES_ROUND(t0, t1, t2, t3, s0, s1, s2, s3, rk + 4 * r);
    VISTELLO_AES_ROUND(s0, s1, s2, s3, t0, t1, t2, t3, rk + 4 * (r + 1));
  }
  if (r < rounds) {
    VISTELLO_AES_ROUND(t0, t1, t2, t3, s0, s1, s2, s3, rk + 4 * r);
    s0 = t0; s1 = t1; s2 = t2; s3 = t3;
  }
  const std::uint32_t* k = rk + 4 * rounds;
  const std::uint32_t o0 = FinalWord(s0, s1, s2, s3, k[0]);
  const std::uint32_t o1 = FinalWord(s1, s2, s3, s0, k[1]);
  const std::uint32_t o2 = FinalWord(s2, s3, s0, s1, k[2]);
  const std::uint32_t o3 = FinalWord(s3, s0, s1, s2, k[3]);
  // Each input word is read before its output word is written, so in and out may be the same
  // buffer.
  StoreBe32(out, LoadBe32(in) ^ o0);
  StoreBe32(out + 4, LoadBe32(in + 4) ^ o1);
  StoreBe32(out + 8, LoadBe32(in + 8) ^ o2);
  StoreBe32(out + 12, LoadBe32(in + 12) ^ o3);
}

// Two independent blocks side by side: the rounds of one fill the load latency
// of the other.
inline void FinishTwoBlocks(const std::uint32_t* rk, int rounds, int firstRound, std::uint32_t a0,
                            std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t b0,
                            std::uint32_t b1, std::uint32_t b2, std::uint32_t b3, const std::uint8_t* in,
                            std::uint8_t* out) {
  std::uint32_t x0, x1, x2, x3, y0, y1, y2, y3;
  int r = firstRound;
  // Follows the same round schedule as FinishBlock, with the two blocks' rounds interleaved under
  // identical round keys.
  for (; r + 1 < rounds; r += 2) {
    VISTELLO_AES_ROUND(x0, x1, x2, x3, a0, a1, a2, a3, rk + 4 * r);
    VISTELLO_AES_ROUND(y0, y1, y2, y3, b0, b1, b2, b3, rk + 4 * r);
    VISTELLO_AES_ROUND(a0, a1, a2, a3, x0, x1, x2, x3, rk + 4 * (r + 1));
    VISTELLO_AES_ROUND(b0, b1, b2, b3, y0, y1, y2, y3, rk + 4 * (r + 1));
  }
  if (r < rounds) {
    VISTELLO_AES_ROUND(x0, x1, x2, x3, a0, a1, a2, a3, rk + 4 * r);
    VISTELLO_AES_ROUND(y0, y1, y2, y3, b0, b1, b2, b3, rk + 4 * r);
    a0 = x0; a1 = x1; a2 = x2; a3 = x3;
    b0 = y0; b1 = y1; b2 = y2; b3 = y3;
  }
  const std::uint32_t* k = rk + 4 * rounds;
  StoreBe32(out, LoadBe32(in) ^ FinalWord(a0, a1, a2, a3, k[0]));
  StoreBe32(out + 4, LoadBe32(in + 4) ^ FinalWord(a1, a2, a3, a0, k[1]));
  StoreBe32(out + 8, LoadBe32(in + 8) ^ FinalWord(a2, a3, a0, a1, k[2]));
  StoreBe32(out + 12, LoadBe32(in + 12) ^ FinalWord(a3, a0, a1, a2, k[3]));
  // The second block's 16 bytes follow the first block's in both in and out.
  StoreBe32(out + 16, LoadBe32(in + 16) ^ FinalWord(b0, b1, b2, b3, k[0]));
  StoreBe32(out + 20, LoadBe32(in + 20) ^ FinalWord(b1, b2, b3, b0, k[1]));
  StoreBe32(out + 24, LoadBe32(in + 24) ^ FinalWord(b2, b3, b0, b1, k[2]));
  StoreBe32(out + 28, LoadBe32(in + 28) ^ FinalWord(b3, b0, b1, b2, k[3]));
}

aes_internal::XorBlocksFn BestXorBlocks() {
  // As a function-local static, this is initialised once on first call, thread-safely, and every
  // later call reuses that choice.
  static const aes_internal::XorBlocksFn fn =
      aes_internal::CpuHasAes() ? aes_internal::XorBlocksHardware : aes_internal::XorBlocksTable;
  return fn;
}

aes_internal::XorBlocksFn XorBlocksFor(AesPath path) {
  // Only kTable forces the tables. kHardware and kBest both take the best available function,
  // which is how kHardware falls back.
  if (path == AesPath::kTable) return aes_internal::XorBlocksTable;
  return BestXorBlocks();
}

void CounterNonce(const AesCipherState& cipher, std::uint8_t nonce[8]) {
  // The counter block's first 8 bytes fold the two halves of the base together. The last 8 bytes
  // are the block index, supplied for each block.
  for (int i = 0; i < 8; ++i) nonce[i] = cipher.base[i] ^ cipher.base[i + 8];
}

// XORs `count` keystream bytes starting at keystream offset `offset`.
void Transform(aes_internal::XorBlocksFn xorBlocks, const AesCipherState& cipher,
               const AesKeyState& key, const std::uint8_t* in, std::uint64_t offset,
               std::uint64_t count, std::uint8_t* out) {
  std::uint8_t nonce[8];
  CounterNonce(cipher, nonce);
  std::uint64_t block = offset >> 4;
  // Example with offset 20 and count 30: block 1 has head 4, so 12 bytes use keystream bytes 4 to
  // 15. That leaves 18 bytes at block 2, which gives one whole block and a 2-byte tail taken from
  // block 3.
  const unsigned head = static_cast<unsigned>(offset & 15);
  if (head != 0) {
    std::uint8_t ks[16] = {};
    // XORing into a zeroed buffer yields the bare keystream block, and only the bytes needed are
    // taken from it.
    xorBlocks(key, nonce, block, 1, ks, ks);
    const std::uint64_t span = std::min<std::uint64_t>(16 - head, count);
    for (std::uint64_t i = 0; i < span; ++i) out[i] = in[i] ^ ks[head + i];
    in += span;
    out += span;
    count -= span;
    ++block;
  }
  const std::uint64_t whole = count >> 4;
  if (whole != 0) {
    xorBlocks(key, nonce, block, static_cast<std::size_t>(whole), in, out);
    in += whole * 16;
    out += whole * 16;
    block += whole;
  }
  const unsigned tail = static_cast<unsigned>(count & 15);
  if (tail != 0) {
    std::uint8_t ks[16] = {};
    xorBlocks(key, nonce, block, 1, ks, ks);
    for (unsigned i = 0; i < tail; ++i) out[i] = in[i] ^ ks[i];
  }
}

bool Usable(const AesCipherState* cipher, const AesKeyState* key) {
  // The rounds check keeps schedule reads within its 60 words, since 4 x (rounds + 1) is at most
  // 60 at 14 rounds.
  return cipher != nullptr && key != nullptr && cipher->mode == kAesModeCounter &&
         (key->rounds == 10 || key->rounds == 12 || key->rounds == 14);
}

}  // namespace

namespace aes_internal {

// Counter-mode caching: counter blocks that differ only in their last byte share
// all of round 1 but one column and most of round 2, so runs of up to 256 blocks
// compute those once.
void XorBlocksTable(const AesKeyState& key, const std::uint8_t nonce[8], std::uint64_t first,
                    std::size_t blocks, const std::uint8_t* in, std::uint8_t* out) {
  const std::uint32_t* rk = key.schedule.data();
  const int rounds = key.rounds;
  // The first two counter words come from the nonce alone, so they stay fixed for the whole call.
  const std::uint32_t s0 = LoadBe32(nonce) ^ rk[0];
  const std::uint32_t s1 = LoadBe32(nonce + 4) ^ rk[1];
  std::uint64_t k = first;
  while (blocks != 0) {
    const auto lowByte = static_cast<std::uint32_t>(k & 0xFF);
    // Within a run only the index's low byte changes, and the run stops where that byte would
    // wrap. For example, first = 0x1FE with blocks = 5 gives a run of 2 (0x1FE, 0x1FF), then a run
    // of 3 starting at 0x200.
    const std::size_t run = std::min<std::size_t>(blocks, 256 - lowByte);
    const std::uint32_t s2 = static_cast<std::uint32_t>(k >> 32) ^ rk[2];
    // The low byte is cleared here and supplied per block as (lowByte + j) XOR the round key's low
    // byte. The run length keeps lowByte + j at most 255.
    const std::uint32_t s3 = (static_cast<std::uint32_t>(k) ^ rk[3]) & 0xFFFFFF00u;
    const std::uint32_t s3KeyByte = rk[3] & 0xFF;
    // Round 1 without the varying byte's term (which only column 0 takes).
    const std::uint32_t t0p = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xFF] ^ Te2[(s2 >> 8) & 0xFF] ^ rk[4];
    // Columns 1 to 3 of round 1 never read s3's low byte, so they stay fixed for the whole run.
    const std::uint32_t t1 =
        Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xFF] ^ Te2[(s3 >> 8) & 0xFF] ^ Te3[s0 & 0xFF] ^ rk[5];
    const std::uint32_t t2 =
        Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xFF] ^ Te2[(s0 >> 8) & 0xFF] ^ Te3[s1 & 0xFF] ^ rk[6];
    const std::uint32_t t3 =
        Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xFF] ^ Te2[(s1 >> 8) & 0xFF] ^ Te3[s2 & 0xFF] ^ rk[7];
    // Round 2 without the terms of column 0.
    const std::uint32_t u0p = Te1[(t1 >> 16) & 0xFF] ^ Te2[(t2 >> 8) & 0xFF] ^ Te3[t3 & 0xFF] ^ rk[8];
    const std::uint32_t u1p = Te0[t1 >> 24] ^ Te1[(t2 >> 16) & 0xFF] ^ Te2[(t3 >> 8) & 0xFF] ^ rk[9];
    const std::uint32_t u2p = Te0[t2 >> 24] ^ Te1[(t3 >> 16) & 0xFF] ^ Te3[t1 & 0xFF] ^ rk[10];
    const std::uint32_t u3p = Te0[t3 >> 24] ^ Te2[(t1 >> 8) & 0xFF] ^ Te3[t2 & 0xFF] ^ rk[11];
    std::size_t j = 0;
    for (; j + 2 <= run; j += 2) {
      const std::uint32_t ta = t0p ^ Te3[(lowByte + static_cast<std::uint32_t>(j)) ^ s3KeyByte];
      const std::uint32_t tb = t0p ^ Te3[(lowByte + static_cast<std::uint32_t>(j) + 1) ^ s3KeyByte];
      // Rounds 1 and 2 are already folded in, so the remaining rounds start at 3.
      FinishTwoBlocks(rk, rounds, 3, u0p ^ Te0[ta >> 24], u1p ^ Te3[ta & 0xFF], u2p ^ Te2[(ta >> 8) & 0xFF],
                      u3p ^ Te1[(ta >> 16) & 0xFF], u0p ^ Te0[tb >> 24], u1p ^ Te3[tb & 0xFF],
                      u2p ^ Te2[(tb >> 8) & 0xFF], u3p ^ Te1[(tb >> 16) & 0xFF], in, out);
      in += 32;
      out += 32;
    }
    if (j < run) {
      const std::uint32_t t0 = t0p ^ Te3[(lowByte + static_cast<std::uint32_t>(j)) ^ s3KeyByte];
      FinishBlock(rk, rounds, 3, u0p ^ Te0[t0 >> 24], u1p ^ Te3[t0 & 0xFF], u2p ^ Te2[(t0 >> 8) & 0xFF],
                  u3p ^ Te1[(t0 >> 16) & 0xFF], in, out);
      in += 16;
      out += 16;
    }
    // A run ends either at the last block or at a wrap, so any following run starts with low byte
    // 0.
    blocks -= run;
    k += run;
  }
}

}  // namespace aes_internal

int SetKey(AesKeyState* keyState, int direction, int bits, const std::uint8_t* keyBytes) {
  if (keyState == nullptr) return -3;
  if (direction != 0 && direction != 1) return -1;
  if (bits != 128 && bits != 192 && bits != 256) return -2;
  // The key goes into a zeroed 32-byte buffer, and only bits / 8 bytes are read from keyBytes.
  std::uint8_t key[32] = {};
  const int nk = bits / 32;
  if (keyBytes != nullptr) std::memcpy(key, keyBytes, static_cast<std::size_t>(bits / 8));
  keyState->direction = static_cast<std::uint8_t>(direction);
  keyState->bits = bits;
  // 10, 12 or 14 rounds need 44, 52 or 60 schedule words respectively.
  keyState->rounds = nk + 6;
  // Both arrays are cleared first, so the words past a shorter key's schedule hold zero.
  keyState->schedule.fill(0);
  keyState->scheduleBytes.fill(0);
  std::uint32_t* w = keyState->schedule.data();
  for (int i = 0; i < nk; ++i) w[i] = LoadBe32(key + 4 * i);
  const int total = 4 * (keyState->rounds + 1);
  std::uint32_t rcon = 0x01;
  for (int i = nk; i < total; ++i) {
    std::uint32_t temp = w[i - 1];
    // For every nk-th word: rotate by one byte, substitute, and add the round constant, which
    // doubles in the field each time.
    if (i % nk == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
      rcon = XTime(static_cast<std::uint8_t>(rcon));
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Each word is stored most significant byte first.
  for (int i = 0; i < total; ++i) StoreBe32(keyState->scheduleBytes.data() + 4 * i, w[i]);
  return 1;
}

int SetMode(AesCipherState* cipherState, int mode, const std::uint8_t* base) {
  if (cipherState == nullptr) return -4;
  if (mode < 1 || mode > 4) return -4;
  cipherState->mode = static_cast<std::uint8_t>(mode);
  if (base != nullptr) {
    std::memcpy(cipherState->base.data(), base, 16);
  } else {
    cipherState->base.fill(0);
  }
  return 1;
}

std::int64_t CtrStream(const AesCipherState* cipherState, const AesKeyState* keyState,
                       const std::uint8_t* in, std::int64_t count, std::uint8_t* out) {
  if (!Usable(cipherState, keyState)) return -5;
  if (in == nullptr || out == nullptr || count <= 0) return 0;
  // The whole stream starts at keystream offset 0 and uses the best available block function.
  Transform(BestXorBlocks(), *cipherState, *keyState, in, 0, static_cast<std::uint64_t>(count), out);
  return count;
}

std::int64_t CtrAtUsing(AesPath path, const AesCipherState* cipherState, const AesKeyState* keyState,
                        const std::uint8_t* in, std::uint32_t offset, std::uint32_t count,
                        std::uint8_t* out) {
  if (!Usable(cipherState, keyState)) return -5;
  if (in == nullptr || out == nullptr || count == 0) return 0;
  Transform(XorBlocksFor(path), *cipherState, *keyState, in, offset, count, out);
  return count;
}

std::int64_t CtrAt(const AesCipherState* cipherState, const AesKeyState* keyState,
                   const std::uint8_t* in, std::uint32_t offset, std::uint32_t count,
                   std::uint8_t* out) {
  return CtrAtUsing(AesPath::kBest, cipherState, keyState, in, offset, count, out);
}

bool HardwareAesAvailable() { return aes_internal::CpuHasAes(); }

void AesEncryptBlock(const AesKeyState& keyState, const std::uint8_t in[16], std::uint8_t out[16]) {
  const std::uint32_t* rk = keyState.schedule.data();
  const std::uint8_t zero[16] = {};
  // Passing a zero input makes FinishBlock's output XOR write the ciphertext itself. The initial
  // round-key addition is done here, so FinishBlock starts at round 1.
  FinishBlock(rk, keyState.rounds, 1, LoadBe32(in) ^ rk[0], LoadBe32(in + 4) ^ rk[1],
              LoadBe32(in + 8) ^ rk[2], LoadBe32(in + 12) ^ rk[3], zero, out);
}

}  // namespace vistello
