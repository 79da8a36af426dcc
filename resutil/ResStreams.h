// Streams over archive entries and over fixed memory blocks.
#pragma once

#include <cstdint>

#include "resutil/ResArchive.h"
#include "resutil/Stream.h"

namespace vistello {

// The content of one archive entry, from a chosen starting point, as a read-only
// stream; reads decrypt as the entry's mode says.
//
// It reads through the creator's cursor (shared, not owned) and the archive's
// one file position: the creator positions the file for the cursor first
// (SeekCursor, or a preceding read through the same cursor), and nothing else
// may read the archive while the stream is in use. After the stream goes away
// the cursor stands where the last read left it. Must not outlive the open
// archive or the cursor.
//
// Typical use (a picture loader):
//   EntryCursor cursor{*GetEntry(archive, t, e), 0};
//   SeekCursor(archive, cursor, headerSize);
//   TResReadStream stream(archive, true, cursor);   // position 0 = content offset headerSize
//   archive.codec.Decode(capacity, pixels, length, stream);
class TResReadStream : public TStream {
 public:
  // fromCurrent: the cursor's current position becomes position 0; otherwise
  // content offset 0 is.
  TResReadStream(ResArchive& archive, bool fromCurrent, EntryCursor& cursor);

  using TStream::Seek;
  std::int32_t Read(void* buffer, std::int32_t count) override;  // ReadCursor; -1 on failure
  std::int32_t Write(const void* buffer, std::int32_t count) override;  // always 0
  // Origins 0, 1, 2; any other origin targets content offset 0. Returns the new
  // stream position, or -1 (target outside the content: the cursor stays put).
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;
  std::int64_t Size() override;  // content size - origin

  std::int64_t Origin() const { return origin_; }
  std::int64_t ContentStart() const { return contentStart_; }

 private:
  ResArchive& archive_;
  EntryCursor& cursor_;
  std::int64_t origin_;
  std::int64_t contentStart_;
};

// A caller's fixed-size memory block as a stream that never grows: reads and
// writes stop at its end, seeks are clamped into 0..size.
class TFixMyMemoryStream : public TStream {
 public:
  TFixMyMemoryStream(void* memory, std::int64_t size);  // negative size becomes 0

  using TStream::Seek;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;
  std::int64_t Size() override { return size_; }

 private:
  std::int32_t Clamp(std::int32_t count) const;

  std::uint8_t* memory_;
  std::int64_t position_ = 0;
  std::int64_t size_;
};

}  // namespace vistello
