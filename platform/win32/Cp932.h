// Shift-JIS (code page 932) <-> UTF-8 through the system's code page 932
// tables, one character at a time, so that a byte or character that does not
// convert becomes "?" and the rest still converts. Shared by the platform
// layer and the skin library's text codec on Windows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vistello::platform::win32 {

inline void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of the well-formed UTF-8 sequence at the start of `in` and
// its length; length 0 for an ill-formed start (overlong, surrogate, cut).
inline unsigned DecodeUtf8(std::string_view in, std::size_t& length) {
  length = 0;
  const auto b0 = static_cast<unsigned char>(in[0]);
  unsigned cp = 0;
  std::size_t n = 0;
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (in.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  const unsigned minimum = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  length = n;
  return cp;
}

inline bool LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

inline std::string Cp932ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const int n = LeadByte(b) ? 2 : (b >= 0xA1 && b <= 0xDF) ? 1 : 0;
    wchar_t w[2] = {};
    // A lead byte with a bad trail byte: only the lead byte is marked, the
    // trail byte may start a good character.
    if (n > 0 && i + static_cast<std::size_t>(n) <= in.size() &&
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in.data() + i, n, w, 2) == 1) {
      AppendUtf8(out, static_cast<unsigned>(w[0]));
      i += static_cast<std::size_t>(n);
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

inline std::string Utf8ToCp932(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = 0;
    const unsigned cp = DecodeUtf8(in.substr(i), length);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    i += length;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    const wchar_t w = static_cast<wchar_t>(cp);
    const int n = cp < 0x10000 ? WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &w, 1, bytes, sizeof bytes, nullptr,
                                                     &usedDefault)
                               : 0;
    if (n <= 0 || usedDefault) {
      out += '?';
    } else {
      out.append(bytes, static_cast<std::size_t>(n));
    }
  }
  return out;
}

}  // namespace vistello::platform::win32
