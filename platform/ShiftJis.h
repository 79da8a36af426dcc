// Shift-JIS (code page 932) texts of the archive and the settings, and the
// UTF-8 the desktop shows. The program's one text codec, both directions.
#pragma once

#include <string>
#include <string_view>

namespace vistello::platform {

// One rule for malformed input, both directions: what does not convert
// becomes one "?" and the rest of the text still converts. A stray or cut
// Shift-JIS byte is one "?" (a lead byte with a bad trail byte may start a
// good pair at the trail). A well-formed UTF-8 character without a code
// page 932 form is one "?"; in broken UTF-8 every byte that starts no
// well-formed sequence is one "?".
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace vistello::platform
