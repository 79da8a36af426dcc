// The skin code's text seam reaches the platform's codec, malformed input included.
#include <gtest/gtest.h>

#include "platform/ShiftJis.h"
#include "skin/TextCodec.h"

namespace vistello::skin {
namespace {

TEST(TextCodec, IsThePlatformCodec) {
  const char* const texts[] = {
      "",
      "Vistello 0.1",
      "\x83\x4B\x83\x89\x83\x58",  // ガラス in code page 932
      "ガラス",
      "a\x93",                     // a cut lead byte
      "\xA0z",                     // not a character of the code page
      "a\xF0\x9F\x98\x80" "b",     // UTF-8 without a Shift-JIS form
      "\xE9" "ab",                 // broken UTF-8
  };
  for (const char* t : texts) {
    EXPECT_EQ(Cp932ToUtf8(t), platform::Cp932ToUtf8(t)) << t;
    EXPECT_EQ(Utf8ToCp932(t), platform::Utf8ToCp932(t)) << t;
  }
  EXPECT_EQ(Cp932ToUtf8("\x83\x4B\x83\x89\x83\x58"), "ガラス");
  EXPECT_EQ(Utf8ToCp932("\xE9" "ab"), "?ab");
}

}  // namespace
}  // namespace vistello::skin
