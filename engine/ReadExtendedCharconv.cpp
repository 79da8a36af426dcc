#include "engine/ReadExtended.h"

namespace vistello {

// libstdc++ reads long double at its full precision on this system.
std::from_chars_result ReadExtended(const char* first, const char* last, Extended& value, std::chars_format fmt) {
  return std::from_chars(first, last, value, fmt);
}

}  // namespace vistello
