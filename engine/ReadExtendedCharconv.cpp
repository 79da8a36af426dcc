#include <string>

#include "engine/ReadExtended.h"

namespace vistello {

// libstdc++ reads long double at its full precision on this system. It reads
// "inf" and "nan" up to a terminating zero, past `last`: such texts (rare)
// are read from a terminated copy.
std::from_chars_result ReadExtended(const char* first, const char* last, Extended& value, std::chars_format fmt) {
  const char c0 = first != last ? static_cast<char>(*first | 0x20) : '\0';
  if (c0 != 'i' && c0 != 'n') return std::from_chars(first, last, value, fmt);
  const std::string copy(first, last);
  const std::from_chars_result r = std::from_chars(copy.data(), copy.data() + copy.size(), value, fmt);
  return {first + (r.ptr - copy.data()), r.ec};
}

}  // namespace vistello
