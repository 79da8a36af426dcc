/*
 * Reads the skin sources of a folder and turns them into archive content. Ini splits a description
 * file into sections of key/value lines with their line numbers, and keeps only the first error
 * raised by any step. SectionReader reads typed values from one section and remembers each key it
 * was asked for; its Done rejects any key left unasked. ReadSkinIni and ReadInitSource drive these
 * readers over skin.ini and init.ini, checking ranges, files and Shift-JIS text. BuildSkinRecord
 * and BuildInitRecord lay the results out as zero-filled binary records, and PlanSkinArchive
 * orders everything into entries with ids derived from each skin's slot.
 */
#include "skin/authoring/SkinSource.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/ButtonCodes.h"
#include "platform/FileIo.h"
#include "platform/ShiftJis.h"
#include "skin/ResourceTypes.h"

namespace vistello::skin {
namespace {

namespace fs = std::filesystem;

// A description file is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxDescriptionSize = std::size_t{1} << 20;

// line is the source line, used to place error messages at the key.
struct IniEntry {
  std::string key;
  std::string value;
  int line = 0;
};

// line is the header's line; messages about a missing or unknown key point there.
struct IniSection {
  std::string name;
  int line = 0;
  std::vector<IniEntry> entries;
};

// Only spaces and tabs are trimmed; an all-blank string gives an empty result.
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// Words separated by commas and/or blanks.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    // Runs of separators produce no empty words; for example, "1,, 2" gives "1" and "2".
    if (c == ',' || c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// A 0x or 0X prefix switches to base 16 only when a digit follows, so "0x1F" gives 31. "0x" alone
// is read in base 10 and fails at the x.
bool ToInt(std::string_view s, long long& v) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v, base);
  // The whole text must be consumed; trailing characters, empty text or a value beyond long long
  // all fail.
  return ec == std::errc() && p == end && !s.empty();
}

// One description file: its sections, and the first problem found in it.
class Ini {
 public:
  // Records the file's path for messages, then reads the whole file up to kMaxDescriptionSize.
  // Returns false at the first problem, leaving the sections read so far.
  bool Load(const std::string& path) {
    path_ = path;
    std::string text;
    if (platform::ReadWholeFile(path, kMaxDescriptionSize, text) != platform::ReadStatus::Ok) {
      return Fail(0, "cannot be read");
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // A UTF-8 byte order mark is removed from the first line only.
      if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      // A trailing CR is removed, so CRLF files read like LF files.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string t = Trim(line);
      // Blank lines and lines starting with ; or # are skipped after trimming.
      if (t.empty() || t[0] == ';' || t[0] == '#') continue;
      if (t.front() == '[') {
        if (t.back() != ']') return Fail(number, "a section name must end with ']'");
        IniSection s;
        s.name = Trim(std::string_view(t).substr(1, t.size() - 2));
        s.line = number;
        for (const IniSection& other : sections_) {
          if (other.name == s.name) return Fail(number, "section [" + s.name + "] appears twice");
        }
        sections_.push_back(std::move(s));
        continue;
      }
      // Splits at the first '=', so a value may itself contain '='.
      const auto eq = t.find('=');
      if (eq == std::string::npos) return Fail(number, "expected key = value");
      // A key before any section header is refused rather than dropped.
      if (sections_.empty()) return Fail(number, "a key outside any section");
      IniEntry e{Trim(std::string_view(t).substr(0, eq)), Trim(std::string_view(t).substr(eq + 1)), number};
      // One enclosing pair of double quotes is removed, so a quoted value can keep its outer
      // blanks; "" becomes empty.
      if (e.value.size() >= 2 && e.value.front() == '"' && e.value.back() == '"') e.value = e.value.substr(1, e.value.size() - 2);
      for (const IniEntry& other : sections_.back().entries) {
        if (other.key == e.key) return Fail(number, "key '" + e.key + "' appears twice");
      }
      sections_.back().entries.push_back(std::move(e));
    }
    return true;
  }

  // Keeps only the first message, formatted as path, then ":line" when line is positive, then ":
  // what". Always returns false, so callers can return its result.
  bool Fail(int line, const std::string& what) {
    if (error_.empty()) {
      error_ = path_;
      if (line > 0) error_ += ":" + std::to_string(line);
      error_ += ": " + what;
    }
    return false;
  }

  const std::vector<IniSection>& Sections() const { return sections_; }
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  std::vector<IniSection> sections_;
  std::string error_;
};

// Reads the keys of one section, refusing keys it does not know.
class SectionReader {
 public:
  // section may be null for an absent section; every key then reads as absent, and Done accepts.
  SectionReader(Ini& ini, const IniSection* section) : ini_(ini), section_(section) {}

  // A key that is found is recorded as asked for, which is what Done checks against.
  const IniEntry* Find(const std::string& key) {
    if (section_ == nullptr) return nullptr;
    for (const IniEntry& e : section_->entries) {
      if (e.key == key) {
        known_.push_back(key);
        return &e;
      }
    }
    return nullptr;
  }

  bool Missing(const std::string& key) {
    // Without a section, the message has no line number and names the section "?".
    const int line = section_ ? section_->line : 0;
    return ini_.Fail(line, "[" + (section_ ? section_->name : std::string("?")) + "] needs '" + key + "'");
  }

  // An absent optional key leaves out unchanged, so the caller's initial value acts as the
  // default. Every range passed here fits in an int.
  bool Int(const std::string& key, long long lo, long long hi, int& out, bool required) {
    const IniEntry* e = Find(key);
    if (e == nullptr) return required ? Missing(key) : true;
    long long v = 0;
    if (!ToInt(e->value, v) || v < lo || v > hi) {
      return ini_.Fail(e->line, "'" + key + "' must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    out = static_cast<int>(v);
    return true;
  }

  // `count` numbers, each within the signed 16-bit range.
  // `out` is left empty when an optional key is absent.
  bool Ints(const std::string& key, std::size_t count, std::vector<int>& out, bool required) {
    out.clear();
    const IniEntry* e = Find(key);
    if (e == nullptr) return required ? Missing(key) : true;
    const auto words = Words(e->value);
    for (const std::string& w : words) {
      long long v = 0;
      // Reading stops at the first bad word; the count check below then catches it.
      if (!ToInt(w, v) || v < -32768 || v > 32767) break;
      out.push_back(static_cast<int>(v));
    }
    // Both sizes must match count. With count 3, "1 2 x" gives two numbers from three words, and
    // "1 2 3 4" gives four of each; both are refused.
    if (out.size() != count || words.size() != count) {
      return ini_.Fail(e->line, "'" + key + "' takes " + std::to_string(count) + " numbers");
    }
    return true;
  }

  bool Flag(const std::string& key, bool& out) {
    // Starts from the current value, so an absent key keeps the caller's default; only 0 and 1 are
    // accepted.
    int v = out ? 1 : 0;
    if (!Int(key, 0, 1, v, false)) return false;
    out = v != 0;
    return true;
  }

  // Like Find, marks the key as asked for; absent keys give nullptr.
  const std::string* Text(const std::string& key) {
    const IniEntry* e = Find(key);
    return e ? &e->value : nullptr;
  }

  // Does not mark the key as asked for. An absent key falls back to the section header's line, and
  // a missing section to 0.
  int LineOf(const std::string& key) {
    if (section_ != nullptr) {
      for (const IniEntry& e : section_->entries) {
        if (e.key == key) return e.line;
      }
    }
    return section_ ? section_->line : 0;
  }

  // Every key of the section must have been asked for.
  bool Done() {
    if (section_ == nullptr) return true;
    // Reports only the first unasked key in file order.
    for (const IniEntry& e : section_->entries) {
      if (std::find(known_.begin(), known_.end(), e.key) == known_.end()) {
        return ini_.Fail(e.line, "unknown key '" + e.key + "' in [" + section_->name + "]");
      }
    }
    return true;
  }

 private:
  Ini& ini_;
  const IniSection* section_;
  std::vector<std::string> known_;
};

// Load refuses duplicate section names, so the first match is the only one.
const IniSection* FindSection(const Ini& ini, const std::string& name) {
  for (const IniSection& s : ini.Sections()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Matches only these exact lowercase words; out is untouched on false.
bool ParseStorage(const std::string& word, Storage& out) {
  if (word == "plain") out = Storage::Plain;
  else if (word == "lzss") out = Storage::Lzss;
  else if (word == "jpeg") out = Storage::Jpeg;
  else return false;
  return true;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // Anything but an existing regular file, including errors, gives false.
  return fs::is_regular_file(path, ec);
}

// Joins file onto dir and normalises it; an absolute file replaces dir, as std::filesystem's
// operator/ does.
std::string Resolve(const std::string& dir, const std::string& file) { return (fs::path(dir) / file).lexically_normal().string(); }

bool ReadPicture(Ini& ini, SectionReader& r, const std::string& dir, const std::string& key,
                 std::optional<PictureSource>& out, bool required) {
  const std::string* v = r.Text(key);
  if (v == nullptr) return required ? r.Missing(key) : true;
  const auto words = Words(*v);
  PictureSource p;
  // One word gives a file with the default storage; a second word must name the storage.
  if (words.empty() || words.size() > 2 || (words.size() == 2 && !ParseStorage(words[1], p.storage))) {
    return ini.Fail(r.LineOf(key), "'" + key + "' takes a PNG file and optionally plain, lzss or jpeg");
  }
  p.path = Resolve(dir, words[0]);
  // The file's existence is checked here, so a missing file fails during reading rather than at
  // packing.
  if (!FileExists(p.path)) return ini.Fail(r.LineOf(key), "no file " + p.path);
  out = p;
  return true;
}

// A Shift-JIS text that must fit a field with its terminating zero.
bool ReadText(Ini& ini, SectionReader& r, const std::string& key, std::size_t field, std::string& out) {
  const std::string* v = r.Text(key);
  if (v == nullptr) return true;
  // Text is accepted only if it converts to Shift-JIS and back to the same UTF-8.
  const std::string sjis = platform::Utf8ToCp932(*v);
  if (platform::Cp932ToUtf8(sjis) != *v) return ini.Fail(r.LineOf(key), "'" + key + "' has characters without a Shift-JIS form");
  // The field includes the terminating zero, so a field of 32 bytes accepts at most 31 bytes of
  // text.
  if (sjis.size() + 1 > field) {
    return ini.Fail(r.LineOf(key), "'" + key + "' is " + std::to_string(sjis.size()) + " bytes in Shift-JIS; at most " +
                                       std::to_string(field - 1) + " fit");
  }
  out = sjis;
  return true;
}

// Built once on first use; names match only in exact lowercase.
const std::map<std::string, int>& ButtonNames() {
  static const std::map<std::string, int> names = {
      {"hexa", kCodeHexA}, {"hexb", kCodeHexB}, {"hexc", kCodeHexC}, {"hexd", kCodeHexD}, {"hexe", kCodeHexE},
      {"hexf", kCodeHexF}, {"point", kCodePoint}, {"add", kCodeAdd}, {"subtract", kCodeSubtract},
      {"multiply", kCodeMultiply}, {"divide", kCodeDivide}, {"equals", kCodeEquals}, {"allclear", kCodeAllClear},
      {"clear", kCodeClear}, {"sqrt", kCodeSquareRoot}, {"sign", kCodeSignChange}, {"percent", kCodePercent},
      {"zeros", kCodeZeros}, {"memoryclear", kCodeMemoryClear}, {"memoryrecall", kCodeMemoryRecall},
      {"memoryadd", kCodeMemoryAdd}, {"memorysubtract", kCodeMemorySubtract}, {"backspace", kCodeBackspace},
  };
  return names;
}

// Key names are matched case-sensitively, as written here.
const std::map<std::string, std::uint8_t>& KeyNames() {
  static const std::map<std::string, std::uint8_t> names = {
      {"Enter", kKeyEnter}, {"Escape", kKeyEscape}, {"Backspace", kKeyBackspace}, {"Delete", kKeyDelete},
      {"Tab", kKeyTab},     {"Space", kKeySpace},   {"Insert", kKeyInsert},       {"Left", kKeyLeft},
      {"Up", kKeyUp},       {"Right", kKeyRight},   {"Down", kKeyDown},
  };
  return names;
}

// Tries three forms in order: a single printable character, a key name, then a hexadecimal code.
bool ParseKey(const std::string& word, std::uint8_t& out) {
  const auto c = static_cast<unsigned char>(word.empty() ? 0 : word[0]);
  // Codes strictly between space and delete count as printable. So "0" is the key for the digit 0,
  // and "," is a key of its own.
  if (word.size() == 1 && c > kKeySpace && c < kKeyDelete) {  // printable: the character itself
    out = static_cast<std::uint8_t>(word[0]);
    return true;
  }
  if (auto it = KeyNames().find(word); it != KeyNames().end()) {
    out = it->second;
    return true;
  }
  long long v = 0;
  // Only the 0x form is accepted here, from 1 to 255; "0x0D" gives 13, while the decimal "13" is
  // not a key.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') && ToInt(word, v) && v > 0 && v < 256) {
    out = static_cast<std::uint8_t>(v);
    return true;
  }
  return false;
}

// The section id is either a button name or a number from 0 to kMaxSlots minus 1; the code then
// selects the slot in the record.
bool ReadButton(Ini& ini, const IniSection& section, const std::string& id, const std::string& dir, ButtonSource& b) {
  long long code = -1;
  if (auto it = ButtonNames().find(id); it != ButtonNames().end()) code = it->second;
  else if (!ToInt(id, code)) code = -1;
  if (code < 0 || code >= kMaxSlots) return ini.Fail(section.line, "[" + section.name + "]: not a button code (0-47) or name");
  b.code = static_cast<int>(code);
  SectionReader r(ini, &section);
  // Without 'keys', key1 and key2 keep their defaults; a single key sets key2 to 0.
  if (const std::string* keys = r.Text("keys")) {
    // Blanks separate keys; a comma is a key of its own.
    std::vector<std::string> list;
    std::istringstream in(*keys);
    // Whitespace alone splits here, so "a,b" is one word and is refused.
    for (std::string w; in >> w;) list.push_back(w);
    if (list.size() > 2) return ini.Fail(r.LineOf("keys"), "'keys' takes at most two keys");
    std::uint8_t k[2] = {0, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!ParseKey(list[i], k[i])) return ini.Fail(r.LineOf("keys"), "'" + list[i] + "' is not a key");
    }
    b.key1 = k[0];
    b.key2 = k[1];
  }
  std::vector<int> v;
  if (!r.Ints("rect", 4, v, true)) return false;
  b.x = v[0], b.y = v[1], b.width = v[2], b.height = v[3];
  // A zero or negative width or height is refused here; the position may be negative.
  if (b.width <= 0 || b.height <= 0) return ini.Fail(r.LineOf("rect"), "a button needs a width and a height");
  if (!r.Ints("sheet", 2, v, true)) return false;
  b.sheetX = v[0], b.sheetY = v[1];
  if (const std::string* sounds = r.Text("sounds")) {
    // Every path is resolved and must exist before the count limit is checked.
    for (const std::string& w : Words(*sounds)) {
      b.sounds.push_back(Resolve(dir, w));
      if (!FileExists(b.sounds.back())) return ini.Fail(r.LineOf("sounds"), "no file " + b.sounds.back());
    }
    if (b.sounds.size() > kSoundsPerButton) return ini.Fail(r.LineOf("sounds"), "a button takes at most five sounds");
  }
  return r.Done();
}

bool ReadSkinIni(Ini& ini, const std::string& dir, SkinSource& s) {
  // A path ending in a separator has an empty file name, so the parent's name is used;
  // "skins/blue/" gives "blue".
  s.folder = fs::path(dir).filename().string();
  if (s.folder.empty()) s.folder = fs::path(dir).parent_path().filename().string();
  // Section names are checked first, so an unknown section is reported before any key problem.
  for (const IniSection& sec : ini.Sections()) {
    static const char* kKnown[] = {"skin", "pictures", "layout", "cells", "pack"};
    const bool known = std::find(std::begin(kKnown), std::end(kKnown), sec.name) != std::end(kKnown);
    if (!known && sec.name.rfind("button ", 0) != 0) return ini.Fail(sec.line, "unknown section [" + sec.name + "]");
  }

  SectionReader skin(ini, FindSection(ini, "skin"));
  if (FindSection(ini, "skin") == nullptr) return ini.Fail(0, "needs a [skin] section");
  // Each name must round-trip through Shift-JIS and fit in 254 bytes. The original UTF-8 is
  // stored; conversion happens when the plan is built.
  for (const auto& [key, out] : {std::pair<const char*, std::string*>{"name", &s.name}, {"name_en", &s.nameEn}}) {
    const std::string* name = skin.Text(key);
    if (!name) continue;
    const std::string sjis = platform::Utf8ToCp932(*name);
    if (platform::Cp932ToUtf8(sjis) != *name) return ini.Fail(skin.LineOf(key), std::string("the ") + key + " has characters without a Shift-JIS form");
    if (sjis.size() > 254) return ini.Fail(skin.LineOf(key), std::string("the ") + key + " is longer than 254 bytes in Shift-JIS");
    *out = *name;
  }
  // -1 marks slots as absent; it is resolved after the buttons are read.
  int slots = -1;
  int options[kOptionCount] = {0, 0, 0, 0, 0, 0};
  // Short-circuit order means the first failing key is the one reported. Done runs last, so
  // unknown keys are reported only after every known key has parsed.
  if (!skin.Int("glyphs", 1, kMaxGlyphs, s.glyphCount, true) || !skin.Int("digits", 1, kMaxDigits, s.digitCount, true) ||
      !skin.Int("point_shift", 0, 255, s.pointShift, false) || !skin.Int("zero_keys", 0, 255, s.zeroKeyCount, false) ||
      !skin.Int("slots", 1, kMaxSlots, slots, false) || !skin.Int("option0", 0, 255, options[0], false) ||
      !skin.Int("double_clear", 0, 255, options[1], false) || !skin.Int("hover", 0, 255, options[2], false) ||
      !skin.Int("option3", 0, 255, options[3], false) || !skin.Int("option4", 0, 255, options[4], false) ||
      !skin.Int("option5", 0, 255, options[5], false) || !skin.Done()) {
    return false;
  }
  // Each option was limited to 0 to 255 above, so the byte conversion keeps its value.
  for (int i = 0; i < kOptionCount; ++i) s.options[i] = static_cast<std::uint8_t>(options[i]);

  SectionReader pics(ini, FindSection(ini, "pictures"));
  // Indexed by SkinPicture value; the words are the same ones PictureRoleName gives.
  static const char* kPictureKeys[kPictureCount] = {"base", "buttons", "digits", "display", "overlay"};
  for (int i = 0; i < kPictureCount; ++i) {
    // Every picture is required except the display overlay.
    if (!ReadPicture(ini, pics, dir, kPictureKeys[i], s.pictures[i], i != static_cast<int>(SkinPicture::DisplayOverlay))) return false;
  }
  if (!pics.Done()) return false;

  SectionReader layout(ini, FindSection(ini, "layout"));
  std::vector<int> v;
  if (!layout.Ints("display", 2, v, true)) return false;
  s.displayX = v[0], s.displayY = v[1];
  if (!layout.Ints("button_area", 4, v, true)) return false;
  s.areaLeft = v[0], s.areaTop = v[1], s.areaRight = v[2], s.areaBottom = v[3];
  if (!layout.Done()) return false;

  SectionReader cells(ini, FindSection(ini, "cells"));
  static const char* kIndicatorKeys[] = {"add", "subtract", "multiply", "divide", "minus", "error", "overflow"};
  // The seven indicator cells take record positions 0 to 6, in this key order.
  for (int i = 0; i < 7; ++i) {
    if (!cells.Ints(kIndicatorKeys[i], 2, v, true)) return false;
    s.cells[i] = CellPosition{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1])};
  }
  // v is left empty when 'memory' is absent, which is how presence is detected.
  if (!cells.Ints("memory", 2, v, false)) return false;
  if (!v.empty()) {
    s.memoryCell = true;
    s.cells[kCellMemory] = CellPosition{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1])};
  }
  if (!cells.Ints("digits", 3, v, true)) return false;
  // 'digits' gives the first x, the y and the step. For example, "10 4 12" with three digits
  // places cells at 10, 22 and 34, all at y 4.
  for (int d = 0; d < s.digitCount; ++d) {
    // The sum is computed in long long, so a large step or count is caught before it is narrowed
    // to 16 bits.
    const long long x = v[0] + static_cast<long long>(v[2]) * d;
    if (x < -32768 || x > 32767) return ini.Fail(cells.LineOf("digits"), "digit cells run outside 16-bit coordinates");
    s.cells[kCellFirstDigit + d] = CellPosition{static_cast<std::int16_t>(x), static_cast<std::int16_t>(v[1])};
  }
  // digitN keys override single cells after the evenly spaced layout. Text marks the key as asked
  // for before Ints reads it again.
  for (int d = 0; d < kMaxDigits; ++d) {
    const std::string key = "digit" + std::to_string(d);
    if (cells.Text(key) == nullptr) continue;
    if (d >= s.digitCount) return ini.Fail(cells.LineOf(key), "'" + key + "' is beyond the digit count");
    if (!cells.Ints(key, 2, v, true)) return false;
    s.cells[kCellFirstDigit + d] = CellPosition{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1])};
  }
  if (!cells.Done()) return false;

  SectionReader pack(ini, FindSection(ini, "pack"));
  // Record, picture and sound modes each range from 0 to 3; absent keys keep the SkinSource
  // defaults.
  if (!pack.Int("record", 0, 3, s.recordMode, false) || !pack.Int("pictures", 0, 3, s.pictureMode, false) ||
      !pack.Int("sounds", 0, 3, s.soundMode, false) || !pack.Done()) {
    return false;
  }

  // Duplicates are checked by code, so "button add" and the same code given as a number collide.
  std::array<bool, kMaxSlots> seen{};
  for (const IniSection& sec : ini.Sections()) {
    if (sec.name.rfind("button ", 0) != 0) continue;
    ButtonSource b;
    // The id is whatever follows the 7 characters of "button ", trimmed.
    if (!ReadButton(ini, sec, Trim(std::string_view(sec.name).substr(7)), dir, b)) return false;
    if (seen[static_cast<std::size_t>(b.code)]) return ini.Fail(sec.line, "button " + std::to_string(b.code) + " appears twice");
    seen[static_cast<std::size_t>(b.code)] = true;
    s.buttons.push_back(std::move(b));
  }
  // Sorting by code makes the last button the highest code and fixes the order sound ids are
  // handed out in.
  std::sort(s.buttons.begin(), s.buttons.end(), [](const ButtonSource& a, const ButtonSource& b) { return a.code < b.code; });
  const int highest = s.buttons.empty() ? -1 : s.buttons.back().code;
  // Without 'slots', the count is the highest code plus one; with no buttons it becomes 0.
  if (slots < 0) slots = highest + 1;
  // The line falls back to the [skin] header when 'slots' was absent.
  if (slots <= highest) return ini.Fail(skin.LineOf("slots"), "'slots' must exceed the highest button code");
  s.slotCount = slots;
  return true;
}

}  // namespace

// out changes only on success; error then holds Ini's first recorded message.
bool ReadSkinSource(const std::string& dir, SkinSource& out, std::string& error) {
  Ini ini;
  SkinSource s;
  if (!ini.Load(Resolve(dir, "skin.ini")) || !ReadSkinIni(ini, dir, s)) {
    error = ini.Error();
    return false;
  }
  out = std::move(s);
  return true;
}

bool ReadInitSource(const std::string& path, InitSource& out, std::string& error) {
  Ini ini;
  InitSource s;
  auto fail = [&] {
    error = ini.Error();
    return false;
  };
  if (!ini.Load(path)) return fail();
  for (const IniSection& sec : ini.Sections()) {
    // The comma operator records the message in ini, then fail copies it to error and returns
    // false.
    if (sec.name != "init" && sec.name != "about") return ini.Fail(sec.line, "unknown section [" + sec.name + "]"), fail();
  }
  if (FindSection(ini, "init") == nullptr) return ini.Fail(0, "needs an [init] section"), fail();
  // The about picture is resolved against init.ini's own folder.
  const std::string dir = fs::path(path).parent_path().string();

  SectionReader init(ini, FindSection(ini, "init"));
  std::vector<int> v;
  if (!init.Ints("version", 4, v, false)) return fail();
  if (!v.empty()) {
    for (int i = 0; i < 4; ++i) {
      // Each version part must fit a signed byte.
      if (v[i] < -128 || v[i] > 127) return ini.Fail(init.LineOf("version"), "version parts are signed bytes"), fail();
      s.version[i] = static_cast<std::int8_t>(v[i]);
    }
  }
  if (!init.Flag("journal", s.journal) || !init.Flag("clear_on_run", s.clearOnRun) ||
      !init.Flag("auto_clear", s.autoClear) || !init.Flag("single_instance", s.singleInstance) ||
      !init.Flag("per_exe_lock", s.perExeLock) || !init.Int("mode", 0, 3, s.mode, false)) {
    return fail();
  }
  const std::string* skins = init.Text("skins");
  if (skins == nullptr) return init.Missing("skins"), fail();
  s.skins = Words(*skins);
  // The skin list is limited to kMaxSkins entries.
  if (s.skins.size() > static_cast<std::size_t>(kMaxSkins)) return ini.Fail(init.LineOf("skins"), "at most 16 skins"), fail();
  if (!init.Done()) return fail();

  SectionReader about(ini, FindSection(ini, "about"));
  AboutLayout& a = s.about;
  // Shares v with the other reads; an absent key leaves the bounds unchanged.
  auto bounds = [&](const std::string& key, Bounds& b) {
    if (!about.Ints(key, 4, v, false)) return false;
    if (!v.empty()) {
      b = Bounds{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]), static_cast<std::int16_t>(v[2]),
                 static_cast<std::int16_t>(v[3])};
    }
    return true;
  };
  if (!about.Ints("client", 2, v, false)) return fail();
  if (!v.empty()) a.clientWidth = static_cast<std::int16_t>(v[0]), a.clientHeight = static_cast<std::int16_t>(v[1]);
  if (!about.Ints("picture_at", 2, v, false)) return fail();
  if (!v.empty()) a.imageLeft = static_cast<std::int16_t>(v[0]), a.imageTop = static_cast<std::int16_t>(v[1]);
  namespace L = init_layout;
  if (!bounds("ok", a.okBounds) || !bounds("name_at", a.nameBounds) || !bounds("version_at", a.versionBounds) ||
      !bounds("notice1_at", a.notice1Bounds) || !bounds("notice2_at", a.notice2Bounds) ||
      !ReadText(ini, about, "name", L::kClockNameSize, a.clockName) ||
      !ReadText(ini, about, "version", L::kVersionTextSize, a.versionText) ||
      !ReadText(ini, about, "notice1", L::kNotice1Size, a.notice1) ||
      !ReadText(ini, about, "notice2", L::kNotice2Size, a.notice2) ||
      !ReadPicture(ini, about, dir, "picture", s.aboutPicture, false) || !about.Done()) {
    return fail();
  }
  out = std::move(s);
  return true;
}

// Fills a zero-filled record of kSkinRecordSize, so anything not stored here stays zero. Signed
// values are stored as their 16-bit two's complement; for example, -5 becomes 65531.
std::vector<std::uint8_t> BuildSkinRecord(const SkinSource& s, const std::array<std::uint32_t, kPictureCount>& pictureIds,
                                          const std::function<std::uint32_t(const std::string&)>& soundId) {
  namespace L = skin_layout;
  std::vector<std::uint8_t> bytes(kSkinRecordSize, 0);
  std::span<std::uint8_t> r(bytes);
  StoreU8(r, L::kSlotCount, static_cast<std::uint8_t>(s.slotCount));
  StoreU8(r, L::kGlyphCount, static_cast<std::uint8_t>(s.glyphCount));
  for (int i = 0; i < kOptionCount; ++i) StoreU8(r, L::kOptions + i, s.options[i]);
  StoreU8(r, L::kDigitCount, static_cast<std::uint8_t>(s.digitCount));
  StoreU8(r, L::kPointShift, static_cast<std::uint8_t>(s.pointShift));
  StoreU16(r, L::kDisplayX, static_cast<std::uint16_t>(s.displayX));
  StoreU16(r, L::kDisplayY, static_cast<std::uint16_t>(s.displayY));
  StoreU16(r, L::kAreaLeft, static_cast<std::uint16_t>(s.areaLeft));
  StoreU16(r, L::kAreaTop, static_cast<std::uint16_t>(s.areaTop));
  StoreU16(r, L::kAreaRight, static_cast<std::uint16_t>(s.areaRight));
  StoreU16(r, L::kAreaBottom, static_cast<std::uint16_t>(s.areaBottom));
  StoreU8(r, L::kZeroKeyCount, static_cast<std::uint8_t>(s.zeroKeyCount));
  // pictureIds holds 0 for pictures the skin lacks.
  for (int i = 0; i < kPictureCount; ++i) StoreU32(r, L::kPictureIds + 4 * static_cast<std::size_t>(i), pictureIds[i]);
  if (s.memoryCell) StoreU32(r, L::kMemoryCell, kMemoryCellTag);
  // Writes the indicator cells plus one per digit, never more than kCellRects, four bytes each: x,
  // then y.
  for (int i = 0; i < s.digitCount + kIndicatorCells && i < kCellRects; ++i) {
    StoreU16(r, L::kCells + 4 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(s.cells[i].x));
    StoreU16(r, L::kCells + 4 * static_cast<std::size_t>(i) + 2, static_cast<std::uint16_t>(s.cells[i].y));
  }
  for (const ButtonSource& b : s.buttons) {
    // Each button fills its own fixed-size slot at its code; slots without a button stay zero,
    // present flag included.
    const std::size_t at = L::kSlots + kSlotSize * static_cast<std::size_t>(b.code);
    StoreU8(r, at + L::kPresent, 1);
    StoreU8(r, at + L::kKey1, b.key1);
    StoreU8(r, at + L::kKey2, b.key2);
    StoreU16(r, at + L::kX, static_cast<std::uint16_t>(b.x));
    StoreU16(r, at + L::kY, static_cast<std::uint16_t>(b.y));
    StoreU16(r, at + L::kWidth, static_cast<std::uint16_t>(b.width));
    StoreU16(r, at + L::kHeight, static_cast<std::uint16_t>(b.height));
    StoreU16(r, at + L::kSheetX, static_cast<std::uint16_t>(b.sheetX));
    StoreU16(r, at + L::kSheetY, static_cast<std::uint16_t>(b.sheetY));
    // soundId runs once per sound, in button-code order, and may assign ids as it goes.
    for (std::size_t j = 0; j < b.sounds.size() && j < kSoundsPerButton; ++j) {
      StoreU32(r, at + L::kSoundIds + 4 * j, soundId(b.sounds[j]));
    }
  }
  return bytes;
}

// The record is the fixed part plus four bytes per skin id.
std::vector<std::uint8_t> BuildInitRecord(const InitSource& s, std::span<const std::uint32_t> skinIds,
                                          std::uint32_t aboutImageId) {
  namespace L = init_layout;
  std::vector<std::uint8_t> bytes(kInitFixedSize + 4 * skinIds.size(), 0);
  std::span<std::uint8_t> r(bytes);
  StoreU32(r, L::kSkinCount, static_cast<std::uint32_t>(skinIds.size()));
  for (std::size_t i = 0; i < 4; ++i) StoreU8(r, L::kVersion + i, static_cast<std::uint8_t>(s.version[i]));
  StoreU8(r, L::kJournal, s.journal ? 1 : 0);
  StoreU8(r, L::kClearOnRun, s.clearOnRun ? 1 : 0);
  StoreU8(r, L::kAutoClear, s.autoClear ? 1 : 0);
  // Bit 1 is single instance and bit 2 is the per-executable lock; both set gives 3.
  StoreU8(r, L::kInitFlags, static_cast<std::uint8_t>((s.singleInstance ? 1 : 0) | (s.perExeLock ? 2 : 0)));
  const AboutLayout& a = s.about;
  auto bounds = [&](std::size_t at, const Bounds& b) {
    StoreU16(r, at, static_cast<std::uint16_t>(b.left));
    StoreU16(r, at + 2, static_cast<std::uint16_t>(b.top));
    StoreU16(r, at + 4, static_cast<std::uint16_t>(b.width));
    StoreU16(r, at + 6, static_cast<std::uint16_t>(b.height));
  };
  auto text = [&](std::size_t at, std::size_t field, const std::string& t) {
    // Copies at most field minus 1 bytes, so the last byte stays zero from the fill.
    for (std::size_t i = 0; i < t.size() && i + 1 < field; ++i) StoreU8(r, at + i, static_cast<std::uint8_t>(t[i]));
  };
  StoreU16(r, L::kClientWidth, static_cast<std::uint16_t>(a.clientWidth));
  StoreU16(r, L::kClientHeight, static_cast<std::uint16_t>(a.clientHeight));
  bounds(L::kOkBounds, a.okBounds);
  StoreU32(r, L::kAboutImageId, aboutImageId);
  StoreU16(r, L::kImageLeft, static_cast<std::uint16_t>(a.imageLeft));
  StoreU16(r, L::kImageTop, static_cast<std::uint16_t>(a.imageTop));
  bounds(L::kNameBounds, a.nameBounds);
  bounds(L::kVersionBounds, a.versionBounds);
  bounds(L::kNotice1Bounds, a.notice1Bounds);
  bounds(L::kNotice2Bounds, a.notice2Bounds);
  text(L::kClockName, L::kClockNameSize, a.clockName);
  text(L::kVersionText, L::kVersionTextSize, a.versionText);
  text(L::kNotice1, L::kNotice1Size, a.notice1);
  text(L::kNotice2, L::kNotice2Size, a.notice2);
  for (std::size_t i = 0; i < skinIds.size(); ++i) StoreU32(r, L::kSkinIds + 4 * i, skinIds[i]);
  return bytes;
}

// Slot 0 gives 1, slot 1 gives 2.
std::uint32_t SkinEntryId(int slot) { return static_cast<std::uint32_t>(slot + 1); }

std::uint32_t PictureEntryId(int slot, SkinPicture which) {
  // For example, slot 2 with picture value 3 gives 100 × 3 + 1 + 3 = 304.
  return static_cast<std::uint32_t>(100 * (slot + 1) + 1 + static_cast<int>(which));
}

// For example, slot 0 with index 4 gives 1000 + 1 + 4 = 1005.
std::uint32_t SoundEntryId(int slot, int index) { return static_cast<std::uint32_t>(1000 * (slot + 1) + 1 + index); }

// Reads init.ini and each listed skin folder. It then plans the init record, the about picture if
// any, and for each skin its record, its pictures and its sounds, in that order.
bool PlanSkinArchive(const std::string& skinsDir, std::vector<PackEntry>& plan, std::string& error) {
  plan.clear();
  InitSource init;
  if (!ReadInitSource(Resolve(skinsDir, "init.ini"), init, error)) return false;

  std::vector<std::uint32_t> skinIds;
  std::vector<PackEntry> skinEntries;
  // Entries are collected aside and moved into the plan only at the end, so a failing skin leaves
  // the plan empty.
  for (std::size_t k = 0; k < init.skins.size(); ++k) {
    const int slot = static_cast<int>(k);
    SkinSource skin;
    if (!ReadSkinSource(Resolve(skinsDir, init.skins[k]), skin, error)) return false;

    // Zero-initialised, so a missing picture is recorded as id 0.
    std::array<std::uint32_t, kPictureCount> pictureIds{};
    for (int i = 0; i < kPictureCount; ++i) {
      if (skin.pictures[i]) pictureIds[i] = PictureEntryId(slot, static_cast<SkinPicture>(i));
    }
    std::vector<std::string> sounds;
    // Identical resolved paths share one entry per skin; each new path takes the next index in
    // first-use order.
    auto soundId = [&](const std::string& path) {
      auto it = std::find(sounds.begin(), sounds.end(), path);
      if (it == sounds.end()) it = sounds.insert(sounds.end(), path);
      return SoundEntryId(slot, static_cast<int>(it - sounds.begin()));
    };

    PackEntry record;
    record.type = kTypeSkin;
    record.id = SkinEntryId(slot);
    record.mode = skin.recordMode;
    // Building the record calls soundId, which fills the sounds list that the loop below turns
    // into entries.
    record.bytes = BuildSkinRecord(skin, pictureIds, soundId);
    record.path = Resolve(Resolve(skinsDir, init.skins[k]), "skin.ini");
    const std::string name = platform::Utf8ToCp932(skin.name);
    // The name is stored in Shift-JIS with a terminating zero; an empty name still gives one zero
    // byte.
    record.name.assign(name.begin(), name.end());
    record.name.push_back(0);
    if (!skin.nameEn.empty()) {
      const std::string nameEn = platform::Utf8ToCp932(skin.nameEn);
      record.nameEn.assign(nameEn.begin(), nameEn.end());
      record.nameEn.push_back(0);
    }
    skinEntries.push_back(std::move(record));
    skinIds.push_back(SkinEntryId(slot));

    for (int i = 0; i < kPictureCount; ++i) {
      if (!skin.pictures[i]) continue;
      PackEntry p;
      p.kind = PackEntry::Kind::Picture;
      p.type = kTypeGraphic;
      p.id = pictureIds[i];
      p.mode = skin.pictureMode;
      p.path = skin.pictures[i]->path;
      p.storage = skin.pictures[i]->storage;
      skinEntries.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      PackEntry w;
      w.kind = PackEntry::Kind::Sound;
      w.type = kTypeSound;
      w.id = SoundEntryId(slot, static_cast<int>(i));
      w.mode = skin.soundMode;
      w.path = sounds[i];
      skinEntries.push_back(std::move(w));
    }
  }

  // The init record comes first, and it records an about image id of 0 when there is no about
  // picture.
  PackEntry initEntry;
  initEntry.type = kTypeInit;
  initEntry.id = kInitDataId;
  initEntry.mode = init.mode;
  initEntry.path = Resolve(skinsDir, "init.ini");
  initEntry.bytes = BuildInitRecord(init, skinIds, init.aboutPicture ? kAboutPictureId : 0);
  plan.push_back(std::move(initEntry));
  if (init.aboutPicture) {
    PackEntry p;
    p.kind = PackEntry::Kind::Picture;
    p.type = kTypeGraphic;
    p.id = kAboutPictureId;
    p.mode = init.mode;
    p.path = init.aboutPicture->path;
    p.storage = init.aboutPicture->storage;
    plan.push_back(std::move(p));
  }
  // Skin entries follow the init entries, in the order of the skins list.
  for (PackEntry& e : skinEntries) plan.push_back(std::move(e));
  return true;
}

}  // namespace vistello::skin
