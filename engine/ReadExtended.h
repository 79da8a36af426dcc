#pragma once
// The one primitive that turns decimal or hexadecimal digits into an Extended,
// with std::from_chars's contract: no leading space or sign, hex without its
// "0x", ptr past the last character used. Each system builds the source that
// is exact on it (CMake picks it).
#include <charconv>

#include "engine/Extended.h"

namespace vistello {

std::from_chars_result ReadExtended(const char* first, const char* last, Extended& value, std::chars_format fmt);

}  // namespace vistello
