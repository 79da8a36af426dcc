/*
 * Reads the text manifest line by line into an ArchiveWriter: `type FOURCC` starts a type, `entry
 * ID MODE FILE` adds an entry to the latest type, and `sub` and `tail` lines fill in the latest
 * entry. Types go to the writer as soon as they are read. Entries wait in a local list and reach
 * the writer only after every line has parsed, each paired with the index AddType returned for its
 * type. The tag, number and hex parsers are shared with the brsc command line.
 */
#include "tools/brsc/Manifest.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/FileIo.h"
#include "resutil/Bytes.h"

namespace vistello::brsc {

namespace {

// Loads a file through the platform reader, capped at kMaxToolInputSize; any status other than Ok
// counts as failure.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  return platform::ReadWholeFile(path.string(), kMaxToolInputSize, out) == platform::ReadStatus::Ok;
}

// Turns pairs of hex digits of either case into bytes, e.g. "0aFF" -> {0x0A, 0xFF}. A lone "-"
// gives no bytes, and an odd length or a non-hex digit fails. `out` is cleared first, so on
// failure it may hold a partial result.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out) {
  out.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned v = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const char c = text[k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

}  // namespace

// Only the length is checked; the four characters are packed by FourCC as they stand.
bool ParseFourCC(const std::string& text, std::uint32_t& tag) {
  if (text.size() != 4) return false;
  tag = FourCC(text);
  return true;
}

// Byte i of the tag comes from bits 8i upward, so the lowest byte is first in the text. If any
// byte is a space, a control character or non-ASCII, the whole tag is shown as eight hex digits
// instead.
std::string FourCCText(std::uint32_t tag) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(tag >> (8 * i));
    if (c < 0x21 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", tag);
      return hex;
    }
    s += c;
  }
  return s;
}

// Signs are refused up front because stoull would accept "-1" and wrap it to a huge value. A 0x or
// 0X prefix selects base 16, e.g. "0x1F" -> 31. Trailing junk (used short of the length) fails, as
// do values above 0xFFFFFFFF such as "4294967296".
bool ParseU32(const std::string& text, std::uint32_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  std::size_t used = 0;
  unsigned long long v = 0;
  try {
    v = std::stoull(text, &used, text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 16 : 10);
  } catch (...) {
    return false;
  }
  if (used != text.size() || v > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool LoadManifest(const std::string& manifestPath, ArchiveWriter& writer, std::string& error) {
  std::string text;
  if (platform::ReadWholeFile(manifestPath, kMaxToolInputSize, text) != platform::ReadStatus::Ok) {
    error = manifestPath + ": cannot read the manifest";
    return false;
  }
  std::istringstream in(text);
  // Relative paths resolve against the manifest's folder; for a bare manifest name the parent is
  // empty and they stay relative to the working folder.
  const std::filesystem::path base = std::filesystem::path(manifestPath).parent_path();
  auto resolve = [&base](const std::string& p) {
    const std::filesystem::path path(p);
    return path.is_absolute() ? path : base / path;
  };

  int typeIndex = -1;
  // Points at the last entry read so sub and tail lines can extend it. It is re-pointed after each
  // emplace_back because growth may move the list. A type line clears it, so sub and tail lines
  // cannot attach to an entry of an earlier type.
  ArchiveEntry* entry = nullptr;
  std::vector<std::pair<int, ArchiveEntry>> entries;  // added once all lines are read
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = manifestPath + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Drops a trailing carriage return so files with CRLF line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    // Blank lines and lines whose first word starts with # are skipped.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    if (keyword == "type") {
      std::string tag, extra;
      std::uint32_t fourcc = 0;
      if (!(words >> tag) || !ParseFourCC(tag, fourcc) || (words >> extra)) return fail("expected: type FOURCC");
      typeIndex = writer.AddType(fourcc);
      entry = nullptr;
    } else if (keyword == "entry") {
      if (typeIndex < 0) return fail("entry before any type");
      std::string id, mode, file, extra;
      ArchiveEntry e;
      std::uint32_t modeValue = 0;
      if (!(words >> id >> mode >> file) || (words >> extra)) return fail("expected: entry ID MODE FILE");
      if (!ParseU32(id, e.id)) return fail("bad entry id: " + id);
      // Only mode values 0 to 3 are accepted; larger ones are refused before the narrowing cast.
      if (!ParseU32(mode, modeValue) || modeValue > 3) return fail("mode must be 0-3: " + mode);
      e.mode = static_cast<std::uint8_t>(modeValue);
      // A FILE of "-" leaves the content empty.
      if (file != "-" && !ReadWholeFile(resolve(file), e.content)) return fail("cannot read " + resolve(file).string());
      entries.emplace_back(typeIndex, std::move(e));
      entry = &entries.back().second;
    } else if (keyword == "sub") {
      if (entry == nullptr) return fail("sub before any entry");
      std::string tag, kind;
      ArchiveSubChunk sub;
      if (!(words >> tag >> kind) || !ParseFourCC(tag, sub.tag)) return fail("expected: sub TAG text|hex|file ...");
      std::string value, pad, extra;
      if (kind == "text") {
        // Text takes the rest of the line after the kind, spaces included, and gets a terminating
        // zero byte, so at most 254 characters pass the 255-byte check below.
        std::getline(words >> std::ws, value);
        sub.data.assign(value.begin(), value.end());
        sub.data.push_back(0);
      } else if (kind == "hex" || kind == "file") {
        if (!(words >> value)) return fail("expected a value after " + kind);
        if (kind == "hex" && !ParseHex(value, sub.data)) return fail("bad hex: " + value);
        if (kind == "file" && !ReadWholeFile(resolve(value), sub.data)) return fail("cannot read " + resolve(value).string());
        std::uint32_t padValue = 0;
        // The optional pad value applies only to the hex and file kinds; text sub-chunks keep pad
        // 0.
        if (words >> pad) {
          if (!ParseU32(pad, padValue) || padValue > 255 || (words >> extra)) return fail("pad must be 0-255: " + pad);
        }
        sub.padLength = static_cast<std::uint8_t>(padValue);
      } else {
        return fail("sub-chunk kind must be text, hex or file: " + kind);
      }
      if (sub.data.size() > 255) return fail("sub-chunk data over 255 bytes");
      // The count is checked before the push, so 255 sub-chunks fit and the 256th fails.
      if (entry->subChunks.size() == 255) return fail("more than 255 sub-chunks");
      entry->subChunks.push_back(std::move(sub));
    } else if (keyword == "tail") {
      if (entry == nullptr) return fail("tail before any entry");
      std::string hex, extra;
      if (!(words >> hex) || !ParseHex(hex, entry->tail) || (words >> extra)) return fail("expected: tail HEX");
      if (entry->tail.size() > 255) return fail("tail over 255 bytes");
    } else {
      return fail("unknown keyword: " + keyword);
    }
  }
  // Reached only when every line parsed, so a failing manifest adds no entries, though any types
  // already added stay in the writer.
  for (auto& [t, e] : entries) writer.AddEntry(t, std::move(e));
  return true;
}

}  // namespace vistello::brsc
