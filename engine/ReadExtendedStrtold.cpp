#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/ReadExtended.h"

namespace vistello {

// mingw-w64's libstdc++ reads long double through double, losing the last
// 11 bits; its strtold is exact. strtold follows the C locale's decimal point:
// the Windows program never calls setlocale, so that locale stays "C".
std::from_chars_result ReadExtended(const char* first, const char* last, Extended& value, std::chars_format fmt) {
  const std::from_chars_result invalid{first, std::errc::invalid_argument};
  if (first == last) return invalid;
  // from_chars takes neither leading space nor a sign; strtold would.
  const unsigned char c0 = static_cast<unsigned char>(*first);
  if (std::isspace(c0) || c0 == '+' || c0 == '-') return invalid;
  const bool hex = fmt == std::chars_format::hex;
  if (!hex && c0 == '0' && last - first > 1 && (first[1] == 'x' || first[1] == 'X')) {
    value = 0;  // from_chars reads no prefix outside hex: the "0" alone
    return {first + 1, std::errc{}};
  }
  // strtold needs its "0x" back, but not before "inf" or "nan".
  const bool prefix = hex && (std::isxdigit(c0) || c0 == '.');
  // Numbers typed or stored are short; a longer text costs one allocation.
  char small[128];
  std::string large;
  const std::size_t n = static_cast<std::size_t>(last - first);
  const std::size_t lead = prefix ? 2 : 0;
  char* buf = small;
  if (n + lead + 1 > sizeof small) {
    large.resize(n + lead + 1);
    buf = large.data();
  }
  if (prefix) {
    buf[0] = '0';
    buf[1] = 'x';
  }
  for (std::size_t i = 0; i < n; ++i) buf[lead + i] = first[i];
  buf[lead + n] = '\0';

  char* end = nullptr;
  errno = 0;
  const long double v = std::strtold(buf, &end);
  const int err = errno;
  const std::ptrdiff_t used = (end - buf) - static_cast<std::ptrdiff_t>(lead);
  if (end == buf || used <= 0) return invalid;
  const char* ptr = first + used;
  // Same outcome as libstdc++'s from_chars: overflow and underflow (a
  // subnormal result too) are out of range and leave the value alone.
  if (err == ERANGE) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc{}};
}

}  // namespace vistello
