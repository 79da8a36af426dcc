// The desk calculator: one accumulator, one pending operator, entry held as
// text, display model rebuilt from that text after every accepted key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ButtonCodes.h"
#include "engine/Extended.h"
#include "engine/Journal.h"

namespace vistello {

constexpr int kCellCount = 37;
constexpr std::uint8_t kBlankCell = 255;

// Pending operators; also the operator glyph codes.
enum OperatorSymbol : std::int32_t { kSymNone = 0, kSymAdd = 26, kSymSubtract = 27, kSymMultiply = 28, kSymDivide = 29 };

// Display glyph codes beyond the digits.
enum Glyph : std::uint8_t {
  kGlyphPoint = 16, kGlyphMinus = 17, kGlyphE = 18, kGlyphEPlus = 19, kGlyphEMinus = 20,
  kGlyphInfinity = 21, kGlyphMemory = 22, kGlyphError = 30, kGlyphOverflow = 31,
};

struct CalculatorState {
  Extended inputVal = 0;
  Extended answerVal = 0;
  bool errorFlag = false;
  bool overflowRoundFlag = false;
  bool allClearTrigger = false;
  bool prevValFlag = false;
  std::int32_t inputCount = 0;
  std::string inputLetter = "0";
  std::int32_t inputSymbol = kSymNone;
  std::int32_t fpClmn = 0;
  bool fpFlag = false;
  bool minus = false;
  std::array<Extended, 8> memVal{};
  std::array<std::uint8_t, kCellCount> cells{};
  bool clearPressed = false;  // not persisted
  // Not persisted: the shown number is an operand that was not typed (a
  // memory recall, or an entry that M+, M- or a skin switch ended), held in
  // `inputVal`; the next operator or "=" takes it as it would an entry.
  bool recalled = false;
};

// The display digit counts the engine works with; others become 12 when an
// entry is cleared.
inline constexpr int kMinUsableDigits = 1;
inline constexpr int kMaxUsableDigits = 23;

// What the current skin tells the engine. The engine corrects `digitCount`
// when an entry is cleared, as the skin's value may be out of the usable range.
struct SkinParams {
  int digitCount = 12;
  int zeroKeyCount = 2;
  bool doubleClearAllClear = false;
  std::array<bool, kButtonCount> present{};
  std::array<std::uint8_t, kButtonCount> soundCount{};
};

enum class BeepKind {
  Refusal,  // a refused key (and a negative radicand)
  Parse,    // an operand text that is malformed or infinite
};

// Everything outside the engine that the engine talks to.
class CalcHost {
 public:
  virtual ~CalcHost() = default;
  virtual void Beep(BeepKind kind) = 0;
  virtual void RepaintDisplay() = 0;
  virtual void PlayButtonSound(int code, int n) = 0;
  virtual SkinParams& Skin() = 0;
  virtual bool AutoClear() const = 0;
  virtual bool SoundMute() const = 0;
};

class Calculator {
 public:
  explicit Calculator(CalcHost& host) : host_(host) {}

  CalculatorState& State() { return s_; }
  const CalculatorState& State() const { return s_; }
  Journal& GetJournal() { return journal_; }
  const Journal& GetJournal() const { return journal_; }

  // The single entry point of keys and button clicks. Returns false when the
  // key was refused (or names no button of the skin).
  bool PressButton(int code);

  // Entry.
  bool EnterDigit(int d);
  bool EnterPoint();
  bool EnterZeros();
  bool ChangeSign();
  void ClearEntry(bool full);
  void AllClear(bool full);
  struct Operand {
    Extended value;
    bool refused;
  };
  Operand CurrentOperand();

  // Memory register 0 and editing.
  bool MemoryClear();
  bool MemoryRecall();
  bool MemoryAdd(bool subtract);
  bool Backspace();
  // A number from the clipboard (UTF-8) typed in one go: an optional sign,
  // digits (full-width ones too) and one point; blanks around it, and blanks
  // or "," between groups of three digits, are dropped. Refused (beep,
  // nothing changes) for any other text, more digits than the display holds,
  // or in the error and overflow states. Rebuilds and repaints when accepted.
  bool Paste(std::string_view text);

  // Evaluation.
  bool Evaluate(bool isEquals);
  bool Operator(std::int32_t op);
  bool Equals();
  bool Percent();
  bool SquareRoot();
  bool Clear();

  // Display.
  void ShowResult();
  void BuildDisplay();
  // After a skin change: a number with more digits than the display now has
  // is shown as a result of this display would be (an entry ends as that
  // value); then the display is rebuilt.
  void FitDisplay();
  // The value of the number shown: the entry's, the recalled operand, or the
  // result the text was formatted from, at full precision.
  Extended ShownValue() const;

  // Start-up: makes a state read from settings safe, then keeps it
  // (`keepSaved`) or clears all; the display is rebuilt either way.
  void Restore(bool keepSaved);

  // The text the copy command puts on the clipboard.
  std::string CopyText() const;

  // The digit count in use, limited to the cell table.
  int Digits() const;

 private:
  int EntryLength() const;
  void ClearAll(bool full, bool emptyJournal);
  void ShowValue(Extended v);
  bool ShowsResultOf(Extended v) const;
  std::string OperandText() const;
  static std::string SymbolPrefix(std::int32_t sym);
  void DivideByZero();
  void Refuse() { host_.Beep(BeepKind::Refusal); }
  bool ErrorOrOverflow() const { return s_.errorFlag || s_.overflowRoundFlag; }

  CalcHost& host_;
  CalculatorState s_;
  Journal journal_;
};

}  // namespace vistello
