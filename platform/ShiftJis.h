// Shift-JIS (code page 932) texts of the archive and the settings, and the
// UTF-8 the desktop shows.
#pragma once

#include <string>
#include <string_view>

namespace vistello::platform {

// Each byte or character that does not convert becomes "?"; the rest of the
// text still converts.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace vistello::platform
