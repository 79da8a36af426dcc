/*
 * Checks the LZSS decoder and encoder in LzssCodec and LzssEncode. DecodeAll feeds a byte vector
 * through a TFixMyMemoryStream into Decode and guards the output buffer. RingDecode is a plain
 * reference decoder that the random test compares against. FailingStream logs the size of every
 * read, so the tests can check that input is pulled in blocks and that decoding stops where a read
 * fails. Decode takes a capacity, an output pointer, a length and a stream; the length goes in as
 * the input byte count and comes back as the output byte count, and the result is false when the
 * capacity stops further output.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "resutil/LzssCodec.h"
#include "resutil/ResStreams.h"
#include "resutil/writer/LzssEncoder.h"

namespace vistello {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ok is Decode's return value; out holds only the bytes Decode reports as written.
struct DecodeResult {
  bool ok;
  Bytes out;
};

// input is taken by value so the stream reads from this copy. The output carries 16 guard bytes of
// 0xEE after the capacity. n goes in as the number of input bytes to read and comes back as the
// number written, which must not pass the capacity.
DecodeResult DecodeAll(LzssCodec& codec, Bytes input, std::uint32_t capacity, std::uint32_t length) {
  TFixMyMemoryStream stream(input.data(), static_cast<std::int64_t>(input.size()));
  Bytes out(capacity + 16, 0xEE);  // guard bytes after the capacity
  std::uint32_t n = length;
  const bool ok = codec.Decode(capacity, out.data(), n, stream);
  EXPECT_LE(n, capacity);
  // Nothing past the reported length changes, inside the capacity or beyond.
  for (std::size_t i = n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past the output at " << i;
  out.resize(n);
  return {ok, out};
}

// Reads the whole input into a default capacity of 65536 bytes.
DecodeResult DecodeAll(LzssCodec& codec, const Bytes& input, std::uint32_t capacity = 1 << 16) {
  return DecodeAll(codec, input, capacity, static_cast<std::uint32_t>(input.size()));
}

// The ring decoder exactly as the format describes it, one byte at a time.
Bytes RingDecode(const Bytes& in, std::size_t capacity) {
  // The ring starts zero-filled and writing starts at 4078, which is 4096 minus 18, the longest
  // match (15 + 3), so a match at position 0 reads the initial zeros.
  std::array<std::uint8_t, 4096> ring{};
  unsigned w = 4078;
  Bytes out;
  std::size_t i = 0;
  unsigned flags = 0;
  for (;;) {
    // Each flag byte is held with 0xFF00 above it; after eight shifts bit 8 becomes 0 and the next
    // flag byte is read, so one flag byte governs eight items, lowest bit first.
    flags >>= 1;
    if (!(flags & 0x100)) {
      // End of input where a flag byte is due ends decoding normally.
      if (i >= in.size()) break;
      flags = in[i++] | 0xFF00;
    }
    // A set bit is one literal byte, a clear bit a two-byte match.
    if (flags & 1) {
      if (i >= in.size()) break;
      // A literal that meets a full output stops before it is consumed.
      if (out.size() == capacity) break;
      out.push_back(in[i]);
      ring[w] = in[i++];
      w = (w + 1) & 0xFFF;
    } else {
      // A match with only one input byte left is dropped: {0x05, 'x', 0x00} gives just "x".
      if (i + 1 >= in.size()) break;
      // The position is 12 bits: the first byte gives the low eight and the high nibble of the
      // second byte gives bits 8 to 11. The length is the low nibble plus 3, so 3 to 18. Example:
      // 0xEE, 0xF2 give position 0xFEE = 4078 and length 5.
      const unsigned pos = in[i] | ((in[i + 1] & 0xF0) << 4);
      const unsigned len = (in[i + 1] & 0x0F) + 3;
      i += 2;
      // Bytes enter the ring one at a time, so a match can copy bytes it has just written: after
      // the literal 'a' at 4078, the match (4078, 5) repeats it into "aaaaaa".
      for (unsigned k = 0; k < len && out.size() < capacity; ++k) {
        const std::uint8_t c = ring[(pos + k) & 0xFFF];
        out.push_back(c);
        ring[w] = c;
        w = (w + 1) & 0xFFF;
      }
      // A match that fills the capacity ends decoding even if input remains.
      if (out.size() == capacity) break;
    }
  }
  return out;
}

struct WorkedExample {
  const char* name;
  Bytes input;
  std::string expected;
};

// "flag byte only": 0xFF promises eight literals but no bytes follow. "ignored flag bits": 0xFD
// has bit 0 set for 'p' and bit 1 clear for the match (4078, 3), which copies 'p' three times; its
// remaining set bits find no input.
TEST(LzssDecode, WorkedExamples) {
  const WorkedExample cases[] = {
      {"three literals", {0x07, 'a', 'b', 'c'}, "abc"},
      {"match into the initial zeros", {0x00, 0x00, 0x0F}, std::string(18, '\0')},
      {"match overwriting its own source", {0x01, 'a', 0xEE, 0xF2}, "aaaaaa"},
      {"empty input", {}, ""},
      {"flag byte only", {0xFF}, ""},
      {"items past the end stop at the last whole item", {0x05, 'x', 0x00}, "x"},
      {"ignored flag bits after the input ends", {0xFD, 'p', 0xEE, 0xF0}, "pppp"},
  };
  LzssCodec codec;
  for (const auto& c : cases) {
    const auto r = DecodeAll(codec, c.input);
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(std::string(r.out.begin(), r.out.end()), c.expected) << c.name;
  }
}

TEST(LzssDecode, StopsAtCapacityAndReportsIt) {
  LzssCodec codec;
  // 18 zeros into 10 bytes: filled to exactly 10, false.
  auto r = DecodeAll(codec, {0x00, 0x00, 0x0F}, 10, 3);
  // Decode keeps what fit and reports false once the capacity stops further output.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, Bytes(10, 0));
  // A literal when the output is already full.
  r = DecodeAll(codec, {0x03, 'a', 'b'}, 1, 3);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, Bytes{'a'});
  // Exactly filling the capacity at the end of the input is success.
  r = DecodeAll(codec, {0x03, 'a', 'b'}, 2, 3);
  EXPECT_TRUE(r.ok);
  // Capacity 0.
  r = DecodeAll(codec, {0x01, 'a'}, 0, 2);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.out.empty());
}

TEST(LzssDecode, ReadsOnlyTheGivenLength) {
  LzssCodec codec;
  // The flag byte asks for three literals, but length 3 lets Decode read only the flag, 'a' and
  // 'b'.
  const auto r = DecodeAll(codec, {0x07, 'a', 'b', 'c'}, 100, 3);
  EXPECT_EQ(std::string(r.out.begin(), r.out.end()), "ab");
}

// A stream that fails every read after `good` bytes have been read.
class FailingStream : public TStream {
 public:
  // Read fails whole, returning -1 without copying, when the request would pass the first `good`
  // bytes, and logs the count of every successful read. Seek reports the current offset whatever
  // it is asked.
  FailingStream(Bytes data, std::size_t good) : data_(std::move(data)), good_(good) {}
  using TStream::Seek;
  std::int32_t Read(void* buffer, std::int32_t count) override {
    if (at_ + static_cast<std::size_t>(count) > good_) return -1;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), count, static_cast<std::uint8_t*>(buffer));
    at_ += static_cast<std::size_t>(count);
    reads_.push_back(count);
    return count;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t, std::uint16_t) override { return static_cast<std::int64_t>(at_); }
  const std::vector<std::int32_t>& Reads() const { return reads_; }

 private:
  Bytes data_;
  std::size_t good_;
  std::size_t at_ = 0;
  std::vector<std::int32_t> reads_;
};

TEST(LzssDecode, PullsWholeBlocksAndEndsWhereTheStreamFails) {
  // Each group is a 0xFF flag and eight literals, so 200 groups give 1800 input bytes and 1600
  // output bytes.
  Bytes literals;
  for (int g = 0; g < 200; ++g) {
    literals.push_back(0xFF);
    for (int k = 0; k < 8; ++k) literals.push_back(static_cast<std::uint8_t>(g + k));
  }  // 1800 bytes, 1600 literal bytes
  LzssCodec codec;
  FailingStream whole(literals, literals.size());
  Bytes out(4000);
  std::uint32_t n = static_cast<std::uint32_t>(literals.size());
  EXPECT_TRUE(codec.Decode(4000, out.data(), n, whole));
  EXPECT_EQ(n, 1600u);
  // Input arrives in 512-byte reads, the last one the remainder: 1800 - 3 × 512 = 264.
  EXPECT_EQ(whole.Reads(), (std::vector<std::int32_t>{512, 512, 512, 264}));

  // The second block fails: only the first block's items come out.
  FailingStream broken(literals, 700);
  n = static_cast<std::uint32_t>(literals.size());
  // The failed read is not an error. Decode keeps the 455 bytes of the first block: 56 whole
  // groups of eight, plus the seven literals of the partial group in its last eight bytes.
  EXPECT_TRUE(codec.Decode(4000, out.data(), n, broken));
  EXPECT_EQ(n, RingDecode(Bytes(literals.begin(), literals.begin() + 512), 4000).size());
}

TEST(LzssDecode, AgreesWithTheRingDecoderOnArbitraryData) {
  // A fixed seed makes a failing round repeat.
  std::mt19937 rng(7);
  LzssCodec codec;
  for (int round = 0; round < 300; ++round) {
    Bytes input(rng() % 3000);
    // Style 0 is uniform bytes, style 1 mostly bytes with only bits 0 and 4 possible, style 2
    // small values 0 to 6.
    const int style = round % 3;
    for (auto& b : input) {
      // Mostly matches (flag bytes with few bits), some literals, some noise.
      b = static_cast<std::uint8_t>(style == 0 ? rng() : style == 1 ? (rng() % 4 == 0 ? rng() : rng() & 0x11)
                                                                     : rng() % 7);
    }
    // Every fifth round has a capacity below 2000, so both decoders must also stop at the same
    // byte.
    const std::uint32_t capacity = round % 5 == 0 ? rng() % 2000 : 1 << 17;
    const auto r = DecodeAll(codec, input, capacity, static_cast<std::uint32_t>(input.size()));
    const auto expected = RingDecode(input, capacity);
    // ASSERT stops the test at the first round that differs.
    ASSERT_EQ(r.out, expected) << "round " << round;
  }
}

TEST(LzssEncode, RoundTripsVariedData) {
  std::mt19937 rng(11);
  // The samples include empty, one-byte and two-byte inputs, plus a 70000-byte run longer than
  // DecodeAll's default capacity. Each is decoded with its exact size as the capacity, so success
  // means the output filled it exactly.
  std::vector<Bytes> samples = {{}, {1}, {1, 2}, Bytes(5000, 0), Bytes(70000, 0x5A)};
  Bytes text;
  // Text: a 20-character phrase whose letters shift by 0, 1 or 2 every 997 bytes, giving repeats
  // with changes.
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<std::uint8_t>("the quick brown fox "[i % 20] + (i / 997) % 3));
  samples.push_back(text);
  Bytes noise(9000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  samples.push_back(noise);
  Bytes pixels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Pixels of four bytes. In each row the left half is one value and the right half varies
      // with x and y.
      const std::uint8_t v = static_cast<std::uint8_t>(x < 100 ? y * 3 : (x * y) >> 4);
      pixels.insert(pixels.end(), {v, static_cast<std::uint8_t>(v / 2), 40, 255});
    }
  }
  samples.push_back(pixels);
  LzssCodec codec;
  for (const auto& s : samples) {
    const Bytes packed = LzssEncode(s.data(), s.size());
    const auto r = DecodeAll(codec, packed, static_cast<std::uint32_t>(s.size()), static_cast<std::uint32_t>(packed.size()));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, s) << "size " << s.size();
  }
  // Repetitive data must actually shrink.
  EXPECT_LT(LzssEncode(pixels.data(), pixels.size()).size(), pixels.size() / 3);
}

}  // namespace
}  // namespace vistello
