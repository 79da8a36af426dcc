/*
 * Keeps the program's settings and the calculator's state in an ini-style store across runs.
 * LoadSettings chooses a file with ReadPath, opens a SettingsStore on it and lets ReadSettings
 * fill AppSettings and the calculator from the General, Status, Calculator and Data sections.
 * SaveSettings chooses a file with WritePath, lets WriteSettings put every key back, and Close
 * writes the file only if something was written. Binary values, including the journal, are stored
 * as uppercase hexadecimal pairs. A store must be opened with Open or OpenText before any read or
 * write, or it throws SettingsError.
 */
#include "app/Settings.h"

#include <array>

#include "engine/Extended.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace vistello {
namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kStatus = "Status";
constexpr std::string_view kCalculator = "Calculator";
constexpr std::string_view kData = "Data";
// Key i holds memory register i: both loops walk this array and index memVal with the same i.
constexpr std::array<std::string_view, 8> kMemKeys = {"memVal0", "memVal1", "memVal2", "memVal3",
                                                      "memVal4", "memVal5", "memVal6", "memVal7"};
// Writing always uses uppercase digits; HexValue accepts either case when reading.
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes pairs of digits into `out` until a pair is not hexadecimal; returns the pairs decoded.
std::size_t DecodeHex(std::string_view digits, std::uint8_t* out, std::size_t count) {
  // The caller must supply at least 2 * count characters; both callers pass size / 2, so an odd
  // last digit is ignored. For example, "A1F" decodes one byte, 0xA1.
  for (std::size_t i = 0; i < count; ++i) {
    const int hi = HexValue(digits[2 * i]);
    const int lo = HexValue(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return i;
    // For example, "7f" gives 7 << 4 | 15 = 0x7F.
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return count;
}

std::string EncodeHex(const std::uint8_t* bytes, std::size_t size) {
  // Each of the 2 * size characters is overwritten below; byte 0x3C becomes "3C".
  std::string out(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
  return out;
}

std::string Join(const std::string& dir, const std::string& name) {
  // An empty folder gives an empty path, which ReadPath and WritePath treat as no place at all.
  if (dir.empty()) return {};
  // Both "/a/" and "/a" joined with "x.ini" give "/a/x.ini".
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A value of the calculator goes through its own 10 bytes: a stored value
// cannot reach past them.
Extended ReadExtended(const SettingsStore& store, std::string_view key) {
  // Zeroed first: a missing key leaves the field untouched, so FromStoredBytes then gets these
  // zeros.
  ExtendedBytes bytes{};
  // Stored data longer than ExtendedBytes throws SettingsError here, and ReadSettings' catch stops
  // reading at that key.
  store.ReadBinary(kCalculator, key, bytes);
  return FromStoredBytes(bytes);
}

void WriteExtended(SettingsStore& store, std::string_view key, Extended v) {
  const ExtendedBytes bytes = ToStoredBytes(v);
  store.WriteBinary(kCalculator, key, bytes);
}

}  // namespace

// ---- names and places ----

std::string SettingsFileName(std::string_view programFile) {
  // "calc.exe" becomes "calc.ini", "a.b.c" becomes "a.b.ini", ".hidden" becomes ".hidden.ini", and
  // an empty name becomes "Vistello.ini".
  std::string name = platform::FileNameOf(programFile);
  if (name.empty()) name = "Vistello";
  // A leading dot marks a hidden file, not an extension.
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name + ".ini";
}

SettingsPlaces SettingsPlaces::ForThisProgram() {
  SettingsPlaces p;
  const std::string program = platform::ProgramFile();
  p.fileName = SettingsFileName(program);
  // Without a program path the folder stays empty, so the own-folder file is never used.
  if (!program.empty()) p.programDir = platform::DirectoryOf(program);
  p.userDir = platform::UserSettingsFolder();
  p.oldUserDir = platform::OldUserSettingsFolder();
  return p;
}

std::string SettingsPlaces::ReadPath() const {
  const std::string own = Join(programDir, fileName);
  std::string user;
  // The current user folder is checked before the old one; the first existing file wins.
  for (const std::string* dir : {&userDir, &oldUserDir}) {
    const std::string path = Join(*dir, fileName);
    if (!path.empty() && platform::FileExists(path)) {
      user = path;
      break;
    }
  }
  if (!own.empty() && platform::FileExists(own)) {
    // Saves go to the user's folder while the program folder's file cannot
    // be written: read them back from there, or every change is lost.
    if (!user.empty() && !platform::CanReplaceFile(own)) return user;
    return own;
  }
  // Empty when no file exists anywhere; LoadSettings then starts with defaults.
  return user;
}

std::string SettingsPlaces::WritePath() const {
  const std::string own = Join(programDir, fileName);
  // The program folder wins whenever its file can be replaced; otherwise the user folder is
  // created first. An empty result means there is nowhere to save.
  if (!own.empty() && platform::CanReplaceFile(own)) return own;
  const std::string user = Join(userDir, fileName);
  if (user.empty() || !platform::MakeFolders(userDir)) return {};
  return platform::CanReplaceFile(user) ? user : std::string();
}

// ---- the store ----

platform::ReadStatus SettingsStore::Open(const std::string& path) {
  // The store opens even when loading fails, so SaveSettings can still write a fresh file over a
  // missing or unreadable one.
  const platform::ReadStatus status = ini_.Load(path);
  path_ = path;
  open_ = true;
  onFile_ = true;
  // Cleared so that closing an untouched store saves nothing.
  written_ = false;
  return status;
}

// An in-memory store: onFile_ is false, so Close never writes anywhere.
void SettingsStore::OpenText(std::string_view bytes) {
  ini_.Parse(bytes);
  path_.clear();
  open_ = true;
  onFile_ = false;
  written_ = false;
}

bool SettingsStore::Close() {
  if (!open_) return true;
  // Only a file-backed store that was written is saved; closing a store that is not open returns
  // true. Clearing the data makes any later read throw until it is reopened.
  const bool ok = !onFile_ || !written_ || ini_.Save(path_);
  open_ = false;
  ini_.Clear();
  return ok;
}

std::string SettingsStore::Text() const {
  RequireOpen();
  return ini_.Serialize();
}

void SettingsStore::RequireOpen() const {
  if (!open_) throw SettingsError("no initialize.");
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  RequireOpen();
  return ini_.ReadInt(section, key, fallback);
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any nonzero integer counts as true, so "2" reads as true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  RequireOpen();
  return ini_.ReadString(section, key, fallback);
}

std::size_t SettingsStore::ReadBinary(std::string_view section, std::string_view key,
                                      std::span<std::uint8_t> field) const {
  RequireOpen();
  const auto digits = ini_.Find(section, key);
  if (!digits) return 0;
  const std::size_t count = digits->size() / 2;
  // Throws before touching the field, so its bytes stay as they were.
  if (count > field.size()) throw SettingsError("stored data longer than its field");
  const std::size_t good = DecodeHex(*digits, field.data(), count);
  // Bytes from the first bad pair up to count are zeroed, and bytes past count are left alone. For
  // example, with a 10-byte field, "12ZZ34" gives count 3 and good 1: field[0] = 0x12, field[1]
  // and field[2] are 0, and the function returns 3, not 1.
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(good), field.begin() + static_cast<std::ptrdiff_t>(count), 0);
  return count;
}

std::string SettingsStore::ReadBinary(std::string_view section, std::string_view key) const {
  RequireOpen();
  const auto digits = ini_.Find(section, key);
  if (!digits) return {};
  std::string out(digits->size() / 2, '\0');
  // Unlike the field form, this form truncates at the first bad pair and has no length limit.
  out.resize(DecodeHex(*digits, reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  return out;
}

void SettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  RequireOpen();
  ini_.WriteString(section, key, value);
  // Every writer goes through here, so any write marks the store for saving on Close.
  written_ = true;
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void SettingsStore::WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> bytes) {
  WriteString(section, key, EncodeHex(bytes.data(), bytes.size()));
}

void SettingsStore::WriteBinary(std::string_view section, std::string_view key, std::string_view bytes) {
  WriteString(section, key, EncodeHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// ---- the journal's stored form ----

std::string JournalText(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& l : lines) {
    text += l;
    // Every line ends in CRLF, including the last; an empty journal gives empty text.
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> JournalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto brk = text.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, brk - pos));
    // CR, LF and CRLF each end a line. For example, "a\r\nb\nc" gives a, b, c; a final terminator
    // adds no empty line; "a\r\r" gives "a" and "". Text made by JournalText reads back into the
    // same lines.
    pos = brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// ---- load and save ----

void ReadSettings(const SettingsStore& store, const SettingsFeatures& features, AppSettings& s, Calculator& calc) {
  CalculatorState& st = calc.State();
  // One try covers every key: the first SettingsError skips all the keys after it.
  try {
    s.skin = store.ReadInteger(kGeneral, "skin", 0);
    s.soundMute = store.ReadBool(kGeneral, "soundMute", false);
    s.clearOnRun = store.ReadBool(kGeneral, "clearOnRun", features.clearOnRunDefault);
    s.language = store.ReadString(kGeneral, kLanguageKey, kLanguageAuto);
    // Only the levels the menu offers; anything else is the skin's own size.
    const std::int32_t zoom = store.ReadInteger(kGeneral, "Zoom", 100);
    // For example, a stored 120 reads as 100.
    s.zoom = zoom == 150 || zoom == 200 ? zoom : 100;
    s.formLeft = store.ReadInteger(kStatus, "FormLeft", kNoSavedPosition);
    s.formTop = store.ReadInteger(kStatus, "FormTop", kNoSavedPosition);
    st.inputVal = ReadExtended(store, "inputVal");
    st.answerVal = ReadExtended(store, "answerVal");
    st.errorFlag = store.ReadBool(kCalculator, "errorFlag", false);
    st.overflowRoundFlag = store.ReadBool(kCalculator, "overflowRoundFlag", false);
    st.allClearTrigger = store.ReadBool(kCalculator, "allClearTrigger", false);
    st.prevValFlag = store.ReadBool(kCalculator, "prevValFlag", false);
    st.inputCount = store.ReadInteger(kCalculator, "inputCount", 0);
    st.inputLetter = store.ReadString(kCalculator, "inputLetter", "");
    st.inputSymbol = store.ReadInteger(kCalculator, "inputSymbol", 0);
    // -1 when the key is missing, unlike the other integers, which default to 0.
    st.fpClmn = store.ReadInteger(kCalculator, "fpClmn", -1);
    st.fpFlag = store.ReadInteger(kCalculator, "fpFlag", 0) != 0;
    st.minus = store.ReadBool(kCalculator, "minus", false);
    for (std::size_t i = 0; i < kMemKeys.size(); ++i) st.memVal[i] = ReadExtended(store, kMemKeys[i]);
  } catch (const SettingsError&) {
    // Dropped on purpose: a value too long for its field ends the reading, and
    // the keys after it keep their start-up values.
  }
  // The journal is read only when the feature is on, in its own try, so a failure here leaves the
  // values above in place.
  if (features.journalEnabled) {
    try {
      // A missing key gives an empty string, so Restore receives no lines.
      calc.GetJournal().Restore(JournalLines(store.ReadBinary(kData, "journalData")));
    } catch (const SettingsError&) {
      // Dropped on purpose: the journal then starts empty; the other settings stand.
    }
  }
}

void WriteSettings(SettingsStore& store, const SettingsFeatures& features, const AppSettings& s,
                   const Calculator& calc) {
  const CalculatorState& st = calc.State();
  // The keys are written in the same order ReadSettings reads them; a throw skips the rest.
  try {
    store.WriteInteger(kGeneral, "skin", s.skin);
    store.WriteBool(kGeneral, "soundMute", s.soundMute);
    store.WriteBool(kGeneral, "clearOnRun", s.clearOnRun);
    store.WriteString(kGeneral, kLanguageKey, s.language);
    store.WriteInteger(kGeneral, "Zoom", s.zoom);
    store.WriteInteger(kStatus, "FormLeft", s.formLeft);
    store.WriteInteger(kStatus, "FormTop", s.formTop);
    WriteExtended(store, "inputVal", st.inputVal);
    WriteExtended(store, "answerVal", st.answerVal);
    store.WriteBool(kCalculator, "errorFlag", st.errorFlag);
    store.WriteBool(kCalculator, "overflowRoundFlag", st.overflowRoundFlag);
    store.WriteBool(kCalculator, "allClearTrigger", st.allClearTrigger);
    store.WriteBool(kCalculator, "prevValFlag", st.prevValFlag);
    store.WriteInteger(kCalculator, "inputCount", st.inputCount);
    store.WriteString(kCalculator, "inputLetter", st.inputLetter);
    store.WriteInteger(kCalculator, "inputSymbol", st.inputSymbol);
    store.WriteInteger(kCalculator, "fpClmn", st.fpClmn);
    store.WriteInteger(kCalculator, "fpFlag", st.fpFlag ? 1 : 0);
    store.WriteBool(kCalculator, "minus", st.minus);
    for (std::size_t i = 0; i < kMemKeys.size(); ++i) WriteExtended(store, kMemKeys[i], st.memVal[i]);
  } catch (const SettingsError&) {
    // Dropped on purpose: only a store that is not open refuses, and then there is nothing to write to.
  }
  if (features.journalEnabled) {
    try {
      // The joined CRLF text is stored as hexadecimal, so line breaks never reach the ini text.
      store.WriteBinary(kData, "journalData", std::string_view(JournalText(calc.GetJournal().Lines())));
    } catch (const SettingsError&) {
      // Dropped on purpose, as above.
    }
  }
}

bool LoadSettings(const SettingsPlaces& places, const SettingsFeatures& features, AppSettings& settings,
                  Calculator& calc) {
  const std::string path = places.ReadPath();
  SettingsStore store;
  // A missing, unreadable or oversized file counts as no settings on purpose:
  // start-up goes on with the defaults.
  if (path.empty() || store.Open(path) != platform::ReadStatus::Ok) {
    // Only the position and clearOnRun are reset; the other fields and the calculator keep the
    // values the caller gave them.
    settings.formLeft = kNoSavedPosition;
    settings.formTop = kNoSavedPosition;
    settings.clearOnRun = features.clearOnRunDefault;
    return false;
  }
  ReadSettings(store, features, settings, calc);
  store.Close();  // its result is dropped on purpose: reading writes nothing, so closing saves nothing
  return true;
}

std::string LoadLanguageSetting(const SettingsPlaces& places) {
  const std::string path = places.ReadPath();
  SettingsStore store;
  // Any failure to find or read the file means the automatic language.
  if (path.empty() || store.Open(path) != platform::ReadStatus::Ok) return std::string(kLanguageAuto);
  std::string value = store.ReadString(kGeneral, kLanguageKey, kLanguageAuto);
  store.Close();  // its result is dropped on purpose: reading writes nothing
  return value;
}

bool SaveSettings(const SettingsPlaces& places, const SettingsFeatures& features, const AppSettings& settings,
                  const Calculator& calc) {
  const std::string path = places.WritePath();
  // Without a writable place nothing is opened, and the caller learns that nothing was saved.
  if (path.empty()) return false;
  SettingsStore store;
  // The read status is dropped on purpose: a file that cannot be read is
  // replaced whole, and its other lines are lost with it.
  store.Open(path);
  WriteSettings(store, features, settings, calc);
  // True when the file was saved, or when nothing needed writing.
  return store.Close();
}

std::string SettingsSnapshot(const SettingsFeatures& features, const AppSettings& settings, const Calculator& calc) {
  SettingsStore store;
  // Starts from empty text and never touches a file; Text serializes what WriteSettings put in.
  store.OpenText({});
  WriteSettings(store, features, settings, calc);
  return store.Text();
}

// The saved state is kept only when a file loaded and clearOnRun is off; a loaded file with
// clearOnRun on still passes false.
void RestoreCalculator(Calculator& calc, bool loaded, bool clearOnRun) { calc.Restore(loaded && !clearOnRun); }

}  // namespace vistello
