// Conversions between the archive's Shift-JIS (code page 932) texts and the
// UTF-8 the GUI shows. One small seam so that another platform can supply its
// own converter.
#pragma once

#include <string>
#include <string_view>

namespace vistello::skin {

// Bytes that do not convert become "?"; the result is never longer than needed.
std::string Cp932ToUtf8(std::string_view cp932);
// Characters without a code page 932 form become "?".
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace vistello::skin
