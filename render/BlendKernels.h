// Row kernels of BlendRect. Every kernel gives exactly the result of the weight formula:
//   k = weight of the source alpha (W or 256 - W), scaled as (k * opacityWeight) >> 8,
//   k == 0 leaves the pixel alone, else colour = (d * (256 - k) + s * k) >> 8, alpha = 255.
#pragma once

#include <cstdint>
#include <span>

namespace vistello::blend {

// `count` 32-bit source pixels over 32-bit destination pixels. opacityWeight is W(opacity):
// 256 for full opacity (no scaling), at most 255 otherwise.
using Row32Fn = void (*)(uint8_t* dst, const uint8_t* src, int count, unsigned opacityWeight,
                         bool invert);

void Row32Scalar(uint8_t* dst, const uint8_t* src, int count, unsigned opacityWeight, bool invert);
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define VISTELLO_BLEND_X86 1
void Row32Sse2(uint8_t* dst, const uint8_t* src, int count, unsigned opacityWeight, bool invert);
// Only where the processor has AVX2 (see Row32Kernels).
void Row32Avx2(uint8_t* dst, const uint8_t* src, int count, unsigned opacityWeight, bool invert);
#endif

struct Row32Kernel {
  const char* name;
  Row32Fn fn;
};
// The kernels this processor can run, slowest first; the last one is what BlendRect uses.
std::span<const Row32Kernel> Row32Kernels();
Row32Fn BestRow32();

// `count` 32-bit source pixels over 24-bit destination pixels (per-pixel weight only).
void Row24(uint8_t* dst, const uint8_t* src, int count, bool invert);

}  // namespace vistello::blend
