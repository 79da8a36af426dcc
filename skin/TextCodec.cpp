/*
 * Forwards both conversions unchanged to the platform's Shift-JIS codec.
 */
#include "skin/TextCodec.h"

#include "platform/ShiftJis.h"

namespace vistello::skin {

std::string Cp932ToUtf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
std::string Utf8ToCp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace vistello::skin
