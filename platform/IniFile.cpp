/*
 * Keeps an INI file as its list of lines, each stored verbatim with the offsets of its name and
 * value, so that writing one entry leaves comments, blanks, order and spacing elsewhere unchanged.
 * Parse splits the bytes into lines and Classify tags each as a section header, an entry or plain
 * text. Lookups match a header by name without regard to ASCII case and scan entries up to the
 * next header; WriteString rewrites a matching entry in place or inserts one. Serialize rebuilds
 * the text with the byte-order mark and the line-ending style first seen.
 */
#include "platform/IniFile.h"

#include <limits>

namespace vistello::platform {
namespace {

// No CR or LF: Parse has already split lines on them.
constexpr std::string_view kBlanks = " \t\v\f";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// ASCII only, so bytes of multibyte text compare exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Trimmed range [begin, end) of text[from, to).
std::pair<std::size_t, std::size_t> Trim(std::string_view text, std::size_t from, std::size_t to) {
  while (from < to && kBlanks.find(text[from]) != std::string_view::npos) ++from;
  while (to > from && kBlanks.find(text[to - 1]) != std::string_view::npos) --to;
  return {from, to};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t ParseProfileInt(std::string_view t, std::int32_t fallback) {
  // Hex is read as 32 bits and reinterpreted: "0xFFFFFFFF" gives -1, while "0x" alone falls to the
  // decimal path and fails on the 'x'.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    std::uint64_t v = 0;
    for (std::size_t i = 2; i < t.size(); ++i) {
      const int d = HexDigit(t[i]);
      if (d < 0) return fallback;
      v = (v << 4) | static_cast<unsigned>(d);
      if (v > 0xFFFFFFFFu) return fallback;
    }
    return static_cast<std::int32_t>(v);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // An empty value or a lone sign gives the fallback, as does any blank or stray character.
  if (i == t.size()) return fallback;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return fallback;
    v = v * 10 + (t[i] - '0');
    // The bound is 2^31 so "-2147483648" gets through; "2147483648" is caught after the sign is
    // applied.
    if (v > std::int64_t{1} << 31) return fallback;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return fallback;
  return static_cast<std::int32_t>(v);
}

IniFile::Line IniFile::Classify(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string_view t = line.text;
  const auto [begin, end] = Trim(t, 0, t.size());
  // Blank and comment lines stay plain text and are written back unchanged.
  if (begin == end || t[begin] == ';' || t[begin] == '#') return line;
  if (t[begin] == '[') {
    const auto close = t.find(']', begin + 1);
    // A '[' without ']' is plain text; anything after ']' is ignored.
    if (close == std::string_view::npos) return line;
    const auto [nb, ne] = Trim(t, begin + 1, close);
    line.kind = Kind::Section;
    line.nameBegin = nb;
    line.nameSize = ne - nb;
    return line;
  }
  // The first '=' splits the line: "a = b=c" gives key "a" and value "b=c".
  const auto eq = t.find('=', begin);
  if (eq == std::string_view::npos) return line;
  const auto [kb, ke] = Trim(t, begin, eq);
  // "=x" with no key stays plain text.
  if (kb == ke) return line;
  const auto [vb, ve] = Trim(t, eq + 1, t.size());
  line.kind = Kind::Entry;
  line.nameBegin = kb;
  line.nameSize = ke - kb;
  line.valueBegin = vb;
  line.valueSize = ve - vb;
  return line;
}

void IniFile::Clear() {
  lines_.clear();
  bom_ = false;
  crlf_ = false;
}

ReadStatus IniFile::Load(const std::string& path) {
  Clear();
  std::string bytes;
  const ReadStatus status = ReadWholeFile(path, kMaxFileSize, bytes);
  if (status == ReadStatus::Ok) Parse(bytes);
  return status;
}

void IniFile::Parse(std::string_view bytes) {
  Clear();
  // The mark is remembered and stripped, so it never joins the first line's name.
  if (bytes.substr(0, kBom.size()) == kBom) {
    bom_ = true;
    bytes.remove_prefix(kBom.size());
  }
  bool styleKnown = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Lines end at CR LF, LF or a lone CR, so no value ever holds a line break.
    const auto brk = bytes.find_first_of("\r\n", pos);
    const std::size_t end = brk == std::string_view::npos ? bytes.size() : brk;
    lines_.push_back(Classify(std::string(bytes.substr(pos, end - pos))));
    if (brk == std::string_view::npos) break;
    // CR LF is one break; the first break decides crlf_, and a lone CR counts as LF style.
    const bool pair = bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n';
    if (!styleKnown) {
      crlf_ = pair;
      styleKnown = true;
    }
    // Bytes ending in a break add no empty last line; Serialize adds the break back.
    pos = brk + (pair ? 2 : 1);
  }
}

std::string IniFile::Serialize() const {
  // Every line, the last included, ends with the chosen break, so mixed endings come out uniform.
  const std::string_view nl = crlf_ ? "\r\n" : "\n";
  std::size_t size = bom_ ? kBom.size() : 0;
  for (const Line& l : lines_) size += l.text.size() + nl.size();
  std::string out;
  out.reserve(size);
  if (bom_) out += kBom;
  for (const Line& l : lines_) {
    out += l.text;
    out += nl;
  }
  return out;
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && EqualsIgnoringCase(lines_[i].Name(), section)) return i;
  return std::nullopt;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

std::optional<std::size_t> IniFile::FindEntry(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const std::size_t end = SectionEnd(*header);
  // Only the first matching key in the first matching section is found.
  for (std::size_t i = *header + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Entry && EqualsIgnoringCase(lines_[i].Name(), key)) return i;
  return std::nullopt;
}

std::optional<std::string_view> IniFile::Find(std::string_view section, std::string_view key) const {
  const auto i = FindEntry(section, key);
  if (!i) return std::nullopt;
  return lines_[*i].Value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const auto v = Find(section, key);
  return std::string(v ? *v : fallback);
}

std::int32_t IniFile::ReadInt(std::string_view section, std::string_view key, std::int32_t fallback) const {
  const auto v = Find(section, key);
  return v ? ParseProfileInt(*v, fallback) : fallback;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Cut at the first line break, which would otherwise split the entry into two lines on the next
  // load.
  value = value.substr(0, value.find_first_of("\r\n"));
  if (const auto i = FindEntry(section, key)) {
    const std::string name(lines_[*i].Name());
    // The stored name keeps its spelling, but the line is rebuilt as "name=value", dropping its
    // former spacing.
    lines_[*i] = Classify(name + "=" + std::string(value));
    return;
  }
  Line entry = Classify(std::string(key) + "=" + std::string(value));
  if (const auto header = FindSection(section)) {
    // After the section's last non-blank line, so blank separators stay between sections.
    std::size_t at = SectionEnd(*header);
    while (at > *header + 1) {
      const std::string_view t = lines_[at - 1].text;
      if (t.find_first_not_of(kBlanks) != std::string_view::npos) break;
      --at;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return;
  }
  // A blank line goes before a new section unless the file is empty or already ends blank.
  if (!lines_.empty() && lines_.back().text.find_first_not_of(kBlanks) != std::string::npos)
    lines_.push_back(Line{});
  lines_.push_back(Classify("[" + std::string(section) + "]"));
  lines_.push_back(std::move(entry));
}

void IniFile::WriteInt(std::string_view section, std::string_view key, std::int32_t value) {
  // Written in decimal, which ParseProfileInt reads back to the same value.
  WriteString(section, key, std::to_string(value));
}

}  // namespace vistello::platform
