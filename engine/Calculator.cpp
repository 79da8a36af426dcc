/*
 * Runs the desk calculator engine. PressButton sends each key to the entry, memory, evaluation or
 * clear methods, which all edit the one CalculatorState; then it rebuilds the display cells from
 * the entry text, repaints through the host and plays the button sound. The entry is kept as text
 * in `inputLetter`, and `inputCount` greater than zero marks an entry in progress. Evaluation
 * parses that text, folds it into `answerVal` under the pending operator, writes lines to the
 * journal and formats the result back into `inputLetter`. While the error or overflow flag is set,
 * many keys are refused until a clear. Paste and Restore take outside text, which is read or
 * bounded before BuildDisplay walks it into the cell table.
 */
#include "engine/Calculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/Format.h"

namespace vistello {

namespace {
// Indexed with `d & 15`, so any int picks one of the 16 characters; for example, digit 7 appends
// '7'.
constexpr char kDigitChars[] = "0123456789ABCDEF";
// Journal text for an operand that was neither typed nor recalled, that is, the operand left from
// earlier in `inputVal`.
constexpr char kPreviousValue[] = "(previous value)";
// Keeps the entry text and `inputCount` bounded whatever a skin asks for.
constexpr int kMaxZerosPerKey = 255;
// A restored keystroke count above this is as good as any other positive one
// and leaves room for later keys without signed overflow.
constexpr std::int32_t kMaxRestoredCount = 1 << 24;

// Accepts kSymNone and the four operator codes 26 to 29, which lie next to each other; Restore
// resets any other value read from settings.
bool IsOperatorSymbol(std::int32_t sym) { return sym == kSymNone || (sym >= kSymAdd && sym <= kSymDivide); }
}  // namespace

// The clamp keeps cell index `Digits() - 1` inside the table even before ClearEntry corrects the
// skin; for example, a digitCount of 0 gives 1 and 50 gives 37.
int Calculator::Digits() const { return std::clamp(host_.Skin().digitCount, 1, kCellCount); }

// The sign counts toward the length and the point does not; for example, "-12.5" with fpFlag set
// gives 5 - 1 = 4.
int Calculator::EntryLength() const {
  return static_cast<int>(s_.inputLetter.size()) - (s_.fpFlag ? 1 : 0);
}

std::string Calculator::OperandText() const {
  return s_.inputCount > 0 || s_.recalled ? s_.inputLetter : std::string(kPreviousValue);
}

// Journal lines are tab-separated; kSymNone and any unknown value give only the tab.
std::string Calculator::SymbolPrefix(std::int32_t sym) {
  switch (sym) {
    case kSymAdd: return "+\t";
    case kSymSubtract: return "-\t";
    case kSymMultiply: return "*\t";
    case kSymDivide: return "/\t";
    default: return "\t";
  }
}

// ---- entry ----

bool Calculator::EnterDigit(int d) {
  // The length test only applies to an entry in progress; the first digit after a result is always
  // accepted because the text then holds that result.
  if (s_.inputCount > 0 && EntryLength() >= Digits()) return Refuse(), false;
  if (ErrorOrOverflow()) return Refuse(), false;
  // A clear left pending by "=" or % clears everything except the journal before the new number
  // starts.
  if (s_.allClearTrigger) ClearAll(true, false);
  // A lone "0" is dropped so that typing 5 gives "5", not "05"; "0." keeps its zero.
  if (s_.inputLetter == "0" && !s_.fpFlag) s_.inputLetter.clear();
  s_.clearPressed = false;
  // With no entry in progress, the text shows a result or a recalled value, so the first digit
  // replaces it.
  if (s_.inputCount == 0) s_.inputLetter.clear();
  s_.recalled = false;
  s_.inputLetter += kDigitChars[d & 15];
  ++s_.inputCount;
  return true;
}

bool Calculator::EnterPoint() {
  if (ErrorOrOverflow()) return Refuse(), false;
  if (s_.allClearTrigger) ClearAll(true, false);
  // With no entry in progress the point starts a new one, "0.", as a digit
  // would: continuing the shown result would make 12 x .5 multiply by 12.5.
  const bool starts = s_.inputCount == 0;
  // When the point starts an entry, the "0" it writes is counted: a one-digit display refuses it,
  // and so does a two-digit display already holding "12".
  const int length = starts ? 1 : EntryLength();
  if (length >= Digits()) return Refuse(), false;
  s_.clearPressed = false;
  s_.recalled = false;
  if (starts) s_.inputLetter = "0";
  s_.fpFlag = true;
  s_.inputLetter += '.';
  ++s_.inputCount;
  return true;
}

bool Calculator::EnterZeros() {
  // A zero count of 0 still counts as accepted and appends nothing.
  int n = std::clamp(host_.Skin().zeroKeyCount, 0, kMaxZerosPerKey);
  // The test runs before the zeros are added, so only an entry that is already at full length is
  // refused.
  if (s_.inputCount > 0 && EntryLength() >= Digits()) return Refuse(), false;
  if (ErrorOrOverflow()) return Refuse(), false;
  if (s_.allClearTrigger) ClearAll(true, false);
  // After a lone "0", a single zero is appended, so the text stays "0" rather than growing leading
  // zeros, and `inputCount` rises by one.
  if (s_.inputLetter == "0" && !s_.fpFlag) {
    s_.inputLetter.clear();
    n = 1;
  }
  s_.clearPressed = false;
  if (s_.inputCount == 0) s_.inputLetter.clear();
  s_.recalled = false;
  s_.inputLetter.append(static_cast<std::size_t>(n), '0');
  s_.inputCount += n;
  return true;
}

bool Calculator::ChangeSign() {
  if (ErrorOrOverflow()) return Refuse(), false;
  // Only an entry in progress that is not "0" can change sign; results and recalled values are
  // refused. For example, "12" becomes "-12", then "12" again.
  if (s_.inputCount > 0 && s_.inputLetter != "0" && !s_.inputLetter.empty()) {
    if (s_.inputLetter[0] == '-') {
      s_.inputLetter.erase(0, 1);
    } else {
      s_.inputLetter.insert(0, 1, '-');
    }
    s_.clearPressed = false;
    return true;
  }
  return Refuse(), false;
}

void Calculator::ClearEntry(bool full) {
  s_.cells.fill(kBlankCell);
  // Values the display cannot use fall back to 12, the below-1 case included
  // so that the cell written next always lies inside the table.
  int& digits = host_.Skin().digitCount;
  // `digits` refers to the skin's own field, so the corrected count is written back to the skin.
  if (digits > kMaxUsableDigits || digits < kMinUsableDigits) digits = 12;
  if (full) {
    s_.clearPressed = true;
    s_.minus = false;
    s_.inputLetter = "0";
    s_.inputCount = 0;
    // A full clear puts a 0 in the rightmost digit cell, with the point column there too; a
    // partial clear only blanks the cells and corrects the digit count.
    s_.fpClmn = digits - 1;
    s_.fpFlag = false;
    s_.cells[static_cast<std::size_t>(digits - 1)] = 0;
    s_.overflowRoundFlag = false;
    s_.recalled = false;
  }
}

// The journal is emptied only when `full` is true.
void Calculator::AllClear(bool full) { ClearAll(full, true); }

// The memory registers survive every clear: only MC empties register 0. The
// clear that a new entry after "=" performs keeps the tape, the record of
// the calculations before it.
void Calculator::ClearAll(bool full, bool emptyJournal) {
  ClearEntry(full);
  // ClearEntry(true) sets `clearPressed`; resetting it here means a Clear right after an all-clear
  // is not taken as a second Clear.
  s_.clearPressed = false;
  s_.allClearTrigger = false;
  s_.prevValFlag = false;
  if (full) {
    // Only a full clear resets the error, the accumulator, the operand and the pending operator.
    s_.errorFlag = false;
    if (emptyJournal) journal_.JournalClear();
    s_.answerVal = 0;
    s_.inputVal = 0;
    s_.inputSymbol = kSymNone;
  }
}

// Parsing beeps but never refuses. `refused` is true only with no entry, no recall and
// `prevValFlag` set. For example, "5 + =" is refused, because the "+" already used 5 as the
// operand.
Calculator::Operand Calculator::CurrentOperand() {
  if (s_.inputCount > 0) {
    const ParsedNumber p = ParseNumber(s_.inputLetter);
    if (p.malformed) host_.Beep(BeepKind::Parse);
    if (p.infinite) host_.Beep(BeepKind::Parse);
    return {p.value, false};
  }
  if (s_.recalled) return {s_.inputVal, false};
  return {s_.inputVal, s_.prevValFlag};
}

// ---- memory and editing ----

bool Calculator::MemoryClear() {
  // No error check: MC works in the error and overflow states and is always accepted.
  s_.memVal[0] = 0;
  return true;
}

bool Calculator::MemoryRecall() {
  if (ErrorOrOverflow()) return Refuse(), false;
  if (s_.allClearTrigger) ClearAll(true, false);
  const Extended v = s_.memVal[0];
  // ShowValue resets `recalled`, so the flag must be set after it.
  ShowValue(v);
  s_.inputVal = v;
  s_.recalled = true;
  s_.prevValFlag = false;
  s_.clearPressed = false;
  return true;
}

bool Calculator::MemoryAdd(bool subtract) {
  if (ErrorOrOverflow()) return Refuse(), false;
  // Takes the full-precision value, not the rounded text; only an entry in progress is ended by
  // the addition.
  const Extended v = ShownValue();
  s_.memVal[0] = subtract ? s_.memVal[0] - v : s_.memVal[0] + v;
  if (s_.inputCount > 0) {
    // The entry ends; its number stays shown and stays the operand.
    s_.inputCount = 0;
    s_.inputVal = v;
    s_.recalled = true;
    s_.prevValFlag = false;
  }
  s_.clearPressed = false;
  return true;
}

bool Calculator::Backspace() {
  // Refused when there is no entry in progress or the entry is a lone "0".
  if (ErrorOrOverflow() || s_.inputCount <= 0 || s_.inputLetter.empty() || s_.inputLetter == "0") {
    return Refuse(), false;
  }
  std::string& t = s_.inputLetter;
  t.pop_back();
  if (t == "-") t.clear();  // the sign goes with the last digit
  if (t.empty()) t = "0";
  // Recomputed because the character removed may have been the point.
  s_.fpFlag = t.find('.') != std::string::npos;
  // The entry stays in progress at a count of at least 1. For example, "12" (count 2) becomes "1"
  // (1), then "0" (1), and a further Backspace is refused.
  s_.inputCount = std::max(s_.inputCount - 1, std::int32_t{1});
  s_.clearPressed = false;
  return true;
}

namespace {

// Characters of a pasted number beyond ASCII, as UTF-8.
constexpr std::string_view kFullWidthDigitLead = "\xEF\xBC";  // U+FF10-FF19: EF BC 90-99
// Multi-byte sequences that NextPasteToken classifies as blanks; each is matched as a prefix and
// uses up its own byte length.
constexpr std::string_view kBlanks[] = {"\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF", "\xE3\x80\x80"};
constexpr std::string_view kFullWidthPoint = "\xEF\xBC\x8E";
constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";
constexpr std::string_view kFullWidthPlus = "\xEF\xBC\x8B";
constexpr std::string_view kMinusSigns[] = {"\xEF\xBC\x8D", "\xE2\x88\x92"};

enum class PasteChar { Digit, Point, Comma, Blank, Plus, Minus, Other, End };

struct PasteToken {
  PasteChar kind = PasteChar::End;
  char digit = 0;
  std::size_t length = 0;
};

// Classifies the token at the start of `t` and returns its byte length; an empty view gives End
// with length 0.
PasteToken NextPasteToken(std::string_view t) {
  if (t.empty()) return {};
  const char c = t[0];
  if (c >= '0' && c <= '9') return {PasteChar::Digit, c, 1};
  switch (c) {
    case '.': return {PasteChar::Point, 0, 1};
    case ',': return {PasteChar::Comma, 0, 1};
    case '+': return {PasteChar::Plus, 0, 1};
    case '-': return {PasteChar::Minus, 0, 1};
    case ' ': case '\t': case '\r': case '\n': case '\v': case '\f': return {PasteChar::Blank, 0, 1};
    default: break;
  }
  // Full-width digits are recognised by their third byte and mapped to '0' to '9'; the token is
  // three bytes long.
  if (t.size() >= 3 && t.substr(0, 2) == kFullWidthDigitLead && t[2] >= '\x90' && t[2] <= '\x99') {
    return {PasteChar::Digit, static_cast<char>('0' + (t[2] - '\x90')), 3};
  }
  // substr clamps to the view's size, so a view shorter than `s` simply fails to match.
  const auto starts = [t](std::string_view s) { return t.substr(0, s.size()) == s; };
  for (std::string_view b : kBlanks) {
    if (starts(b)) return {PasteChar::Blank, 0, b.size()};
  }
  for (std::string_view m : kMinusSigns) {
    if (starts(m)) return {PasteChar::Minus, 0, m.size()};
  }
  if (starts(kFullWidthPoint)) return {PasteChar::Point, 0, kFullWidthPoint.size()};
  if (starts(kFullWidthComma)) return {PasteChar::Comma, 0, kFullWidthComma.size()};
  if (starts(kFullWidthPlus)) return {PasteChar::Plus, 0, kFullWidthPlus.size()};
  // Any unrecognised byte is Other, with length 1; ReadPastedNumber then rejects the whole text.
  return {PasteChar::Other, 0, 1};
}

// The pasted text as an entry would hold it ("-", digits without leading
// zeros, ".", digits), or empty when it is no plain decimal number. Group
// separators (blanks or ",") stand only between a digit and three more, so
// "1,5" is refused instead of read as 15.
std::string ReadPastedNumber(std::string_view text) {
  // The whole text is tokenised first, so a single unknown character refuses the paste before any
  // parsing.
  std::vector<PasteToken> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const PasteToken tok = NextPasteToken(text.substr(i));
    if (tok.kind == PasteChar::Other) return {};
    tokens.push_back(tok);
    i += tok.length;
  }
  std::size_t i = 0, end = tokens.size();
  while (i < end && tokens[i].kind == PasteChar::Blank) ++i;
  while (end > i && tokens[end - 1].kind == PasteChar::Blank) --end;
  bool negative = false;
  // At most one leading sign; a sign anywhere else reaches the final else and refuses.
  if (i < end && (tokens[i].kind == PasteChar::Plus || tokens[i].kind == PasteChar::Minus)) {
    negative = tokens[i].kind == PasteChar::Minus;
    ++i;
  }
  std::string whole, fraction;
  bool point = false;
  for (; i < end; ++i) {
    const PasteToken& tok = tokens[i];
    if (tok.kind == PasteChar::Digit) {
      (point ? fraction : whole) += tok.digit;
    } else if (tok.kind == PasteChar::Point && !point) {
      point = true;
    } else if ((tok.kind == PasteChar::Comma || tok.kind == PasteChar::Blank) && !point && !whole.empty()) {
      std::size_t n = 0;
      while (i + 1 + n < end && tokens[i + 1 + n].kind == PasteChar::Digit) ++n;
      if (n != 3) return {};
    } else {
      return {};
    }
  }
  // Text holding only a sign, a point or blanks is refused; "-.5" passes and later becomes "-0.5".
  if (whole.empty() && fraction.empty()) return {};
  const std::size_t first = whole.find_first_not_of('0');
  // For example, "007.5" becomes "7.5"; an empty or all-zero whole part becomes "0".
  whole = first == std::string::npos ? "0" : whole.substr(first);
  std::string out = whole;
  // A trailing point and zeros in the fraction are kept, so "5." stays "5.".
  if (point) out += "." + fraction;
  // Only an exact "0" loses its sign; "-0.0" keeps it.
  if (negative && out != "0") out.insert(0, 1, '-');
  return out;
}

// An 'e' is counted because BuildDisplay gives the exponent letter a cell of its own.
int DigitsIn(std::string_view t) {
  int n = 0;
  for (char c : t) n += (c >= '0' && c <= '9') || c == 'e' ? 1 : 0;
  return n;
}

}  // namespace

bool Calculator::Paste(std::string_view text) {
  const std::string entry = ReadPastedNumber(text);
  // Only digits count against the display, so the sign and the point are free here, unlike in
  // EntryLength.
  if (entry.empty() || DigitsIn(entry) > Digits() || ErrorOrOverflow()) return Refuse(), false;
  if (s_.allClearTrigger) ClearAll(true, false);
  s_.inputLetter = entry;
  // The count is the text length, so the pasted number is an entry in progress that Backspace and
  // the digit keys continue.
  s_.inputCount = std::max(static_cast<std::int32_t>(entry.size()), std::int32_t{1});
  s_.fpFlag = entry.find('.') != std::string::npos;
  s_.recalled = false;
  s_.clearPressed = false;
  // Paste rebuilds and repaints itself because it is not reached through PressButton.
  BuildDisplay();
  host_.RepaintDisplay();
  return true;
}

// ---- evaluation ----

void Calculator::DivideByZero() {
  s_.errorFlag = true;
  // The infinity takes the accumulator's sign, with zero counted as positive; the error flag then
  // blocks further keys until a full clear.
  if (s_.answerVal >= 0) {
    s_.answerVal = std::numeric_limits<Extended>::infinity();
    journal_.JournalAdd("=\t+INF (!!ERROR!!)");
  } else {
    s_.answerVal = -std::numeric_limits<Extended>::infinity();
    journal_.JournalAdd("=\t-INF (!!ERROR!!)");
  }
}

bool Calculator::Evaluate(bool isEquals) {
  const Operand op = CurrentOperand();
  const Extended v = op.value;
  // Stored even when the operand is refused.
  s_.inputVal = v;
  if (op.refused) return Refuse(), false;
  const std::string x = OperandText();
  // Division waits until after the journal line, so a division by zero writes the operand line
  // before the error line.
  switch (s_.inputSymbol) {
    case kSymAdd: s_.answerVal = v + s_.answerVal; break;
    case kSymSubtract: s_.answerVal = s_.answerVal - v; break;
    case kSymMultiply: s_.answerVal = v * s_.answerVal; break;
    case kSymDivide: break;
    default: s_.answerVal = v; break;
  }
  journal_.JournalAdd(SymbolPrefix(s_.inputSymbol) + x);
  if (s_.inputSymbol == kSymDivide) {
    if (v != 0) {
      s_.answerVal = s_.answerVal / v;
    } else {
      DivideByZero();
    }
  }
  ShowResult();
  s_.clearPressed = false;
  // After an operator, an immediate "=" is refused. After "=", a further "=" reuses `inputVal`: "2
  // + 3 = =" gives 5, then 8.
  s_.prevValFlag = !isEquals;
  return true;
}

bool Calculator::Operator(std::int32_t op) {
  if (ErrorOrOverflow()) return Refuse(), false;
  // Cancelling the pending clear lets a result continue into the next calculation.
  s_.allClearTrigger = false;
  // Without a new operand the operator only replaces the pending one; "5 + ×" leaves 5 with ×
  // pending.
  if (s_.inputCount > 0 || s_.recalled) Evaluate(false);
  s_.clearPressed = false;
  s_.inputSymbol = op;
  return true;
}

bool Calculator::Equals() {
  if (ErrorOrOverflow()) return Refuse(), false;
  if (!Evaluate(true)) return false;
  // Skipped on error, since DivideByZero has already written its own "=" line.
  if (!ErrorOrOverflow()) journal_.JournalAdd("=\t" + s_.inputLetter);
  s_.allClearTrigger = host_.AutoClear();
  return true;
}

bool Calculator::Percent() {
  const Operand op = CurrentOperand();
  s_.inputVal = op.value;
  if (op.refused) return Refuse(), false;
  const std::string x = OperandText();
  const Extended p = s_.inputVal;
  constexpr Extended kPercent = 0.01L;
  Extended& a = s_.answerVal;
  journal_.JournalAdd(SymbolPrefix(s_.inputSymbol) + x + "%");
  switch (s_.inputSymbol) {
    // For example, "200 + 10 %" gives 220, "200 × 10 %" gives 20, and "50 ÷ 200 %" gives 25; with
    // no operator the percent key takes the number as it is.
    case kSymAdd: a = (a * p) * kPercent + a; break;
    case kSymSubtract: a = a - (a * p) * kPercent; break;
    case kSymMultiply: a = (a * p) * kPercent; break;
    case kSymDivide:
      if (p != 0) {
        a = (a / p) * 100;
      } else {
        DivideByZero();
      }
      break;
    default: a = p; break;
  }
  ShowResult();
  s_.clearPressed = false;
  s_.allClearTrigger = host_.AutoClear();
  s_.prevValFlag = false;
  return true;
}

bool Calculator::SquareRoot() {
  // Right after a result, with a clear pending, the root is of that result:
  // the pending operator belongs to the finished calculation.
  const bool ofResult = s_.allClearTrigger && s_.inputCount == 0;
  // Uses the full-precision value of the result, not its shown text.
  const Operand op = ofResult ? Operand{ShownValue(), false} : CurrentOperand();
  if (op.refused) return Refuse(), false;
  Extended r = op.value;
  const std::int32_t sym = ofResult ? std::int32_t{kSymNone} : s_.inputSymbol;
  if (!ofResult) journal_.JournalAdd(SymbolPrefix(sym) + OperandText());
  // The pending operator is applied before the root: "9 + 7 √" journals "+\t7" and "sqrt(16)",
  // then shows 4.
  switch (sym) {
    case kSymAdd: r = s_.answerVal + r; break;
    case kSymSubtract: r = s_.answerVal - r; break;
    case kSymMultiply: r = s_.answerVal * r; break;
    case kSymDivide:
      // A division by zero ends at the infinity error, with no root line in the journal.
      if (r == 0) {
        s_.inputVal = 0;
        DivideByZero();
        ShowResult();
        s_.clearPressed = false;
        return true;
      }
      r = s_.answerVal / r;
      break;
    default: break;
  }
  journal_.JournalAdd("sqrt(" + FormatResult(r, Digits()).text + ")");
  if (r >= 0) {
    // The radicand becomes the operand value.
    s_.inputVal = r;
    s_.answerVal = std::sqrt(r);
  } else {
    host_.Beep(BeepKind::Refusal);
    s_.errorFlag = true;
    // A negative radicand sets the error flag and leaves a quiet NaN with its sign bit set as the
    // answer.
    s_.answerVal = std::copysign(std::numeric_limits<Extended>::quiet_NaN(), Extended{-1});
    journal_.JournalAdd("=\tNaN (!!ERROR!!)");
  }
  ShowResult();
  s_.clearPressed = false;
  s_.allClearTrigger = host_.AutoClear();
  s_.prevValFlag = false;
  return true;
}

bool Calculator::Clear() {
  // `clearPressed` is set by each Clear and reset by most accepted keys, so this branch needs two
  // Clears in a row.
  if (host_.Skin().doubleClearAllClear && s_.clearPressed) {
    AllClear(true);
    BuildDisplay();
    host_.RepaintDisplay();
    return true;
  }
  s_.clearPressed = true;
  bool accepted = true;
  // In the error state Clear is refused but still rebuilds. `clearPressed` stays set, so with the
  // double-clear option the next Clear clears all.
  if (s_.errorFlag) {
    Refuse();
    accepted = false;
  } else if (s_.overflowRoundFlag) {
    // The scaled value on the display becomes the operand a following "=" adopts.
    s_.overflowRoundFlag = false;
    s_.inputSymbol = kSymNone;
    const ParsedNumber p = ParseNumber(s_.inputLetter);
    if (p.malformed) host_.Beep(BeepKind::Parse);
    if (p.infinite) host_.Beep(BeepKind::Parse);
    s_.inputVal = p.value;
  } else {
    // ClearEntry(true) also sets `clearPressed`.
    ClearEntry(true);
  }
  BuildDisplay();
  host_.RepaintDisplay();
  return accepted;
}

bool Calculator::PressButton(int code) {
  SkinParams& skin = host_.Skin();
  // A code out of range or absent from the skin returns false with no beep and no sound.
  if (code < 0 || code >= kButtonCount || !skin.present[static_cast<std::size_t>(code)]) return false;
  int n = skin.soundCount[static_cast<std::size_t>(code)];
  bool accepted = true;
  bool rebuild = true;
  if (IsDigitCode(code)) {
    accepted = EnterDigit(code - kCodeDigit0);
  } else if (IsHexCode(code)) {
    n = 0;  // hexadecimal digits do nothing, silently
    rebuild = false;
  } else {
    switch (code) {
      case kCodePoint:
        if (s_.inputCount > 0 && s_.fpFlag) {
          Refuse();
          accepted = false;
        } else {
          accepted = EnterPoint();
        }
        break;
      case kCodeAdd:
      case kCodeSubtract:
      case kCodeMultiply:
      // Operator symbols follow the same order as their button codes; for example, code 19 gives
      // 26 + 2 = 28, kSymMultiply.
      case kCodeDivide: accepted = Operator(kSymAdd + (code - kCodeAdd)); break;
      case kCodeEquals: accepted = Equals(); break;
      case kCodeAllClear: AllClear(true); break;
      case kCodeClear: {
        // Read before Clear runs, since Clear changes `clearPressed`.
        const bool becomesAllClear = skin.doubleClearAllClear && s_.clearPressed;
        accepted = Clear();  // rebuilds and repaints itself, also when refused
        rebuild = false;
        if (becomesAllClear) {
          code = kCodeAllClear;
          // The sound played is then the all-clear button's.
          n = skin.soundCount[kCodeAllClear];
        }
        break;
      }
      case kCodeSquareRoot: accepted = SquareRoot(); break;
      case kCodeSignChange: accepted = ChangeSign(); break;
      case kCodePercent: accepted = Percent(); break;
      case kCodeZeros: accepted = EnterZeros(); break;
      case kCodeMemoryClear: accepted = MemoryClear(); break;
      case kCodeMemoryRecall: accepted = MemoryRecall(); break;
      case kCodeMemoryAdd: accepted = MemoryAdd(false); break;
      case kCodeMemorySubtract: accepted = MemoryAdd(true); break;
      case kCodeBackspace: accepted = Backspace(); break;
      default: rebuild = false; break;  // sound only
    }
  }
  // A refused key plays no button sound.
  if (!accepted) {
    n = 0;
  } else if (rebuild) {
    BuildDisplay();
    host_.RepaintDisplay();
  }
  // The sound follows the repaint, and only when the count is positive and sound is not muted.
  if (n > 0 && !host_.SoundMute()) host_.PlayButtonSound(code, n);
  return accepted;
}

// ---- display ----

void Calculator::ShowResult() { ShowValue(s_.answerVal); }

void Calculator::ShowValue(Extended v) {
  // FormatResult may set the error flag through the pointer; an overflow sets the flag that blocks
  // keys until Clear.
  const FormattedResult r = FormatResult(v, Digits(), &s_.errorFlag);
  s_.inputLetter = r.text;
  if (r.overflow) s_.overflowRoundFlag = true;
  // A formatted result is never an entry in progress.
  s_.inputCount = 0;
  s_.recalled = false;
}

// Whether the text is `v` formatted for some display; the digit count it was
// formatted for may be another skin's.
bool Calculator::ShowsResultOf(Extended v) const {
  // Every digit count from 1 to 37 is tried because a skin switch may have changed Digits since
  // the text was formatted.
  for (int d = 1; d <= kCellCount; ++d) {
    if (FormatResult(v, d).text == s_.inputLetter) return true;
  }
  return false;
}

Extended Calculator::ShownValue() const {
  if (s_.inputCount > 0) return ParseNumber(s_.inputLetter).value;
  if (s_.recalled) return s_.inputVal;
  if (ShowsResultOf(s_.answerVal)) return s_.answerVal;
  return ParseNumber(s_.inputLetter).value;  // "0" after Clear, or a restored text
}

void Calculator::FitDisplay() {
  // Only text with more digit cells than the display changes; shorter text is rebuilt as it is.
  if (DigitsIn(s_.inputLetter) > Digits()) {
    // Read before ShowValue resets `inputCount` and `recalled`.
    const bool entry = s_.inputCount > 0;
    const bool operand = entry || s_.recalled;
    const Extended v = ShownValue();
    ShowValue(v);
    // The full value is kept as a recalled operand, so the next operator uses it rather than the
    // rounded text.
    if (operand) {
      s_.inputVal = v;
      s_.recalled = true;
      s_.prevValFlag = false;
    }
  }
  BuildDisplay();
}

void Calculator::BuildDisplay() {
  // The error flag is set for the infinity and NaN texts and stays set on their early return; it
  // is restored for any other text.
  const bool savedError = s_.errorFlag;
  s_.cells.fill(kBlankCell);
  if (s_.inputLetter.empty()) {
    s_.minus = false;
    s_.inputLetter = "0";
  }
  s_.minus = false;
  s_.fpClmn = 0;
  s_.fpFlag = false;
  s_.errorFlag = true;
  const int d = Digits();
  const std::string& t = s_.inputLetter;
  if (t == "+INF" || t == "-INF") {
    s_.minus = t[0] == '-';
    s_.fpClmn = -1;
    // Infinity takes the rightmost digit cell, and column -1 means no point is shown.
    s_.cells[static_cast<std::size_t>(d - 1)] = kGlyphInfinity;
    return;
  }
  if (t == "NAN" || t == "+NAN" || t == "-NAN") {
    s_.minus = t[0] == '-';
    s_.fpClmn = -1;
    // NaN fills all 37 cells, not just the digit cells.
    s_.cells.fill(kGlyphE);
    return;
  }
  s_.errorFlag = savedError;
  int n = 0;
  // The walk ends once the digit cells are full, whatever the text holds, so
  // a long or odd restored text never runs past the cell table.
  for (std::size_t i = 0; i < t.size() && n < d; ++i) {
    const char c = t[i];
    if (c == '-') {
      s_.minus = true;
    } else if (c == '.') {
      // The point belongs to the cell of the digit before it; a leading point uses column 0.
      s_.fpClmn = n > 0 ? n - 1 : 0;
      s_.fpFlag = true;
    } else if (c == 'e') {
      std::uint8_t g = kGlyphE;
      // An 'e' followed by a sign uses up the sign and takes one combined glyph cell.
      if (i + 1 < t.size() && t[i + 1] == '+') {
        g = kGlyphEPlus;
        ++i;
      } else if (i + 1 < t.size() && t[i + 1] == '-') {
        g = kGlyphEMinus;
        ++i;
      }
      s_.cells[static_cast<std::size_t>(n++)] = g;
    } else if (c >= '0' && c <= '9') {
      s_.cells[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(c - '0');
    }
  }
  // The cells are right-aligned. For example, with d = 12, "3.5" first fills cells 0 and 1 with
  // point column 0, then shifts by 10 to cells 10 and 11 with column 10.
  if (n < d) {
    const int shift = d - n;
    for (int i = n - 1; i >= 0; --i) s_.cells[static_cast<std::size_t>(i + shift)] = s_.cells[static_cast<std::size_t>(i)];
    for (int i = 0; i < shift; ++i) s_.cells[static_cast<std::size_t>(i)] = kBlankCell;
    if (s_.fpFlag) s_.fpClmn += shift;
  }
}

void Calculator::Restore(bool keepSaved) {
  // A settings file may carry anything. Values that would index a table
  // are corrected here: an unknown operator becomes none, a negative
  // keystroke count means no entry in progress, and a huge one is capped.
  // `fpClmn`, `fpFlag`, `minus` and `cells` are rewritten by BuildDisplay,
  // whose walk is bounded by the cell table, so the text is kept as read.
  if (!IsOperatorSymbol(s_.inputSymbol)) s_.inputSymbol = kSymNone;
  // A negative count becomes 0, meaning no entry in progress.
  s_.inputCount = std::clamp(s_.inputCount, std::int32_t{0}, kMaxRestoredCount);
  // With `keepSaved`, AllClear(false) only blanks the cells, corrects the digit count and resets
  // the transient flags; otherwise everything, including the journal, is cleared.
  AllClear(!keepSaved);
  FitDisplay();
}

std::string Calculator::CopyText() const {
  // An entry is copied exactly as typed, for example "5."; anything else is formatted from its
  // full-precision value.
  if (s_.inputCount > 0) return s_.inputLetter;
  const Extended v = ShownValue();
  // A zero copies as "0" whatever its sign bit.
  if (v == 0) return "0";
  return FormatForCopy(v);
}

}  // namespace vistello
