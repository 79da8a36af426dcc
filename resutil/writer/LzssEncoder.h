// Encoder for the archive's LZSS format (the inverse of LzssCodec::Decode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vistello {

// Greedy longest-match encoding with hash chains; matches reach back up to 4095
// bytes and may overlap the bytes they produce. Decoding the result with a
// capacity of at least `size` gives the input back.
std::vector<std::uint8_t> LzssEncode(const std::uint8_t* data, std::size_t size);

}  // namespace vistello
