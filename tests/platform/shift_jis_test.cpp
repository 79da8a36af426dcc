/*
 * Checks conversion between code page 932 bytes and UTF-8 in both directions. Each valid pair must
 * convert exactly both ways. Bad input in either direction becomes '?' marks, and conversion
 * carries on, so good text after an error survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ShiftJis.h"

namespace vistello::platform {
namespace {

struct Pair {
  const char* name;
  std::string cp932;
  std::string utf8;
};

class ShiftJisPairTest : public ::testing::TestWithParam<Pair> {};

TEST_P(ShiftJisPairTest, ConvertsBothWays) {
  EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
  EXPECT_EQ(Utf8ToCp932(GetParam().utf8), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShiftJisPairTest,
    ::testing::Values(Pair{"Empty", "", ""}, Pair{"Ascii", "Skin(&0)\t1+2", "Skin(&0)\t1+2"},
                      Pair{"Kanji", "\x93\x64\x91\xEC", "電卓"},
                      Pair{"Caption", "\x83\x47\x83\x89\x81\x5B", "エラー"},
                      Pair{"HalfWidthKana", "\xB1\xB2", "ｱｲ"},
                      // Code page 932 extensions beyond plain Shift-JIS.
                      Pair{"CircledDigit", "\x87\x40", "①"}, Pair{"WaveDash", "\x81\x60", "～"},
                      Pair{"Mixed", "Vistello \x83\x58\x83\x4C\x83\x93", "Vistello スキン"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OneWay {
  const char* name;
  std::string in;
  std::string out;
};

class Cp932BadInputTest : public ::testing::TestWithParam<OneWay> {};
TEST_P(Cp932BadInputTest, MarksAndGoesOn) { EXPECT_EQ(Cp932ToUtf8(GetParam().in), GetParam().out); }
// A lead byte without a valid trail byte becomes a single '?'. The trail byte is then read as a
// character of its own, which is why the newline survives.
INSTANTIATE_TEST_SUITE_P(Table, Cp932BadInputTest,
                         ::testing::Values(OneWay{"CutLeadByte", "a\x93", "a?"},
                                           OneWay{"BadTrailByte", "\x93\x0A" "b", "?\nb"},
                                           OneWay{"UnassignedByte", "\xA0x", "?x"},
                                           OneWay{"GoodAfterBad", "\xFF\x93\x64", "?電"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Utf8BadInputTest : public ::testing::TestWithParam<OneWay> {};
TEST_P(Utf8BadInputTest, MarksAndGoesOn) { EXPECT_EQ(Utf8ToCp932(GetParam().in), GetParam().out); }
// A valid UTF-8 character with no code page 932 form becomes one '?'. Malformed input, such as a
// cut sequence, an overlong form or a lead byte past the Unicode range, gives a '?' for each byte.
INSTANTIATE_TEST_SUITE_P(Table, Utf8BadInputTest,
                         ::testing::Values(OneWay{"NoCp932Form", "a😀b", "a?b"},
                                           OneWay{"StrayContinuation", "\x80z", "?z"},
                                           OneWay{"CutSequence", "z\xE9\x9B", "z??"},
                                           // A broken lead byte never takes the good bytes behind it along.
                                           OneWay{"BrokenLeadBeforeAscii", "\xE9" "ab", "?ab"},
                                           OneWay{"LeadBeyondUnicode", "\xF5\x80" "c", "??c"},
                                           OneWay{"OverlongSlash", "\xC0\xAF" "a", "??a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftJisTest, LongTextConvertsWhole) {
  std::string sjis;
  std::string utf8;
  // 5000 repetitions make 25000 input bytes, and the whole text, not just a prefix, must convert
  // in both directions.
  for (int i = 0; i < 5000; ++i) {
    sjis += "\x93\x64\x91\xEC" "1";
    utf8 += "電卓1";
  }
  EXPECT_EQ(Cp932ToUtf8(sjis), utf8);
  EXPECT_EQ(Utf8ToCp932(utf8), sjis);
}

}  // namespace
}  // namespace vistello::platform
