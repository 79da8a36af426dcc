/*
 * Table-driven checks of the settings-file parser and writer: integer parsing with a fallback,
 * look-up rules for sections and keys, and edits that leave every untouched line as it was. Parse
 * feeds raw text into an IniFile, Find, ReadInt and ReadString query it, WriteString and WriteInt
 * change it, and Serialize returns the text. The final test chains all of these through a second
 * parse.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/IniFile.h"

namespace vistello::platform {
namespace {

struct IntCase {
  const char* text;
  std::int32_t expected;  // with fallback 77
};

class ProfileIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntTest, Parses) {
  const IntCase& c = GetParam();
  EXPECT_EQ(ParseProfileInt(c.text, 77), c.expected) << "text: \"" << c.text << "\"";
}

// ParseProfileInt accepts an optional sign, leading zeros and decimals within the int32 range. It
// also accepts 0x or 0X hex up to 32 bits, read as signed, so 0xFFFFFFFF gives -1 and 0x80000000
// gives INT_MIN; leading hex zeros do not count toward the width. Trailing text, inner spaces,
// fractions, a sign after 0x, or a value out of range all give the fallback.
INSTANTIATE_TEST_SUITE_P(Table, ProfileIntTest,
                         ::testing::Values(IntCase{"0", 0}, IntCase{"12", 12}, IntCase{"-5", -5}, IntCase{"+7", 7},
                                           IntCase{"007", 7}, IntCase{"2147483647", INT_MAX},
                                           IntCase{"-2147483648", INT_MIN}, IntCase{"2147483648", 77},
                                           IntCase{"-2147483649", 77}, IntCase{"99999999999999999999", 77},
                                           IntCase{"0x10", 16}, IntCase{"0X1f", 31}, IntCase{"0xFFFFFFFF", -1},
                                           IntCase{"0x80000000", INT_MIN}, IntCase{"0x000000000000002A", 42},
                                           IntCase{"0x100000000", 77}, IntCase{"0x", 77}, IntCase{"0x1G", 77},
                                           IntCase{"0x-1", 77}, IntCase{"", 77}, IntCase{"-", 77},
                                           IntCase{"+", 77}, IntCase{"12abc", 77}, IntCase{"abc", 77},
                                           IntCase{"1 2", 77}, IntCase{"$10", 77}, IntCase{"1.5", 77},
                                           IntCase{"--1", 77}));

// Reading rules, each case one file and one look-up.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  // nullopt means the look-up must find nothing.
  std::optional<std::string> expected;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, Finds) {
  const ReadCase& c = GetParam();
  IniFile ini;
  ini.Parse(c.file);
  const auto v = ini.Find(c.section, c.key);
  ASSERT_EQ(v.has_value(), c.expected.has_value());
  if (v) {
    EXPECT_EQ(std::string(*v), *c.expected);
  }
}

// Sections and keys match case-insensitively, and names and values are trimmed of spaces and tabs
// while inner spaces stay. Only the first '=' splits a line, and the first matching section and
// key win, so a later section of the same name is never searched. A line without ']' starts no
// section, and text after ']' is ignored. CR, LF and CRLF each end a line, a leading UTF-8
// byte-order mark is skipped, and other bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[General]\nskin=2\n", "General", "skin", "2"},
        ReadCase{"SectionCase", "[gEnErAl]\nskin=2\n", "General", "skin", "2"},
        ReadCase{"KeyCase", "[General]\nSKIN=2\n", "General", "skin", "2"},
        ReadCase{"Trimmed", "  [ General ]  \n \t skin \t=  a b \t\n", "General", "skin", "a b"},
        ReadCase{"EmptyValue", "[General]\nskin=\n", "General", "skin", ""},
        ReadCase{"ValueWithEquals", "[General]\nskin==x=y\n", "General", "skin", "=x=y"},
        ReadCase{"FirstKeyWins", "[General]\nskin=1\nskin=2\n", "General", "skin", "1"},
        ReadCase{"FirstSectionWins", "[General]\na=1\n[General]\nskin=2\n", "General", "skin", std::nullopt},
        ReadCase{"FirstSectionWinsValue", "[General]\nskin=1\n[general]\nskin=2\n", "General", "skin", "1"},
        ReadCase{"OtherSection", "[Status]\nskin=2\n", "General", "skin", std::nullopt},
        ReadCase{"BeforeAnySection", "skin=2\n[General]\n", "General", "skin", std::nullopt},
        ReadCase{"SectionEndsAtNext", "[General]\n[Status]\nskin=2\n", "General", "skin", std::nullopt},
        ReadCase{"CommentNotAKey", "[General]\n;skin=2\n", "General", "skin", std::nullopt},
        ReadCase{"LineWithoutEquals", "[General]\nskin\n", "General", "skin", std::nullopt},
        ReadCase{"NoCloseBracket", "[General]\n[Status\nskin=3\n", "General", "skin", "3"},
        ReadCase{"TextAfterBracket", "[General] trailing\nskin=4\n", "General", "skin", "4"},
        ReadCase{"CrLf", "[General]\r\nskin=5\r\n", "General", "skin", "5"},
        ReadCase{"LoneCr", "[General]\rskin=6\rsoundMute=1", "General", "skin", "6"},
        ReadCase{"NoFinalBreak", "[General]\nskin=7", "General", "skin", "7"},
        ReadCase{"Bom", "\xEF\xBB\xBF[General]\nskin=8\n", "General", "skin", "8"},
        ReadCase{"ShiftJisBytes", "[General]\nname=\x93\x64\x91\xEC\n", "General", "name", "\x93\x64\x91\xEC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, KeepsNulBytesInsideValues) {
  IniFile ini;
  // The explicit length of 10 makes the NUL part of the text, and the value keeps it.
  ini.Parse(std::string("[S]\nk=a\0b\n", 10));
  EXPECT_EQ(std::string(*ini.Find("S", "k")), std::string("a\0b", 3));
}

TEST(IniFileTest, ReadIntUsesFallbackForMissingAndMalformed) {
  IniFile ini;
  ini.Parse("[S]\nhex=0x20\nbad=zz\n");
  // Hex is accepted here as in ParseProfileInt, and a malformed value falls back just like a
  // missing one.
  EXPECT_EQ(ini.ReadInt("S", "hex", 5), 32);
  EXPECT_EQ(ini.ReadInt("S", "bad", 5), 5);
  EXPECT_EQ(ini.ReadInt("S", "missing", 5), 5);
  EXPECT_EQ(ini.ReadString("S", "missing", "dflt"), "dflt");
}

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, Writes) {
  const WriteCase& c = GetParam();
  IniFile ini;
  ini.Parse(c.before);
  ini.WriteString(c.section, c.key, c.value);
  EXPECT_EQ(ini.Serialize(), c.after);
}

// WriteString replaces the first matching key in place, keeping the stored key and section
// spelling but dropping the old spacing. A new key goes after the section's last non-blank line,
// comments included, and before any trailing blank lines. A new section is appended after exactly
// one blank line. The line-break style and byte-order mark are kept, a missing final break is
// added, and a value is cut at its first line break so it cannot add lines.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniWriteTest,
    ::testing::Values(
        WriteCase{"EmptyFile", "", "General", "skin", "1", "[General]\nskin=1\n"},
        WriteCase{"ReplaceKeepsSpellingAndNeighbours", "; mine\n[general]\n  SKIN = 3 \nx=1\n", "General", "skin",
                  "4", "; mine\n[general]\nSKIN=4\nx=1\n"},
        WriteCase{"ReplaceFirstOfDuplicates", "[S]\nk=1\nk=2\n", "S", "k", "9", "[S]\nk=9\nk=2\n"},
        WriteCase{"AddAfterLastEntry", "[S]\na=1\n; note\n\n[T]\nb=2\n", "S", "k", "v",
                  "[S]\na=1\n; note\nk=v\n\n[T]\nb=2\n"},
        WriteCase{"AddToEmptySection", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        WriteCase{"NewSectionAfterBlank", "[S]\na=1\n", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n"},
        WriteCase{"NewSectionNoDoubleBlank", "[S]\na=1\n\n", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n"},
        WriteCase{"KeepsUnknownLines", "junk line\n[S]\n???\nk=1\n", "S", "k", "2", "junk line\n[S]\n???\nk=2\n"},
        WriteCase{"KeepsCrLf", "[S]\r\nk=1\r\n", "S", "j", "2", "[S]\r\nk=1\r\nj=2\r\n"},
        WriteCase{"KeepsBom", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
        WriteCase{"ValueEndsAtLineBreak", "[S]\n", "S", "k", "one\r\n[Evil]\nx=1", "[S]\nk=one\n"},
        WriteCase{"AddsFinalBreak", "[S]\nk=1", "S", "k", "2", "[S]\nk=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, WrittenValuesReadBack) {
  IniFile ini;
  ini.Parse("[S]\nk=old\n");
  // Lower-case section and upper-case key names are written, then read back from a fresh parse of
  // the serialized text, so writing and reading share the same case rules.
  ini.WriteString("s", "K", "new value");
  ini.WriteInt("S", "n", -42);
  IniFile again;
  again.Parse(ini.Serialize());
  EXPECT_EQ(again.ReadString("S", "k", ""), "new value");
  EXPECT_EQ(again.ReadInt("S", "n", 0), -42);
}

}  // namespace
}  // namespace vistello::platform
