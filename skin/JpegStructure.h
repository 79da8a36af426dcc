// A JPEG file's markers, walked without decoding: for decoders that show a
// damaged file half grey instead of refusing it.
#pragma once

#include <cstdint>
#include <span>

namespace vistello::skin {

// True when `bytes` hold one JPEG file whose markers are whole: the start
// marker, segments inside the bytes, a frame before the first scan, scans whose
// coded data holds no marker but restarts, and the end marker as the last two
// bytes. A scan cut short by a marker, a missing end and bytes after the end
// are refused.
bool JpegMarkersWhole(std::span<const std::uint8_t> bytes);

}  // namespace vistello::skin
