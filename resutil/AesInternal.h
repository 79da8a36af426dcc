// Shared between the table and the hardware AES implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resutil/Aes.h"

namespace vistello::aes_internal {

// XORs `blocks` whole keystream blocks, for block indices first, first + 1, ...,
// into in -> out (in may equal out). `nonce` is counter bytes 0-7.
using XorBlocksFn = void (*)(const AesKeyState& key, const std::uint8_t nonce[8],
                             std::uint64_t first, std::size_t blocks,
                             const std::uint8_t* in, std::uint8_t* out);

void XorBlocksTable(const AesKeyState& key, const std::uint8_t nonce[8], std::uint64_t first,
                    std::size_t blocks, const std::uint8_t* in, std::uint8_t* out);

// Defined only where the compiler can target AES instructions; call only when
// CpuHasAes() is true.
bool CpuHasAes();
void XorBlocksHardware(const AesKeyState& key, const std::uint8_t nonce[8], std::uint64_t first,
                       std::size_t blocks, const std::uint8_t* in, std::uint8_t* out);

inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

inline void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace vistello::aes_internal
