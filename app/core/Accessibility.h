// What screen readers are told about the main window beyond its pictures:
// menu captions without their access-key marks, the access keys on their
// own, and the keys that press each button.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistello::skin {
class SkinLoader;
}

namespace vistello::app {

// The parts without a caption of their own are named by the text catalogue
// (TextId::DisplayName, JournalTextName, AboutPictureName).
// The one action of a button.
inline constexpr char kPressActionName[] = "Press";

// "バージョン情報...(&A)" -> "バージョン情報...", "Skin&0" -> "Skin0": the caption as
// it reads, without the access-key mark ("&&" stays one "&").
std::string CaptionName(std::string_view caption);
// The access key a caption marks ("A" for "...(&A)"); empty when it marks none.
std::string CaptionAccessKey(std::string_view caption);

// The names of the keys that press button `code` of the loaded skin, in
// character order: printable characters as themselves, the others by name
// ("Enter", "Backspace", "Escape", ...).
std::vector<std::string> ButtonKeyNames(const skin::SkinLoader& loader, int code);
// The name of key character `ch` as ButtonKeyNames gives it; empty for a
// character no key produces.
std::string KeyCharName(unsigned char ch);

}  // namespace vistello::app
