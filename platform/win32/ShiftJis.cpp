// Shift-JIS through the system's code page 932.
#include "platform/ShiftJis.h"

#include "platform/win32/Cp932.h"

namespace vistello::platform {

std::string Cp932ToUtf8(std::string_view cp932) { return win32::Cp932ToUtf8(cp932); }

std::string Utf8ToCp932(std::string_view utf8) { return win32::Utf8ToCp932(utf8); }

}  // namespace vistello::platform
