/*
 * Implements two TStream kinds. TResReadStream forwards reads to ReadCursor and seeks to
 * SeekCursor on the caller's cursor. It converts stream positions, which count from origin_, into
 * content offsets and back. contentStart_ turns SeekCursor's absolute file position back into a
 * content offset. TFixMyMemoryStream copies bytes into and out of a caller's block, clamping every
 * count and seek into 0..size_.
 */
#include "resutil/ResStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vistello {

namespace {

// a + b, or false when that leaves the 64-bit range.
bool Add(std::int64_t a, std::int64_t b, std::int64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }

}  // namespace

// contentStart_ is the file position of content offset 0: for example, dataStart 100, entry offset
// 40 and prefixSize 8 give 148.
TResReadStream::TResReadStream(ResArchive& archive, bool fromCurrent, EntryCursor& cursor)
    : archive_(archive),
      cursor_(cursor),
      origin_(fromCurrent ? cursor.position : 0),
      // Wrapping sum: a cursor is the caller's copy and may hold any offset.
      contentStart_(static_cast<std::int64_t>(static_cast<std::uint64_t>(archive.dataStart) +
                                              static_cast<std::uint64_t>(cursor.entry.offset) +
                                              cursor.entry.prefixSize)) {}

std::int32_t TResReadStream::Read(void* buffer, std::int32_t count) {
  // Stops a negative count from becoming a huge unsigned count, and leaves the file untouched.
  if (count <= 0) return 0;
  return ReadCursor(archive_, cursor_, buffer, static_cast<std::uint32_t>(count));
}

std::int32_t TResReadStream::Write(const void*, std::int32_t) { return 0; }

std::int64_t TResReadStream::Seek(std::int64_t offset, std::uint16_t origin) {
  std::int64_t target = 0;
  bool ok = true;
  switch (origin) {
    // Stream position 0 is content offset origin_: with origin_ 16, Seek(4, kFromBeginning)
    // targets content offset 20.
    case kFromBeginning: ok = Add(origin_, offset, target); break;
    case kFromCurrent: ok = Add(cursor_.position, offset, target); break;
    case kFromEnd: ok = Add(cursor_.entry.ContentSize(), offset, target); break;
    default: break;
  }
  // On overflow, returns before SeekCursor, so the cursor does not move.
  if (!ok) return -1;
  const std::int64_t r = SeekCursor(archive_, cursor_, target);
  // SeekCursor's error codes are small negatives, so subtracting contentStart_ leaves them
  // negative. A success of 168, with contentStart_ 148 and origin_ 16, gives stream position 4.
  if (r - contentStart_ < 0) return -1;
  const std::int64_t position = r - contentStart_ - origin_;
  return position < 0 ? -1 : position;
}

std::int64_t TResReadStream::Size() { return cursor_.entry.ContentSize() - origin_; }

TFixMyMemoryStream::TFixMyMemoryStream(void* memory, std::int64_t size)
    : memory_(static_cast<std::uint8_t*>(memory)), size_(std::max<std::int64_t>(size, 0)) {}

std::int32_t TFixMyMemoryStream::Clamp(std::int32_t count) const {
  // position_ always lies in 0..size_, so the room left is never negative; only a negative count
  // gives 0.
  const std::int64_t n = std::min<std::int64_t>(count, size_ - position_);
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int32_t TFixMyMemoryStream::Read(void* buffer, std::int32_t count) {
  const std::int32_t n = Clamp(count);
  if (n > 0) std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TFixMyMemoryStream::Write(const void* buffer, std::int32_t count) {
  const std::int32_t n = Clamp(count);
  if (n > 0) std::memcpy(memory_ + position_, buffer, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TFixMyMemoryStream::Seek(std::int64_t offset, std::uint16_t origin) {
  std::int64_t target = position_;
  switch (origin) {
    case kFromBeginning: target = offset; break;
    case kFromCurrent:
      // On overflow, saturates toward the side the offset points, before clamping.
      if (!Add(position_, offset, target)) target = offset < 0 ? 0 : size_;
      break;
    case kFromEnd:
      if (!Add(size_, offset, target)) target = offset < 0 ? 0 : size_;
      break;
    default: break;
  }
  // Clamps instead of refusing, so this stream never returns -1. With size 10 at position 1,
  // Seek(-3, kFromCurrent) lands at 0.
  position_ = std::clamp<std::int64_t>(target, 0, size_);
  return position_;
}

}  // namespace vistello
