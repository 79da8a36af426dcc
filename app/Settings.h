// The settings file: options, window position, current skin, the whole
// calculator state and the journal, read once at start-up and written when
// they change and when the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Calculator.h"
#include "platform/IniFile.h"

namespace vistello {

inline constexpr std::int32_t kNoSavedPosition = -10000;
inline constexpr std::string_view kLanguageKey = "Language";
inline constexpr std::string_view kLanguageAuto = "auto";

// The main window's settings in memory, with their values at creation.
struct AppSettings {
  std::int32_t skin = 0;  // -1 when no skin is loaded
  bool soundMute = false;
  bool clearOnRun = false;
  std::int32_t formLeft = kNoSavedPosition;
  std::int32_t formTop = kNoSavedPosition;
  std::string language{kLanguageAuto};  // "auto", "ja" or "en" (the shell reads anything else as auto)
  std::int32_t zoom = 100;  // percent: 100, 150 or 200
};

// What the initialization data decides about the settings.
struct SettingsFeatures {
  bool journalEnabled = false;
  bool clearOnRunDefault = false;
};

// The program file's name with its extension replaced by ".ini"
// ("Calc.exe" -> "Calc.ini", "Vistello" -> "Vistello.ini").
std::string SettingsFileName(std::string_view programFile);

// Where the settings file is read and written: the program's directory
// first, then the user's settings folder (Linux: $XDG_CONFIG_HOME/vistello;
// Windows: the documents folder), made when a save needs it. A file an
// earlier version left in the old per-user place (Linux: the documents
// folder) is read while the new place has none; saves never go there. An
// empty folder is no place.
struct SettingsPlaces {
  std::string fileName;
  std::string programDir;
  std::string userDir;
  std::string oldUserDir;

  static SettingsPlaces ForThisProgram();
  // The file to read: the first place where it exists, except that a per-user
  // file wins over one in the program's folder that cannot be written (saves
  // went there); empty when none.
  std::string ReadPath() const;
  // The file to write: the program's folder when the file there can be
  // replaced or created, else the user's settings folder (made here when
  // missing); empty when neither.
  std::string WritePath() const;
};

// Raised by the store; a load or save unit ends at the first one.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One settings file, open for the duration of a load or a save. Values are
// integers (decimal, "0x" hexadecimal on reading), Booleans ("1"/"0"),
// texts, and binary data as two uppercase hexadecimal digits per byte.
class SettingsStore {
 public:
  // Opens on a file; a file that is missing or cannot be read gives an empty
  // store that a save will create or replace. The result tells which.
  platform::ReadStatus Open(const std::string& path);
  // Opens over bytes, with no file behind; Close then writes nothing.
  void OpenText(std::string_view bytes);
  // Writes the file when anything was written; false when that failed.
  bool Close();
  bool IsOpen() const { return open_; }
  // The file's content as it stands.
  std::string Text() const;

  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Fills the leading bytes of `field` from the stored digits (an odd last
  // digit is ignored; from the first pair that is not hexadecimal on, bytes
  // are zero) and returns how many; a missing key fills none. Stored data
  // longer than the field raises SettingsError and changes nothing.
  std::size_t ReadBinary(std::string_view section, std::string_view key, std::span<std::uint8_t> field) const;
  // Stored data of any length, up to the first pair that is not hexadecimal.
  std::string ReadBinary(std::string_view section, std::string_view key) const;

  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> bytes);
  void WriteBinary(std::string_view section, std::string_view key, std::string_view bytes);

 private:
  void RequireOpen() const;

  platform::IniFile ini_;
  std::string path_;
  bool open_ = false;
  bool onFile_ = false;
  bool written_ = false;
};

// The settings into `settings` and the calculator (state and, with the
// journal feature, journal). Returns `loaded`: true when a settings file was
// found and read, even an empty one. Without one the position becomes
// "none saved" and clearOnRun its default; everything else stays.
bool LoadSettings(const SettingsPlaces& places, const SettingsFeatures& features, AppSettings& settings,
                  Calculator& calc);

// Only the "Language" key, for the start, before anything is shown: "auto"
// without a settings file or the key.
std::string LoadLanguageSetting(const SettingsPlaces& places);

// Writes every key; true when the file was written. The caller brings the
// saved position up to date with the window first.
bool SaveSettings(const SettingsPlaces& places, const SettingsFeatures& features, const AppSettings& settings,
                  const Calculator& calc);

// The keys a save would write, as the settings file's text: two equal
// snapshots mean there is nothing new to save.
std::string SettingsSnapshot(const SettingsFeatures& features, const AppSettings& settings, const Calculator& calc);

// The two operations over an open store, for tools and tests.
void ReadSettings(const SettingsStore& store, const SettingsFeatures& features, AppSettings& settings,
                  Calculator& calc);
void WriteSettings(SettingsStore& store, const SettingsFeatures& features, const AppSettings& settings,
                   const Calculator& calc);

// The start-up restore: a state read from the settings is kept unless the
// user asked for a clear start; without settings everything is cleared.
void RestoreCalculator(Calculator& calc, bool loaded, bool clearOnRun);

// The journal's stored form: every line followed by CR LF; and back, split
// at CR LF, LF or CR, with no line after a final line break.
std::string JournalText(const std::vector<std::string>& lines);
std::vector<std::string> JournalLines(std::string_view text);

}  // namespace vistello
