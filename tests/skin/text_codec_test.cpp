#include <gtest/gtest.h>

#include "skin/TextCodec.h"

namespace vistello::skin {
namespace {

TEST(TextCodec, ConvertsBothWays) {
  struct Row {
    const char* cp932;
    const char* utf8;
  };
  const Row rows[] = {
      {"", ""},
      {"Vistello 0.1", "Vistello 0.1"},
      {"\x93\x64\x91\xEC", "電卓"},
      {"\x83\x4B\x83\x89\x83\x58", "ガラス"},
      {"\xB6\xDE\xD7\xBD", "ｶﾞﾗｽ"},  // half-width katakana
      {"\x81\x60", "～"},             // the code page's own mapping of the wave dash
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Cp932ToUtf8(r.cp932), r.utf8) << r.utf8;
    EXPECT_EQ(Utf8ToCp932(r.utf8), r.cp932) << r.utf8;
  }
}

TEST(TextCodec, MarksWhatDoesNotConvert) {
  EXPECT_EQ(Cp932ToUtf8("a\x93"), "a?");          // a lead byte without its trail byte
  EXPECT_EQ(Cp932ToUtf8("\xA0z"), "?z");          // not a character of the code page
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");  // no Shift-JIS form
  EXPECT_EQ(Utf8ToCp932("\xE9"), "?");            // broken UTF-8
}

}  // namespace
}  // namespace vistello::skin
