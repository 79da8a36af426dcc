/*
 * Blends rows of 32-bit source pixels, with alpha in byte 3, onto 32- or 24-bit destinations. Each
 * 32-bit kernel is a template on Invert and Scale, so the weight choice and opacity scaling are
 * fixed at compile time, and the dispatch macro picks one of four variants per call. The wide
 * kernels handle whole blocks and pass the rest down, from AVX2 to SSE2 to the scalar loop.
 * Row32Kernels lists what the processor can run, and BestRow32 keeps the last of them.
 */
#include "render/BlendKernels.h"

#include <array>

#include "render/Weights.h"

#ifdef VISTELLO_BLEND_X86
#include <immintrin.h>
#endif

namespace vistello::blend {
namespace {

// Example: a source weight of 256 at ow 128 scales to 128, an even mix of both pixels. A weight of
// 0 skips the pixel, alpha included; every other pixel leaves with alpha 255.
template <bool Invert, bool Scale>
inline void ScalarSpan(uint8_t* d, const uint8_t* s, int n, unsigned ow) {
  const auto& table = Invert ? kWeights.inverse : kWeights.weight;
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    unsigned k = table[s[3]];
    if constexpr (Scale) k = (k * ow) >> 8;
    if (k == 0) continue;
    if (k == 256) {  // d * 0 + s * 256 >> 8 is s itself
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    } else {
      const unsigned ik = 256 - k;
      d[0] = static_cast<uint8_t>((d[0] * ik + s[0] * k) >> 8);
      d[1] = static_cast<uint8_t>((d[1] * ik + s[1] * k) >> 8);
      d[2] = static_cast<uint8_t>((d[2] * ik + s[2] * k) >> 8);
    }
    d[3] = 255;
  }
}

#ifdef VISTELLO_BLEND_X86
// Four pixels at a time. Channels are widened to 16 bits; d * 256 + (s - d) * k equals
// d * (256 - k) + s * k, lies in 0..65280, and so comes out exact from 16-bit wrapping
// arithmetic with a single multiply.
template <bool Invert, bool Scale>
inline int Sse2Span(uint8_t* d, const uint8_t* s, int n, unsigned ow) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i c256 = _mm_set1_epi32(256);
  const __m128i owv = _mm_set1_epi32(static_cast<int>(ow));
  const __m128i ones = _mm_set1_epi32(-1);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    __m128i* dp = reinterpret_cast<__m128i*>(d + 4 * i);
    // Blocks of alpha 0 and 255 (weight 0 and 256) straight from the alpha bytes.
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(sv, zero)) & 0x8888;
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(sv, ones)) & 0x8888;
    // All four weights are 0 (alpha 0, or alpha 255 when inverted), so the block is left as it is.
    if ((Invert ? full : none) == 0x8888) continue;
    // All weights are 256 only without scaling, since scaling turns 256 into ow, which is below
    // 256. The source then replaces the destination with alpha forced to 255.
    if constexpr (!Scale) {
      if ((Invert ? none : full) == 0x8888) {
        _mm_storeu_si128(dp, _mm_or_si128(sv, alphaMask));
        continue;
      }
    }
    const __m128i a = _mm_srli_epi32(sv, 24);
    // a + (a >> 7) maps alpha 0..255 onto 0..256: 127 stays 127, 128 gives 129 and 255 gives 256.
    __m128i k = _mm_add_epi32(a, _mm_srli_epi32(a, 7));
    if constexpr (Invert) k = _mm_sub_epi32(c256, k);
    // k <= 256 and ow <= 255: the product fits the low 16 bits of each lane.
    if constexpr (Scale) k = _mm_srli_epi32(_mm_mullo_epi16(k, owv), 8);
    const __m128i isZero = _mm_cmpeq_epi32(k, zero);
    const __m128i dv = _mm_loadu_si128(dp);
    // Puts each pixel's weight in both 16-bit halves. The 32-bit unpacks then give four copies per
    // pixel, lined up with that pixel's four channels after the byte unpacks.
    const __m128i kk = _mm_or_si128(k, _mm_slli_epi32(k, 16));
    const __m128i klo = _mm_unpacklo_epi32(kk, kk);
    const __m128i khi = _mm_unpackhi_epi32(kk, kk);
    const __m128i dlo = _mm_unpacklo_epi8(dv, zero);
    const __m128i dhi = _mm_unpackhi_epi8(dv, zero);
    const __m128i slo = _mm_unpacklo_epi8(sv, zero);
    const __m128i shi = _mm_unpackhi_epi8(sv, zero);
    // Example: d 100, s 200, k 128 gives 25600 + 12800 = 38400, shifted to 150, the same as (100 *
    // 128 + 200 * 128) >> 8. A negative s - d wraps, and the sum still lands exact.
    const __m128i rlo = _mm_srli_epi16(
        _mm_add_epi16(_mm_slli_epi16(dlo, 8), _mm_mullo_epi16(_mm_sub_epi16(slo, dlo), klo)), 8);
    const __m128i rhi = _mm_srli_epi16(
        _mm_add_epi16(_mm_slli_epi16(dhi, 8), _mm_mullo_epi16(_mm_sub_epi16(shi, dhi), khi)), 8);
    const __m128i r = _mm_or_si128(_mm_packus_epi16(rlo, rhi), alphaMask);
    // Weight 0 keeps the whole pixel, alpha included.
    _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(isZero, dv), _mm_andnot_si128(isZero, r)));
  }
  // The count done, a multiple of 4; Sse2Row passes the remainder to ScalarSpan.
  return i;
}

template <bool Invert, bool Scale>
void Sse2Row(uint8_t* d, const uint8_t* s, int n, unsigned ow) {
  const int done = Sse2Span<Invert, Scale>(d, s, n, ow);
  ScalarSpan<Invert, Scale>(d + 4 * done, s + 4 * done, n - done, ow);
}

// The target attribute compiles this function alone for AVX2, and Row32Kernels only lists it when
// the processor reports AVX2. kAlphaBits picks every fourth of 32 bytes, the alpha bytes of eight
// pixels.
template <bool Invert, bool Scale>
__attribute__((target("avx2"))) void Avx2Row(uint8_t* d, const uint8_t* s, int n, unsigned ow) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i c256 = _mm256_set1_epi32(256);
  const __m256i owv = _mm256_set1_epi32(static_cast<int>(ow));
  const __m256i ones = _mm256_set1_epi32(-1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
    __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * i);
    constexpr unsigned kAlphaBits = 0x88888888u;
    const unsigned none =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sv, zero))) & kAlphaBits;
    const unsigned full =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sv, ones))) & kAlphaBits;
    if ((Invert ? full : none) == kAlphaBits) continue;
    if constexpr (!Scale) {
      if ((Invert ? none : full) == kAlphaBits) {
        _mm256_storeu_si256(dp, _mm256_or_si256(sv, alphaMask));
        continue;
      }
    }
    const __m256i a = _mm256_srli_epi32(sv, 24);
    __m256i k = _mm256_add_epi32(a, _mm256_srli_epi32(a, 7));
    if constexpr (Invert) k = _mm256_sub_epi32(c256, k);
    if constexpr (Scale) k = _mm256_srli_epi32(_mm256_mullo_epi16(k, owv), 8);
    const __m256i isZero = _mm256_cmpeq_epi32(k, zero);
    const __m256i dv = _mm256_loadu_si256(dp);
    const __m256i kk = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
    // In-lane unpacks: the weights line up with the pixels unpacked from the same lane.
    const __m256i klo = _mm256_unpacklo_epi32(kk, kk);
    const __m256i khi = _mm256_unpackhi_epi32(kk, kk);
    const __m256i dlo = _mm256_unpacklo_epi8(dv, zero);
    const __m256i dhi = _mm256_unpackhi_epi8(dv, zero);
    const __m256i slo = _mm256_unpacklo_epi8(sv, zero);
    const __m256i shi = _mm256_unpackhi_epi8(sv, zero);
    const __m256i rlo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(dlo, 8),
                         _mm256_mullo_epi16(_mm256_sub_epi16(slo, dlo), klo)),
        8);
    const __m256i rhi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(dhi, 8),
                         _mm256_mullo_epi16(_mm256_sub_epi16(shi, dhi), khi)),
        8);
    const __m256i r = _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), alphaMask);
    _mm256_storeu_si256(dp,
                        _mm256_or_si256(_mm256_and_si256(isZero, dv), _mm256_andnot_si256(isZero, r)));
  }
  // Leftovers go down: with n = 15, AVX2 does 8, SSE2 does 4 and the scalar loop does the last 3.
  const int done = i + Sse2Span<Invert, Scale>(d + 4 * i, s + 4 * i, n - i, ow);
  ScalarSpan<Invert, Scale>(d + 4 * done, s + 4 * done, n - done, ow);
}
#endif

// Destination pixels are 3 bytes and source pixels 4; there is no opacity scaling and no alpha to
// write. Weight 256 needs no shortcut, as the formula then gives s itself.
template <bool Invert>
void Row24Span(uint8_t* d, const uint8_t* s, int n) {
  const auto& table = Invert ? kWeights.inverse : kWeights.weight;
  for (int i = 0; i < n; ++i, d += 3, s += 4) {
    const unsigned k = table[s[3]];
    if (k == 0) continue;
    const unsigned ik = 256 - k;
    d[0] = static_cast<uint8_t>((d[0] * ik + s[0] * k) >> 8);
    d[1] = static_cast<uint8_t>((d[1] * ik + s[1] * k) >> 8);
    d[2] = static_cast<uint8_t>((d[2] * ik + s[2] * k) >> 8);
  }
}

// An opacity weight of 256 or more picks the variants without scaling and passes exactly 256;
// anything less scales.
#define VISTELLO_DISPATCH(Fn)                         \
  if (invert) {                                       \
    if (ow >= 256) Fn<true, false>(d, s, n, 256);     \
    else Fn<true, true>(d, s, n, ow);                 \
  } else {                                            \
    if (ow >= 256) Fn<false, false>(d, s, n, 256);    \
    else Fn<false, true>(d, s, n, ow);                \
  }

}  // namespace

void Row32Scalar(uint8_t* d, const uint8_t* s, int n, unsigned ow, bool invert) {
  VISTELLO_DISPATCH(ScalarSpan)
}

#ifdef VISTELLO_BLEND_X86
void Row32Sse2(uint8_t* d, const uint8_t* s, int n, unsigned ow, bool invert) {
  VISTELLO_DISPATCH(Sse2Row)
}

void Row32Avx2(uint8_t* d, const uint8_t* s, int n, unsigned ow, bool invert) {
  VISTELLO_DISPATCH(Avx2Row)
}
#endif

#undef VISTELLO_DISPATCH

// Built once, on the first call. Entries go slowest first, so back() is the fastest, and the array
// holds at most three. __builtin_cpu_init must run before __builtin_cpu_supports.
std::span<const Row32Kernel> Row32Kernels() {
  static const auto kernels = [] {
    struct List {
      std::array<Row32Kernel, 3> items{};
      size_t count = 0;
    } list;
    list.items[list.count++] = {"scalar", &Row32Scalar};
#ifdef VISTELLO_BLEND_X86
    list.items[list.count++] = {"sse2", &Row32Sse2};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) list.items[list.count++] = {"avx2", &Row32Avx2};
#endif
    return list;
  }();
  return {kernels.items.data(), kernels.count};
}

// Fixed on the first call; the scalar kernel is always listed, so there is always a last entry.
Row32Fn BestRow32() {
  static const Row32Fn best = Row32Kernels().back().fn;
  return best;
}

void Row24(uint8_t* d, const uint8_t* s, int n, bool invert) {
  if (invert) Row24Span<true>(d, s, n);
  else Row24Span<false>(d, s, n);
}

}  // namespace vistello::blend
