// Conversions between the archive's Shift-JIS (code page 932) texts and the
// UTF-8 the GUI shows. The skin code's one seam to the platform's codec, so
// that the skin library names no converter of its own.
#pragma once

#include <string>
#include <string_view>

namespace vistello::skin {

// As platform/ShiftJis.h: what does not convert becomes "?", the rest still converts.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace vistello::skin
