// A JPEG file's markers, walked without decoding: for decoders that show a
// damaged file half grey instead of refusing it; and the limit on its scans.
#pragma once

#include <cstdint>
#include <span>

namespace vistello::skin {

// Each scan is a pass over every block of the picture, however few bytes it
// takes: a small file with hundreds of scans would decode for seconds.
// Encoders write a dozen at most.
inline constexpr int kJpegMaxScans = 32;

// True when `bytes` hold one JPEG file whose markers are whole: the start
// marker, segments inside the bytes, a frame before the first scan, scans whose
// coded data holds no marker but restarts, and the end marker as the last two
// bytes, and at most kJpegMaxScans scans. A scan cut short by a marker, a
// missing end and bytes after the end are refused.
bool JpegMarkersWhole(std::span<const std::uint8_t> bytes);

}  // namespace vistello::skin
