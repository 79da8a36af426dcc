/*
 * Turns menu captions and skin key tables into what a screen reader is told. MarkAt finds a
 * caption's access-key mark, either a trailing "(&X)" or the first "&" that is not doubled.
 * CaptionName and CaptionAccessKey both build on it, and Unescape turns each "&&" into one "&".
 * ButtonKeyNames asks the loader about each key byte and names the ones that match through
 * KeyCharName.
 */
#include "app/core/Accessibility.h"

#include "engine/ButtonCodes.h"
#include "platform/ShiftJis.h"
#include "skin/SkinLoader.h"

namespace vistello::app {
namespace {

// Where the access-key mark of `caption` starts and how long it is: "(&X)"
// at the end, else a single "&" before a character; npos when there is none.
std::size_t MarkAt(std::string_view caption, std::size_t& length) {
  // The trailing form needs at least four characters and a key other than '&', so "(&&)" is not a
  // mark. For example, "Skin(&A)" gives start 4 and length 4.
  if (caption.size() >= 4 && caption.substr(caption.size() - 4, 2) == "(&" && caption.back() == ')' &&
      caption[caption.size() - 2] != '&') {
    length = 4;
    return caption.size() - 4;
  }
  // A '&' in the last position marks nothing, because the loop stops one short of the end.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // "&&" is an escaped ampersand, so the pair is skipped and its second '&' cannot start a mark.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    length = 1;
    return i;
  }
  return std::string_view::npos;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
  }
  return out;
}

}  // namespace

std::string CaptionName(std::string_view caption) {
  std::size_t length = 0;
  const std::size_t at = MarkAt(caption, length);
  if (at == std::string_view::npos) return Unescape(caption);
  // The "(&X)" form drops the whole parenthesis. The single form drops only the '&', so "&Copy"
  // becomes "" + "Copy".
  if (length == 4) return Unescape(caption.substr(0, at));
  return Unescape(caption.substr(0, at)) + Unescape(caption.substr(at + 1));
}

std::string CaptionAccessKey(std::string_view caption) {
  std::size_t length = 0;
  const std::size_t at = MarkAt(caption, length);
  // The key starts right after the '&': two bytes into "(&X)", or one byte after a single '&'.
  if (at == std::string_view::npos) return {};
  // The key is one character, which may take more than one UTF-8 byte.
  const std::size_t key = at + (length == 4 ? 2 : 1);
  std::size_t end = key + 1;
  while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) ++end;
  return std::string(caption.substr(key, end - key));
}

std::string KeyCharName(unsigned char ch) {
  switch (ch) {
    case kKeyBackspace: return "Backspace";
    case kKeyTab: return "Tab";
    case kKeyEnter: return "Enter";
    case kKeyInsert: return "Insert";
    case kKeyEscape: return "Escape";
    case kKeyRight: return "Right";
    case kKeyLeft: return "Left";
    case kKeyUp: return "Up";
    case kKeyDown: return "Down";
    case kKeySpace: return "Space";
    case kKeyDelete: return "Delete";
    default: break;
  }
  // Printable ASCII other than space (named above) and DEL names itself.
  if (ch > 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
  // Half-width katakana: one Shift-JIS byte each.
  if (ch >= 0xA1 && ch <= 0xDF) return platform::Cp932ToUtf8(std::string(1, static_cast<char>(ch)));
  return {};
}

std::vector<std::string> ButtonKeyNames(const skin::SkinLoader& loader, int code) {
  std::vector<std::string> names;
  if (code < 0) return names;
  // Every byte from 1 to 255 is tried, so the names come out in byte order. Byte 0 is never asked,
  // and a byte that maps to the button but has no name is left out.
  for (int ch = 1; ch < 256; ++ch) {
    if (loader.ButtonForKey(static_cast<std::uint8_t>(ch)) != code) continue;
    std::string name = KeyCharName(static_cast<unsigned char>(ch));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace vistello::app
