/*
 * Walks a RIFF/WAVE image with a cursor whose reads and skips are clamped to the bytes left. After
 * the RIFF and WAVE headers it reads 8-byte chunk headers, taking the format from each "fmt "
 * chunk (a later one overwrites an earlier) and stopping at the first "data" chunk or when fewer
 * than 8 bytes remain.
 */
#include "sound/WaveImage.h"

#include <algorithm>
#include <array>
#include <span>

#include "resutil/Bytes.h"

namespace vistello::sound {
namespace {


// Reads take what is there; at the end the cursor stays at the end.
class Cursor {
 public:
  Cursor(const std::uint8_t* image, std::size_t size) : image_(image), size_(size) {}
  std::size_t Remaining() const { return size_ - pos_; }
  std::size_t Position() const { return pos_; }
  std::span<const std::uint8_t> Read(std::size_t wanted) {
    // At position 40 of a 44-byte image, Read(8) returns 4 bytes and leaves the position at 44.
    const std::size_t n = std::min(wanted, Remaining());
    const std::span<const std::uint8_t> bytes(image_ + pos_, n);
    pos_ += n;
    return bytes;
  }
  // Sizes are 32-bit and may point far beyond the image.
  void Skip(std::uint64_t n) { pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(n, Remaining())); }

 private:
  const std::uint8_t* image_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

WaveFormat FormatFrom(std::span<const std::uint8_t> body) {
  // Bytes the chunk does not hold stay zero.
  std::array<std::uint8_t, 18> raw{};
  // The body holds at most 18 bytes, so it fits; a 16-byte body leaves bytes 16 and 17 zero.
  std::copy(body.begin(), body.end(), raw.begin());
  const std::span<const std::uint8_t> b(raw);
  WaveFormat f;
  f.formatTag = LoadU16(b, 0);
  f.channels = LoadU16(b, 2);
  f.samplesPerSec = LoadU32(b, 4);
  f.avgBytesPerSec = LoadU32(b, 8);
  f.blockAlign = LoadU16(b, 12);
  f.bitsPerSample = LoadU16(b, 14);
  f.extraSize = 0;
  return f;
}

}  // namespace

WaveScan ScanWave(const std::uint8_t* image, std::size_t size) {
  WaveScan scan;
  if (image == nullptr) {
    // A null image with size 0 is read as empty and ends as NotRiff.
    if (size != 0) return scan;  // Failed
    size = 0;
  }
  Cursor cur(image, size);

  const auto riff = cur.Read(8);
  // The comma expression sets the result, then returns the scan.
  if (riff.size() < 8 || LoadU32(riff, 0) != FourCC("RIFF")) return scan.result = WaveParse::NotRiff, scan;
  const auto wave = cur.Read(4);
  if (wave.size() < 4 || LoadU32(wave, 0) != FourCC("WAVE")) return scan.result = WaveParse::NotWave, scan;

  for (;;) {
    const auto header = cur.Read(8);
    // Running out before any "data" chunk still yields Ok, with hasData false.
    if (header.size() < 8) break;
    const std::uint32_t id = LoadU32(header, 0);
    const std::uint32_t chunkSize = LoadU32(header, 4);
    if (id == FourCC("fmt ")) {
      const std::size_t bodyStart = cur.Position();
      scan.format = FormatFrom(cur.Read(std::min<std::uint32_t>(chunkSize, 18)));
      const std::size_t used = cur.Position() - bodyStart;
      // used never exceeds chunkSize: a 40-byte body with 18 read skips 22.
      cur.Skip(chunkSize - used);
    } else if (id == FourCC("data")) {
      scan.hasData = true;
      scan.dataSize = chunkSize;
      scan.dataOffset = cur.Position();
      // Fewer than dataSize when the image ends inside the body.
      scan.dataPresent = cur.Read(chunkSize).size();
      break;
    } else {
      cur.Skip(chunkSize);
    }
  }
  scan.result = WaveParse::Ok;
  return scan;
}

}  // namespace vistello::sound
