#include "platform/ShiftJis.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>

namespace vistello::platform {
namespace {

// Bytes to step over after an unconvertible character: one for a stray
// Shift-JIS byte (a lead byte with a bad trail byte may start a good pair
// at the trail), the whole sequence for a UTF-8 character without a code
// page 932 form.
std::size_t SkipLength(std::string_view rest, bool utf8) {
  if (!utf8) return 1;
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  // Only a well-formed sequence is skipped whole.
  for (std::size_t i = 1; i < n; ++i)
    if (i >= rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 1;
  return n;
}

std::string Convert(std::string_view in, const char* to, const char* from, bool utf8Input) {
  std::string out;
  if (in.empty()) return out;
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : in) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    const std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (a character cut off at the end).
    const std::size_t skip = std::min(SkipLength(std::string_view(src, srcLeft), utf8Input), srcLeft);
    src += skip;
    srcLeft -= skip;
    if (used == out.size()) out.resize(out.size() * 2);
    out[used++] = '?';
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  ::iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932", false); }
std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", true); }

}  // namespace vistello::platform
