// The system's code page 932 behind the TextCodec seam.
#include "platform/win32/Cp932.h"
#include "skin/TextCodec.h"

namespace vistello::skin {

std::string Cp932ToUtf8(std::string_view cp932) { return platform::win32::Cp932ToUtf8(cp932); }

std::string Utf8ToCp932(std::string_view utf8) { return platform::win32::Utf8ToCp932(utf8); }

}  // namespace vistello::skin
