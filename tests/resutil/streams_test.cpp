/*
 * Tests the two stream types that feed the decoder. TResReadStream reads an archive entry's
 * content through an EntryCursor; TFixMyMemoryStream works on a caller's fixed block. The fixture
 * builds a one-entry archive with a 1000-byte content, a NAME sub-chunk and a tail, opens it and
 * places the cursor at the content start. TResReadStream answers a seek outside its range with -1,
 * while TFixMyMemoryStream clamps it; both end reads at their size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveFixture.h"
#include "resutil/ResArchive.h"
#include "resutil/ResStreams.h"
#include "resutil/writer/LzssEncoder.h"

namespace vistello {
namespace {

using namespace vistello::testing;

class ResReadStreamTest : public ::testing::Test {
 protected:
  // The sub-chunk and tail give the entry more data than its content, so reads that stop at 1000
  // bytes show the stream keeps to the content. The ASSERT ends the test if the archive does not
  // open.
  void SetUp() override {
    ArchiveWriter writer({.keySeed = 2024});
    const int t = writer.AddType(FourCC("CCGf"));
    ArchiveEntry e{.id = 1, .mode = 3};
    e.content = content_;
    e.subChunks.push_back({FourCC("NAME"), {'p', 0}, 2});
    e.tail = {9, 9, 9};
    writer.AddEntry(t, e);
    ASSERT_EQ(OpenArchive(a_, dir_.Write("a", writer.Build()), 0, kArchiveMagic), kStatusOk);
    // The cursor starts at position 0 of the first entry's content.
    cursor_ = EntryCursor{*GetEntry(a_, 0, 0), 0};
  }
  ScratchDir dir_;
  Bytes content_ = Pattern(1000, 5);
  ResArchive a_;
  EntryCursor cursor_;
};

TEST_F(ResReadStreamTest, FromCurrentMakesTheCursorPositionZero) {
  ASSERT_GE(SeekCursor(a_, cursor_, 32), 0);
  // With true, the cursor's current place becomes offset 0: Size shrinks to 968, and Seek(0)
  // leaves the cursor at 32.
  TResReadStream s(a_, true, cursor_);
  EXPECT_EQ(s.Size(), 1000 - 32);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Seek(std::int64_t{0}, kFromBeginning), 0);
  EXPECT_EQ(cursor_.position, 32);
  std::uint8_t buf[8];
  EXPECT_EQ(s.Read(buf, 8), 8);
  EXPECT_TRUE(std::equal(buf, buf + 8, content_.begin() + 32));
  EXPECT_EQ(s.Position(), 8);
  // Eight bytes back from offset 8 is offset 0.
  EXPECT_EQ(s.Seek(std::int64_t{-8}, kFromCurrent), 0);
  // Before the origin is inside the content but not inside the stream.
  EXPECT_EQ(s.Seek(std::int64_t{-1}, kFromBeginning), -1);
}

TEST_F(ResReadStreamTest, SeekFromTheEndAndBeyond) {
  // With false, offsets count from the content start, whatever the cursor holds.
  TResReadStream s(a_, false, cursor_);
  EXPECT_EQ(s.Seek(std::int64_t{0}, kFromEnd), s.Size());
  EXPECT_EQ(s.Seek(std::int64_t{100}, kFromBeginning), 100);
  // A failed seek returns -1 and leaves the cursor where the last good seek put it; the extreme
  // offsets fail rather than wrap.
  EXPECT_EQ(s.Seek(std::int64_t{1}, kFromEnd), -1);
  EXPECT_EQ(cursor_.position, 100);  // left where it was
  EXPECT_EQ(s.Seek(std::int64_t{1001}, kFromBeginning), -1);
  EXPECT_EQ(s.Seek(INT64_MAX, kFromCurrent), -1);
  EXPECT_EQ(s.Seek(INT64_MIN, kFromEnd), -1);
  EXPECT_EQ(cursor_.position, 100);
  EXPECT_EQ(s.Seek(std::int64_t{5}, 7), 0);  // unknown origins target offset 0
  // The 32-bit overload: 1000 - 10 = 990.
  EXPECT_EQ(s.Seek(std::int32_t{-10}, kFromEnd), 990);
}

TEST_F(ResReadStreamTest, ReadsDecryptedBytesAndStopsAtTheEnd) {
  TResReadStream s(a_, false, cursor_);
  ASSERT_EQ(s.Seek(std::int64_t{0}, kFromBeginning), 0);
  Bytes all(1200, 0);
  // A read asking past the end returns only what remains. At the end, and for a negative count, it
  // returns 0, and ReadBuffer, which needs the whole count, fails.
  EXPECT_EQ(s.Read(all.data(), 1200), 1000);
  EXPECT_TRUE(std::equal(content_.begin(), content_.end(), all.begin()));
  EXPECT_EQ(s.Read(all.data(), 10), 0);
  EXPECT_EQ(s.Read(all.data(), -5), 0);
  EXPECT_FALSE(s.ReadBuffer(all.data(), 1));
}

TEST_F(ResReadStreamTest, WriteWritesNothing) {
  TResReadStream s(a_, false, cursor_);
  const std::uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(s.Write(data, 4), 0);
  EXPECT_EQ(s.Write(data, 0), 0);
}

TEST(ResReadStream, FeedsTheDecoderThroughAnEncipheredEntry) {
  Bytes picture;
  // The bytes repeat every 200, giving the encoder long matches.
  for (int i = 0; i < 40000; ++i) picture.push_back(static_cast<std::uint8_t>((i / 4) % 50 + (i % 4) * 60));
  const Bytes packed = LzssEncode(picture.data(), picture.size());
  ArchiveWriter writer({.keySeed = 12});
  const int t = writer.AddType(FourCC("CCGf"));
  ArchiveEntry e{.id = 1, .mode = 3};
  e.content = Concat(Bytes(16, 0x77), packed);  // a header before the data
  writer.AddEntry(t, e);
  ScratchDir dir;
  ResArchive a;
  ASSERT_EQ(OpenArchive(a, dir.Write("a", writer.Build()), 0, kArchiveMagic), kStatusOk);
  EntryCursor cursor{*GetEntry(a, 0, 0), 0};
  // Skipping the 16-byte header and opening the stream from the current place hands the decoder
  // the packed bytes at offset 0.
  ASSERT_GE(SeekCursor(a, cursor, 16), 0);
  TResReadStream stream(a, true, cursor);
  Bytes out(picture.size());
  std::uint32_t length = static_cast<std::uint32_t>(packed.size());
  EXPECT_TRUE(a.codec.Decode(static_cast<std::uint32_t>(out.size()), out.data(), length, stream));
  // length comes back as the output byte count.
  EXPECT_EQ(length, picture.size());
  EXPECT_EQ(out, picture);
  // The cursor ends right after the packed data, so the decoder read the whole content.
  EXPECT_EQ(cursor.position, static_cast<std::int64_t>(16 + packed.size()));
}

TEST(FixMyMemoryStream, ClampsInsteadOfGrowing) {
  std::uint8_t block[10];
  for (int i = 0; i < 10; ++i) block[i] = static_cast<std::uint8_t>(i);
  TFixMyMemoryStream s(block, 10);
  std::uint8_t buf[16] = {};
  // 16 bytes asked, 10 there.
  EXPECT_EQ(s.Read(buf, 16), 10);
  EXPECT_EQ(buf[9], 9);
  // A seek beyond the end clamps to 10 instead of failing.
  EXPECT_EQ(s.Seek(std::int64_t{12}, kFromBeginning), 10);
  EXPECT_EQ(s.Read(buf, 16), 0);
  EXPECT_EQ(s.Seek(std::int32_t{-3}, kFromEnd), 7);
  const std::uint8_t data[5] = {50, 51, 52, 53, 54};
  // Writing at offset 7 stores only 3 of the 5 bytes; the block never grows.
  EXPECT_EQ(s.Write(data, 5), 3);
  EXPECT_EQ(block[7], 50);
  EXPECT_EQ(block[9], 52);
  // Offsets below 0 clamp to 0, and the extreme values clamp without overflow.
  EXPECT_EQ(s.Seek(std::int64_t{-20}, kFromCurrent), 0);
  EXPECT_EQ(s.Seek(INT64_MAX, kFromCurrent), 10);
  EXPECT_EQ(s.Seek(INT64_MIN, kFromEnd), 0);
  EXPECT_EQ(s.Seek(std::int64_t{4}, 9), 0);  // unknown origin leaves the position
  EXPECT_EQ(s.Read(buf, -1), 0);
  EXPECT_EQ(s.Size(), 10);
}

TEST(FixMyMemoryStream, NegativeSizeIsEmpty) {
  std::uint8_t block[4] = {};
  // A negative size gives an empty stream: reads, writes and seeks all stay at 0.
  TFixMyMemoryStream s(block, -5);
  EXPECT_EQ(s.Size(), 0);
  std::uint8_t buf[4];
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Write(buf, 4), 0);
  EXPECT_EQ(s.Seek(std::int64_t{3}, kFromBeginning), 0);
}

TEST(FixMyMemoryStream, MovesOneExtendedValue) {
  // One whole transfer of a 10-byte value, as the settings code does.
  const std::uint8_t value[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  std::uint8_t block[10] = {};
  TFixMyMemoryStream writer(block, 10);
  EXPECT_TRUE(writer.WriteBuffer(value, 10));
  std::uint8_t back[10] = {};
  TFixMyMemoryStream reader(block, 10);
  EXPECT_TRUE(reader.ReadBuffer(back, 10));
  EXPECT_EQ(std::memcmp(back, value, 10), 0);
  // The block is used up, so one more byte fails.
  EXPECT_FALSE(reader.ReadBuffer(back, 1));
}

}  // namespace
}  // namespace vistello
