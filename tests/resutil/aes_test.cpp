/*
 * Tests the block cipher and counter mode from resutil/Aes.h. Known answers check single-block
 * encryption for all three key lengths, and a second test pins the result codes of SetKey and
 * SetMode. The CtrTest fixture sets up a 256-bit key and counter base from DeriveArchiveKey, then
 * runs every counter-mode test once on the table path and once on the hardware path. Its reference
 * is the keystream, made by running CtrStream over zeros, which CtrAtUsing must match at any
 * offset and length. The last test compares the two paths directly and is skipped when the
 * processor lacks AES instructions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "resutil/Aes.h"
#include "resutil/ArchiveKey.h"

namespace vistello {
namespace {

// Reads the string two hex digits at a time and stops when fewer than two remain, so an odd
// trailing digit is dropped. std::stoi throws on characters that are not hex.
std::vector<std::uint8_t> Hex(const char* s) {
  std::vector<std::uint8_t> out;
  for (; s[0] && s[1]; s += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(s, 2), nullptr, 16)));
  return out;
}

struct KnownAnswer {
  int bits;
  const char* key;
  const char* cipher;
};

// FIPS-197 appendix C: plaintext 00112233445566778899aabbccddeeff.
TEST(Aes, FipsKnownAnswers) {
  const KnownAnswer cases[] = {
      {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const auto plain = Hex("00112233445566778899aabbccddeeff");
  for (const auto& c : cases) {
    AesKeyState key;
    ASSERT_EQ(SetKey(&key, 1, c.bits, Hex(c.key).data()), 1);
    std::uint8_t out[16];
    AesEncryptBlock(key, plain.data(), out);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16), Hex(c.cipher)) << c.bits;
  }
}

// Result codes as pinned here: -3 for a null key state, -1 for a direction other than 0 or 1, -2
// for an unsupported bit count, and 1 on success. The round count follows the key length: 10 for
// 128 bits, 14 for 256.
TEST(Aes, SetKeyAndSetModeResults) {
  AesKeyState key;
  EXPECT_EQ(SetKey(nullptr, 1, 256, nullptr), -3);
  EXPECT_EQ(SetKey(&key, 2, 256, nullptr), -1);
  EXPECT_EQ(SetKey(&key, -1, 256, nullptr), -1);
  EXPECT_EQ(SetKey(&key, 1, 160, nullptr), -2);
  // Direction 0 is accepted, and so is a null key pointer.
  EXPECT_EQ(SetKey(&key, 0, 128, nullptr), 1);
  EXPECT_EQ(key.rounds, 10);
  EXPECT_EQ(SetKey(&key, 1, 256, nullptr), 1);
  EXPECT_EQ(key.rounds, 14);
  EXPECT_EQ(key.direction, 1);

  AesCipherState cipher;
  // Only mode 4 is accepted among these; 0 and 5 both give -4.
  EXPECT_EQ(SetMode(&cipher, 0, nullptr), -4);
  EXPECT_EQ(SetMode(&cipher, 5, nullptr), -4);
  // Only the first three bytes are set; the other thirteen are zero.
  const std::array<std::uint8_t, 16> base{1, 2, 3};
  EXPECT_EQ(SetMode(&cipher, 4, base.data()), 1);
  EXPECT_EQ(cipher.base, base);
  // A null base resets the stored base to all zeros rather than keeping the previous one.
  EXPECT_EQ(SetMode(&cipher, 4, nullptr), 1);
  EXPECT_EQ(cipher.base, (std::array<std::uint8_t, 16>{}));
}

class CtrTest : public ::testing::TestWithParam<AesPath> {
 protected:
  void SetUp() override {
    const ArchiveKey k = DeriveArchiveKey(20240611);
    ASSERT_EQ(SetKey(&key_, 1, 256, k.key.data()), 1);
    ASSERT_EQ(SetMode(&cipher_, 4, k.counterBase.data()), 1);
  }
  // The keystream itself: the transform applied to zeros.
  std::vector<std::uint8_t> Keystream(std::size_t n) const {
    std::vector<std::uint8_t> ks(n, 0);
    EXPECT_EQ(CtrStream(&cipher_, &key_, ks.data(), static_cast<std::int64_t>(n), ks.data()),
              static_cast<std::int64_t>(n));
    return ks;
  }
  AesKeyState key_;
  AesCipherState cipher_;
};

TEST_P(CtrTest, KeystreamBlockIsTheEncryptedCounter) {
  // Counter block k: bytes 0-7 base[i] ^ base[i + 8], bytes 8-15 k big-endian.
  const auto ks = Keystream(16 * 300);
  // 255 and 256 put the carry into the second-lowest counter byte, and 299 is the last block of
  // the 300-block keystream.
  for (std::uint32_t k : {0u, 1u, 255u, 256u, 299u}) {
    std::uint8_t counter[16] = {};
    for (int i = 0; i < 8; ++i) counter[i] = cipher_.base[i] ^ cipher_.base[i + 8];
    // Writes k big-endian into bytes 12 to 15; for k = 256, byte 14 becomes 1 and byte 15 becomes
    // 0. Bytes 8 to 11 stay zero.
    for (int i = 0; i < 4; ++i) counter[15 - i] = static_cast<std::uint8_t>(k >> (8 * i));
    std::uint8_t expected[16];
    AesEncryptBlock(key_, counter, expected);
    std::uint8_t got[16] = {};
    // got starts as zeros, so the transform of block-aligned offset k * 16 returns the raw
    // keystream block.
    ASSERT_EQ(CtrAtUsing(GetParam(), &cipher_, &key_, got, k * 16, 16, got), 16);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 16), std::vector<std::uint8_t>(expected, expected + 16)) << k;
    EXPECT_EQ(std::vector<std::uint8_t>(ks.begin() + k * 16, ks.begin() + k * 16 + 16),
              std::vector<std::uint8_t>(expected, expected + 16)) << k;
  }
}

// Offsets and counts from 0 to 64 cover starts in the middle of a block, spans shorter than a
// block and spans that cross several blocks.
TEST_P(CtrTest, CtrAtMatchesCtrStreamAtEveryOffsetAndLength) {
  const auto ks = Keystream(160);
  std::vector<std::uint8_t> data(160);
  std::iota(data.begin(), data.end(), 7);
  for (std::uint32_t offset = 0; offset <= 64; ++offset) {
    for (std::uint32_t count = 0; count <= 64; ++count) {
      // The buffer holds only the span, while offset gives its logical stream position, so the
      // keystream index comes from offset and not from the buffer address.
      std::vector<std::uint8_t> buf(data.begin() + offset, data.begin() + offset + count);
      // The extra byte after the span must survive, proving the call writes exactly count bytes.
      buf.push_back(0xA5);  // guard
      const auto r = CtrAtUsing(GetParam(), &cipher_, &key_, buf.data(), offset, count, buf.data());
      ASSERT_EQ(r, count);
      for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(buf[i], data[offset + i] ^ ks[offset + i]) << offset << "+" << count << " byte " << i;
      }
      ASSERT_EQ(buf[count], 0xA5) << "wrote past the span";
    }
  }
}

TEST_P(CtrTest, SplitCallsEqualOneCall) {
  std::vector<std::uint8_t> whole(32, 0x11), split(32, 0x11), stream(32, 0x11);
  CtrAtUsing(GetParam(), &cipher_, &key_, whole.data(), 0, 32, whole.data());
  // The split at 10 falls inside the first block. The second call passes offset 10 and picks up
  // mid-block, because the position passed in is the only state and the cipher state does not
  // advance between calls.
  CtrAtUsing(GetParam(), &cipher_, &key_, split.data(), 0, 10, split.data());
  CtrAtUsing(GetParam(), &cipher_, &key_, split.data() + 10, 10, 22, split.data() + 10);
  CtrStream(&cipher_, &key_, stream.data(), 32, stream.data());
  EXPECT_EQ(whole, split);
  EXPECT_EQ(whole, stream);
}

TEST_P(CtrTest, ShortSpansTouchOnlyTheirBytes) {
  const auto ks = Keystream(32);
  std::vector<std::uint8_t> buf(3, 0);
  // A 3-byte span at offset 5 receives keystream bytes 5 to 7 and nothing from the rest of the
  // block.
  CtrAtUsing(GetParam(), &cipher_, &key_, buf.data(), 5, 3, buf.data());
  EXPECT_EQ(buf, std::vector<std::uint8_t>(ks.begin() + 5, ks.begin() + 8));
  std::vector<std::uint8_t> dir(28, 0);
  // 28 bytes is one full block plus a partial one.
  EXPECT_EQ(CtrStream(&cipher_, &key_, dir.data(), 28, dir.data()), 28);
  EXPECT_EQ(dir, std::vector<std::uint8_t>(ks.begin(), ks.begin() + 28));
}

// XOR with the same keystream twice cancels out; offset 77 is unaligned and 5000 bytes span many
// blocks.
TEST_P(CtrTest, TwiceRestores) {
  std::vector<std::uint8_t> data(5000);
  std::iota(data.begin(), data.end(), 0);
  auto buf = data;
  CtrAtUsing(GetParam(), &cipher_, &key_, buf.data(), 77, 5000, buf.data());
  EXPECT_NE(buf, data);
  CtrAtUsing(GetParam(), &cipher_, &key_, buf.data(), 77, 5000, buf.data());
  EXPECT_EQ(buf, data);
}

TEST_P(CtrTest, RefusalsLeaveDataUntouched) {
  std::vector<std::uint8_t> buf(20, 9);
  AesCipherState other = cipher_;
  // Any mode other than the counter mode set in the fixture is refused with -5, as are a null
  // cipher and a null key. buf is checked afterwards to confirm that no refusal wrote to it.
  other.mode = 3;
  EXPECT_EQ(CtrAtUsing(GetParam(), &other, &key_, buf.data(), 0, 20, buf.data()), -5);
  EXPECT_EQ(CtrAtUsing(GetParam(), nullptr, &key_, buf.data(), 0, 20, buf.data()), -5);
  EXPECT_EQ(CtrAtUsing(GetParam(), &cipher_, nullptr, buf.data(), 0, 20, buf.data()), -5);
  EXPECT_EQ(CtrStream(&other, &key_, buf.data(), 20, buf.data()), -5);
  EXPECT_EQ(buf, std::vector<std::uint8_t>(20, 9));
  // Doing nothing is not an error: a zero count, a null input pointer or a negative CtrStream
  // length each return 0 and leave buf unchanged.
  EXPECT_EQ(CtrAtUsing(GetParam(), &cipher_, &key_, buf.data(), 0, 0, buf.data()), 0);
  EXPECT_EQ(CtrAtUsing(GetParam(), &cipher_, &key_, nullptr, 0, 20, buf.data()), 0);
  EXPECT_EQ(CtrStream(&cipher_, &key_, buf.data(), 0, buf.data()), 0);
  EXPECT_EQ(CtrStream(&cipher_, &key_, buf.data(), -4, buf.data()), 0);
  EXPECT_EQ(buf, std::vector<std::uint8_t>(20, 9));
}

// The name generator gives the instances readable suffixes, Table and Hardware.
INSTANTIATE_TEST_SUITE_P(Paths, CtrTest, ::testing::Values(AesPath::kTable, AesPath::kHardware),
                         [](const auto& info) { return info.param == AesPath::kTable ? "Table" : "Hardware"; });

// Both implementations must give the same bytes, including across runs of
// counters that share all but their last byte, and for every key length.
TEST(Aes, TableAndHardwarePathsAgree) {
  if (!HardwareAesAvailable()) GTEST_SKIP() << "no AES instructions on this processor";
  for (int bits : {128, 192, 256}) {
    AesKeyState key;
    AesCipherState cipher;
    std::uint8_t keyBytes[32];
    // The key bytes depend on bits, so each key length gets a different key.
    for (int i = 0; i < 32; ++i) keyBytes[i] = static_cast<std::uint8_t>(i * 37 + bits);
    std::uint8_t base[16];
    for (int i = 0; i < 16; ++i) base[i] = static_cast<std::uint8_t>(0xF0 - i * 11);
    ASSERT_EQ(SetKey(&key, 1, bits, keyBytes), 1);
    ASSERT_EQ(SetMode(&cipher, 4, base), 1);
    std::vector<std::uint8_t> data(16 * 1100 + 9);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 17);
    // Offsets close to 2^32 test counters near their upper limit on both paths.
    for (std::uint32_t offset : {0u, 3u, 16u * 250 + 5, 0xFFFFF000u, 0xFFFF0000u - 7}) {
      // Caps the span so that offset + count never exceeds 2^32. At 0xFFFFF000 only 4096 bytes
      // remain, so count is 4096; every other offset takes all 17609 bytes of data.
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(data.size(), 0x100000000ull - offset));
      auto a = data, b = data;
      CtrAtUsing(AesPath::kTable, &cipher, &key, a.data(), offset, count, a.data());
      CtrAtUsing(AesPath::kHardware, &cipher, &key, b.data(), offset, count, b.data());
      EXPECT_EQ(a, b) << bits << " bits, offset " << offset;
    }
  }
}

}  // namespace
}  // namespace vistello
