#include "skin/JpegStructure.h"

#include <cstddef>

namespace vistello::skin {
namespace {

constexpr std::uint8_t kStart = 0xD8;
constexpr std::uint8_t kEnd = 0xD9;
constexpr std::uint8_t kScan = 0xDA;

bool IsRestart(std::uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

// Start-of-frame markers: C0-CF but for DHT (C4), JPG (C8) and DAC (CC).
bool IsFrame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

bool JpegMarkersWhole(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  if (n < 4 || b[0] != 0xFF || b[1] != kStart) return false;
  std::size_t pos = 2;
  bool frame = false;
  int scans = 0;
  for (;;) {
    if (pos >= n || b[pos] != 0xFF) return false;
    while (pos < n && b[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) return false;
    const std::uint8_t m = b[pos++];
    if (m == kEnd) return frame && scans > 0 && pos == n;
    if (m == 0x00 || m == 0x01 || m == kStart || IsRestart(m)) return false;
    if (n - pos < 2) return false;
    const std::size_t length = (std::size_t{b[pos]} << 8) | b[pos + 1];
    if (length < 2 || length > n - pos) return false;
    pos += length;
    if (IsFrame(m)) frame = true;
    if (m != kScan) continue;
    if (!frame || ++scans > kJpegMaxScans) return false;
    // Coded data runs to the next marker other than a stuffed zero or a restart.
    for (;;) {
      if (n - pos < 2) return false;
      if (b[pos] != 0xFF) {
        ++pos;
        continue;
      }
      const std::uint8_t next = b[pos + 1];
      if (next == 0x00 || IsRestart(next)) {
        pos += 2;
      } else if (next == 0xFF) {
        ++pos;
      } else {
        break;
      }
    }
  }
}

}  // namespace vistello::skin
