// Decodes arbitrary bytes into a small buffer and compares the result with the
// format's ring decoder, written out byte by byte.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resutil/Bytes.h"
#include "resutil/LzssCodec.h"
#include "resutil/ResStreams.h"

using namespace vistello;

namespace {

// This is the reference decoder. It uses a 4096-byte ring whose writes start at 4078. Each flag
// byte is read low bit first: a set bit copies one literal, and a clear bit reads two bytes
// holding a 12-bit ring position and a 4-bit length plus 3, so a copy is 3 to 18 bytes long.
// Decoding stops when the input runs out or the output is full.
std::size_t RingDecode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t capacity) {
  std::array<std::uint8_t, 4096> ring{};
  unsigned w = 4078, flags = 0;
  std::size_t i = 0, o = 0;
  for (;;) {
    flags >>= 1;
    // OR-ing 0xFF00 into the flag byte leaves bit 8 set for eight shifts, so a new flag byte is
    // fetched exactly after eight flags.
    if (!(flags & 0x100)) {
      if (i >= n) break;
      flags = in[i++] | 0xFF00u;
    }
    if (flags & 1) {
      if (i >= n || o == capacity) break;
      out[o++] = ring[w] = in[i++];
      w = (w + 1) & 0xFFF;
    } else {
      // A reference needs two bytes, so a single trailing byte ends decoding.
      if (i + 1 >= n) break;
      const unsigned pos = in[i] | ((in[i + 1] & 0xF0u) << 4), len = (in[i + 1] & 0x0Fu) + 3;
      i += 2;
      for (unsigned k = 0; k < len && o < capacity; ++k) {
        out[o++] = ring[w] = ring[(pos + k) & 0xFFF];
        w = (w + 1) & 0xFFF;
      }
      if (o == capacity) break;
    }
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static LzssCodec codec;
  // The capacity comes from the first two bytes, reduced to the range 0 to 8191.
  const std::size_t capacity = LoadU16(data) % 8192;
  std::vector<std::uint8_t> input(data + 2, data + size);
  // Exactly `capacity` bytes, so ASan sees any write past it.
  std::vector<std::uint8_t> out(capacity), expected(capacity);
  TFixMyMemoryStream stream(input.data(), static_cast<std::int64_t>(input.size()));
  std::uint32_t length = static_cast<std::uint32_t>(input.size());
  codec.Decode(static_cast<std::uint32_t>(capacity), out.data(), length, stream);
  const std::size_t n = RingDecode(input.data(), input.size(), expected.data(), capacity);
  // Decode must leave `length` equal to the number of bytes the reference produced, with the same
  // contents.
  if (length != n || (n != 0 && std::memcmp(out.data(), expected.data(), n) != 0)) __builtin_trap();
  return 0;
}
