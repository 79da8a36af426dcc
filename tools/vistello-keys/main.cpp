// Headless console over the calculator engine, for scripts and regression
// tests: key tokens on stdin, one JSON line per key on stdout. Token V
// pastes the text given with --paste.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/Calculator.h"
#include "engine/Format.h"
#include "engine/KeyTokens.h"

namespace {

using vistello::BeepKind;
using vistello::CalcHost;
using vistello::Calculator;
using vistello::SkinParams;

// This host has no screen and no sound; it only counts beeps so each output line can report how
// many the key caused.
class ConsoleHost : public CalcHost {
 public:
  SkinParams skin;
  bool autoClear = false;
  // This is reset to 0 before every key, so it holds that key's beeps only.
  int beeps = 0;

  void Beep(BeepKind) override { ++beeps; }
  void RepaintDisplay() override {}
  void PlayButtonSound(int, int) override {}
  SkinParams& Skin() override { return skin; }
  bool AutoClear() const override { return autoClear; }
  bool SoundMute() const override { return true; }
};

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// This returns ready-made JSON text, a quoted operator or the literal null, which is appended as
// is.
const char* OpName(int sym) {
  switch (sym) {
    case vistello::kSymAdd: return "\"+\"";
    case vistello::kSymSubtract: return "\"-\"";
    case vistello::kSymMultiply: return "\"*\"";
    case vistello::kSymDivide: return "\"/\"";
    default: return "null";
  }
}

// The whole text must be one decimal number in [min, max]. A trailing character, as in "12x",
// fails, and a missing value arrives as null and fails too.
bool ParseInt(const char* s, long min, long max, int& out) {
  if (!s || !*s) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

// This returns exit code 2 so that callers can write return Usage(...).
int Usage(const char* msg) {
  std::fprintf(stderr, "vistello-keys: %s\n", msg);
  std::fprintf(stderr,
               "usage: vistello-keys [--digits N] [--zeros N] [--double-clear] [--auto-clear] [--paste TEXT] < keys\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleHost host;
  // Every button is marked present and silent, so any token's button can be pressed.
  host.skin.present.fill(true);
  host.skin.soundCount.fill(0);
  std::optional<std::string> paste;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--digits") {
      // The engine would quietly take any other count as 12.
      if (!ParseInt(i + 1 < argc ? argv[++i] : nullptr, vistello::kMinUsableDigits, vistello::kMaxUsableDigits,
                    host.skin.digitCount))
        return Usage(("--digits takes a whole number from " + std::to_string(vistello::kMinUsableDigits) + " to " +
                      std::to_string(vistello::kMaxUsableDigits))
                         .c_str());
    } else if (a == "--zeros") {
      if (!ParseInt(i + 1 < argc ? argv[++i] : nullptr, 0, INT_MAX, host.skin.zeroKeyCount))
        return Usage("--zeros takes a whole number of 0 or more");
    } else if (a == "--double-clear") {
      host.skin.doubleClearAllClear = true;
    } else if (a == "--auto-clear") {
      host.autoClear = true;
    } else if (a == "--paste") {
      if (i + 1 >= argc) return Usage("--paste takes a text");
      paste = argv[++i];
    } else {
      return Usage(("unknown argument: " + a).c_str());
    }
  }

  // All of stdin is read and checked before any key is pressed, so a bad token anywhere exits with
  // 2 and no output.
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::vector<char> keys;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // Whitespace only separates tokens and is never pressed.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
    if (c == vistello::kPasteToken && !paste) return Usage("token V pastes the text of --paste, and none was given");
    if (vistello::TokenButtonCode(c) < 0 && c != vistello::kPasteToken) {
      // The byte offset counts the skipped whitespace too, e.g. input "1 x" reports byte 2.
      std::fprintf(stderr, "vistello-keys: invalid key token at byte %zu: 0x%02x\n", i,
                   static_cast<unsigned>(static_cast<unsigned char>(c)));
      return 2;
    }
    keys.push_back(c);
  }

  Calculator calc(host);
  calc.AllClear(true);
  calc.BuildDisplay();

  std::string out;
  for (char key : keys) {
    host.beeps = 0;
    const bool accepted =
        key == vistello::kPasteToken ? calc.Paste(*paste) : calc.PressButton(vistello::TokenButtonCode(key));
    const auto& s = calc.State();
    out.clear();
    out += "{\"key\":";
    AppendJsonString(out, std::string(1, key));
    out += ",\"accepted\":";
    out += accepted ? "true" : "false";
    out += ",\"beeps\":" + std::to_string(host.beeps);
    out += ",\"text\":";
    AppendJsonString(out, s.inputLetter);
    out += ",\"cells\":[";
    // Only the first Digits() cells are written, so the array's length follows --digits.
    const int d = calc.Digits();
    for (int i = 0; i < d; ++i) {
      if (i) out += ',';
      out += std::to_string(s.cells[static_cast<std::size_t>(i)]);
    }
    out += "],\"minus\":";
    out += s.minus ? "true" : "false";
    out += ",\"point\":";
    // The point is the column from fpClmn when fpFlag is set, and null otherwise.
    out += s.fpFlag ? std::to_string(s.fpClmn) : std::string("null");
    out += ",\"op\":";
    out += OpName(s.inputSymbol);
    out += ",\"error\":";
    out += s.errorFlag ? "true" : "false";
    out += ",\"overflow\":";
    out += s.overflowRoundFlag ? "true" : "false";
    out += ",\"copy\":";
    AppendJsonString(out, calc.CopyText());
    out += ",\"memory\":";
    // A zero memory is written as "0" without going through FormatForCopy.
    AppendJsonString(out, s.memVal[0] == 0 ? std::string("0") : vistello::FormatForCopy(s.memVal[0]));
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  // After the last key, one more line gives the journal's lines as a JSON array.
  out = "{\"journal\":[";
  bool first = true;
  for (const auto& line : calc.GetJournal().Lines()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, line);
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  // A failed flush of stdout makes the exit code 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
