// AES (FIPS-197, encryption direction only) and the archive's counter mode.
//
// Counter block for block index k: bytes 0-7 are base[i] XOR base[i + 8], bytes
// 8-15 are k as a 64-bit big-endian number. Keystream byte o is byte (o AND 15)
// of the block for k = o >> 4. Counter mode is its own inverse, so the same
// calls encrypt and decrypt.
//
// Two implementations give identical bytes: the portable one with the four
// 256-entry lookup tables, and one using the processor's AES instructions,
// chosen at run time when the processor has them.
#pragma once

#include <array>
#include <cstdint>

namespace vistello {

struct AesKeyState {
  std::uint8_t direction = 0;  // 0 encrypt, 1 decrypt; the archive reader sets 1
  std::int32_t bits = 0;       // 128, 192 or 256
  std::int32_t rounds = 0;     // 10, 12 or 14
  std::array<std::uint32_t, 60> schedule{};  // encryption key schedule, 4 x (rounds + 1) words
  // The same schedule as the round-key bytes, in the order the processor's AES
  // instructions load them.
  std::array<std::uint8_t, 240> scheduleBytes{};
};

struct AesCipherState {
  std::uint8_t mode = 0;  // 4: counter mode, the only one the transforms accept
  std::array<std::uint8_t, 16> base{};
};

constexpr std::uint8_t kAesModeCounter = 4;

// 1 on success; -3 no key state; -1 direction not 0 or 1; -2 bits not 128, 192
// or 256. `keyBytes` holds bits / 8 bytes; null means an all-zero key.
int SetKey(AesKeyState* keyState, int direction, int bits, const std::uint8_t* keyBytes);

// 1 on success; -4 for a mode outside 1..4. Copies 16 bytes of `base` (null: zeros).
// Only mode 4 is usable: the transforms refuse the others.
int SetMode(AesCipherState* cipherState, int mode, const std::uint8_t* base);

// Transforms `count` bytes starting at keystream offset 0. Returns count; 0 for
// no input or count <= 0; -5 for a missing state or a mode other than 4 (data
// untouched). `in` and `out` may be the same buffer.
std::int64_t CtrStream(const AesCipherState* cipherState, const AesKeyState* keyState,
                       const std::uint8_t* in, std::int64_t count, std::uint8_t* out);

// Transforms `count` bytes whose first byte lies at keystream offset `offset`.
// Same results and aliasing rules as CtrStream. Generates one keystream block
// per 16-byte block the span touches.
std::int64_t CtrAt(const AesCipherState* cipherState, const AesKeyState* keyState,
                   const std::uint8_t* in, std::uint32_t offset, std::uint32_t count,
                   std::uint8_t* out);

// Which implementation a call uses. kBest is the hardware one when present.
enum class AesPath { kBest, kTable, kHardware };

// True when this processor has AES instructions that kHardware can use.
bool HardwareAesAvailable();

// CtrAt through a chosen implementation; kHardware falls back to the tables
// when the processor lacks the instructions. For tests and benchmarks.
std::int64_t CtrAtUsing(AesPath path, const AesCipherState* cipherState,
                        const AesKeyState* keyState, const std::uint8_t* in,
                        std::uint32_t offset, std::uint32_t count, std::uint8_t* out);

// One block encryption (FIPS-197), through the table implementation.
void AesEncryptBlock(const AesKeyState& keyState, const std::uint8_t in[16], std::uint8_t out[16]);

}  // namespace vistello
