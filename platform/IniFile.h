// The settings file store: a Windows-style INI file held in memory with the
// reading rules of the private-profile functions, saved whole by atomic
// replacement. Texts are bytes; the store does not interpret their encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"

namespace vistello::platform {

// An integer value as the settings read it: decimal with an optional sign
// that fits 32 bits, or, for a text of more than two characters starting with
// "0x"/"0X", up to 32 bits of hexadecimal (0xFFFFFFFF reads as -1). Anything
// else, an empty text included, gives `fallback`.
std::int32_t ParseProfileInt(std::string_view text, std::int32_t fallback);

class IniFile {
 public:
  // Far beyond any real settings file; keeps a hostile one from taking the memory.
  static constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

  // Replaces the content with the file's. On failure the store is left empty.
  ReadStatus Load(const std::string& path);
  void Parse(std::string_view bytes);
  void Clear();

  // The file as it would be saved: every line kept as read except the
  // values written since, in the line-break style the file used.
  std::string Serialize() const;
  bool Save(const std::string& path) const { return WriteFileAtomically(path, Serialize()); }

  // Section and key names match without regard to ASCII case; of duplicate
  // sections or keys the first one counts. Values are trimmed of blanks.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  std::int32_t ReadInt(std::string_view section, std::string_view key, std::int32_t fallback) const;

  // Replaces the value of the key's first occurrence in place, or adds the
  // key at the end of the section's entries, or the section at the end of
  // the file. A value is one line: it ends before any line break it holds.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInt(std::string_view section, std::string_view key, std::int32_t value);

 private:
  enum class Kind : std::uint8_t { Other, Section, Entry };
  struct Line {
    std::string text;
    Kind kind = Kind::Other;
    // Section: the name; entry: the key. Offsets into `text`, trimmed.
    std::size_t nameBegin = 0, nameSize = 0;
    // Entry: the value, trimmed.
    std::size_t valueBegin = 0, valueSize = 0;
    std::string_view Name() const { return std::string_view(text).substr(nameBegin, nameSize); }
    std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueSize); }
  };
  static Line Classify(std::string text);
  std::optional<std::size_t> FindSection(std::string_view section) const;
  // End of the section that starts at `header`: the next header or the end.
  std::size_t SectionEnd(std::size_t header) const;
  std::optional<std::size_t> FindEntry(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
  bool bom_ = false;
  bool crlf_ = false;
};

}  // namespace vistello::platform
