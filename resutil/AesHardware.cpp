// AES through the processor's AES instructions (x86 AES-NI), compiled for those
// instructions function by function so the rest of the program runs anywhere.
#include "resutil/AesInternal.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The hardware path is compiled only on x86 with GCC or Clang, whose target attributes and
// CPU-detection builtins it relies on; elsewhere the fallbacks near the end of the file apply.
#define VISTELLO_HAVE_AESNI 1
#include <immintrin.h>
#endif

namespace vistello::aes_internal {

#if VISTELLO_HAVE_AESNI

// The check runs once, in a function-local static initializer. Both features are required because
// the functions below are compiled for "aes,sse4.1".
bool CpuHasAes() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

namespace {

// Only functions carrying this attribute may use the AES instructions, so none of them may run
// unless CpuHasAes() is true.
#define VISTELLO_AESNI __attribute__((target("aes,sse4.1")))

// Bytes 0-7 are the nonce bytes in order, and bytes 8-15 are the block index stored big-endian:
// for k = 1, byte 15 is 1 and bytes 8-14 are 0.
VISTELLO_AESNI inline __m128i CounterBlock(std::uint64_t nonceLow, std::uint64_t k) {
  return _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(k)), static_cast<long long>(nonceLow));
}

VISTELLO_AESNI inline __m128i EncryptOne(const __m128i* rk, int rounds, __m128i b) {
  b = _mm_xor_si128(b, rk[0]);
  for (int r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, rk[r]);
  return _mm_aesenclast_si128(b, rk[rounds]);
}

template <int kRounds>
VISTELLO_AESNI void XorBlocksRounds(const __m128i* rk, std::uint64_t nonceLow, std::uint64_t k,
                                    std::size_t blocks, const std::uint8_t* in, std::uint8_t* out) {
  // Eight independent counter blocks go through each round key together, so the latencies of the
  // aesenc instructions overlap.
  while (blocks >= 8) {
    __m128i b[8];
    for (int i = 0; i < 8; ++i) b[i] = _mm_xor_si128(CounterBlock(nonceLow, k + i), rk[0]);
    for (int r = 1; r < kRounds; ++r) {
      const __m128i key = rk[r];
      for (int i = 0; i < 8; ++i) b[i] = _mm_aesenc_si128(b[i], key);
    }
    for (int i = 0; i < 8; ++i) {
      b[i] = _mm_aesenclast_si128(b[i], rk[kRounds]);
      const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_xor_si128(data, b[i]));
    }
    k += 8;
    in += 128;
    out += 128;
    blocks -= 8;
  }
  // The last 0 to 7 blocks are done one at a time.
  for (; blocks != 0; --blocks) {
    const __m128i ks = EncryptOne(rk, kRounds, CounterBlock(nonceLow, k));
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(data, ks));
    ++k;
    in += 16;
    out += 16;
  }
}

}  // namespace

VISTELLO_AESNI void XorBlocksHardware(const AesKeyState& key, const std::uint8_t nonce[8],
                                      std::uint64_t first, std::size_t blocks,
                                      const std::uint8_t* in, std::uint8_t* out) {
  // There are 15 slots because AES-256 has 14 rounds plus the initial key.
  __m128i rk[15];
  for (int r = 0; r <= key.rounds; ++r) {
    rk[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key.scheduleBytes.data() + 16 * r));
  }
  std::uint64_t nonceLow;
  std::memcpy(&nonceLow, nonce, 8);  // x86 is little-endian: bytes 0-7 in order
  switch (key.rounds) {
    case 10: XorBlocksRounds<10>(rk, nonceLow, first, blocks, in, out); break;
    case 12: XorBlocksRounds<12>(rk, nonceLow, first, blocks, in, out); break;
    // The default case handles 14 rounds, and also any value other than 10 or 12.
    default: XorBlocksRounds<14>(rk, nonceLow, first, blocks, in, out); break;
  }
}

#else

// Here CpuHasAes() is always false, and XorBlocksHardware forwards to the table implementation.
bool CpuHasAes() { return false; }

void XorBlocksHardware(const AesKeyState& key, const std::uint8_t nonce[8], std::uint64_t first,
                       std::size_t blocks, const std::uint8_t* in, std::uint8_t* out) {
  XorBlocksTable(key, nonce, first, blocks, in, out);
}

#endif

}  // namespace vistello::aes_internal
