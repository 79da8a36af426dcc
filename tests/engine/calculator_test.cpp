/*
 * Drives the Calculator through a FakeCalcHost by typing strings of one-character tokens, then
 * checks the resulting CalculatorState, the display cells, CopyText, the journal lines and the
 * host's counters. Session copies the Options into the fake host's skin and host settings before
 * AllClear and BuildDisplay, so every case starts from a freshly cleared display built for that
 * skin. Keys turns each character into a button code with TokenButtonCode, except the paste token,
 * which calls Paste with the session's paste text. Sounds, refusal beeps, parse beeps and repaints
 * reach the host as counts and recorded pairs that the tests compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Calculator.h"
#include "engine/Format.h"
#include "engine/KeyTokens.h"
#include "tests/support/FakeCalcHost.h"

namespace vistello {
namespace {

using RecordingHost = testing::FakeCalcHost;

// zeros becomes the skin's zeroKeyCount, the number of zeros the 'z' token enters: "12z" at 3
// zeros shows "12000".
struct Options {
  int digits = 12;
  int zeros = 2;
  bool doubleClear = false;
  bool autoClear = false;
};

// Cells as one character each: digits, '_' blank, 'E' 'P' 'M' for the
// exponent glyphs 18/19/20, 'I' infinity.
std::string CellString(const Calculator& c) {
  std::string s;
  for (int i = 0; i < c.Digits(); ++i) {
    const int g = c.State().cells[static_cast<std::size_t>(i)];
    // Any glyph not mapped here becomes '?', so an unexpected glyph fails the comparison visibly.
    if (g <= 9) s += static_cast<char>('0' + g);
    else if (g == kBlankCell) s += '_';
    else if (g == kGlyphE) s += 'E';
    else if (g == kGlyphEPlus) s += 'P';
    else if (g == kGlyphEMinus) s += 'M';
    else if (g == kGlyphInfinity) s += 'I';
    else s += '?';
  }
  return s;
}

struct Session {
  RecordingHost host;
  // host is declared before calc, so the host exists by the time calc is constructed with it;
  // swapping these two members would hand calc a host that is not yet constructed.
  Calculator calc{host};
  explicit Session(const Options& o = {}) {
    host.skin.digitCount = o.digits;
    host.skin.zeroKeyCount = o.zeros;
    host.skin.doubleClearAllClear = o.doubleClear;
    host.autoClear = o.autoClear;
    // The skin and auto-clear settings are copied first, so the clear and the first display build
    // already see this case's digit count.
    calc.AllClear(true);
    calc.BuildDisplay();
  }
  // Returns whether the last key was accepted. The paste token pastes `paste`.
  bool Keys(const std::string& keys) {
    bool accepted = true;
    // accepted is overwritten on every key, so only the last key's result is returned; earlier
    // refusals show only in host.refusals.
    for (char k : keys) accepted = k == kPasteToken ? calc.Paste(paste) : calc.PressButton(TokenButtonCode(k));
    return accepted;
  }
  std::string paste;
  const CalculatorState& S() const { return calc.State(); }
};

struct SeqCase {
  const char* keys;
  Options opt;
  const char* text;
  const char* cells;
  int point;  // -2: no point drawn
  bool minus, error, overflow;
  bool lastAccepted;
  std::vector<std::string> journal;  // empty: not checked
};

// Compared against fpClmn only when fpFlag is set; fpClmn is the cell the point follows, so "2/8="
// has cells "_________025" and point 9, between '0' and "25".
constexpr int kNoPoint = -2;

TEST(Calculator, KeySequences) {
  const Options d12;
  // Each row lists keys, options, the expected inputLetter, one character per cell, the point
  // column, the minus, error and overflow flags, whether the last key was accepted, and the
  // journal lines when given.
  const std::vector<SeqCase> cases = {
      {"12+5=", d12, "17", "__________17", kNoPoint, false, false, false, true, {"\t12", "+\t5", "=\t17"}},
      {"12+=", d12, "12", "__________12", kNoPoint, false, false, false, false, {"\t12"}},
      {"12+5==", d12, "22", "__________22", kNoPoint, false, false, false, true,
       {"\t12", "+\t5", "=\t17", "+\t(previous value)", "=\t22"}},
      {"12+5=3=", d12, "20", "__________20", kNoPoint, false, false, false, true, {}},
      {"12+*3=", d12, "36", "__________36", kNoPoint, false, false, false, true, {"\t12", "*\t3", "=\t36"}},
      {"2+3*4=", d12, "20", "__________20", kNoPoint, false, false, false, true, {}},
      {"3*=", d12, "3", "___________3", kNoPoint, false, false, false, false, {}},
      {"200+10%", d12, "220", "_________220", kNoPoint, false, false, false, true, {"\t200", "+\t10%"}},
      {"200-10%", d12, "180", "_________180", kNoPoint, false, false, false, true, {}},
      {"200*10%", d12, "20", "__________20", kNoPoint, false, false, false, true, {}},
      {"200/10%", d12, "2000", "________2000", kNoPoint, false, false, false, true, {}},
      {"50%", d12, "50", "__________50", kNoPoint, false, false, false, true, {"\t50%"}},
      {"16r", d12, "4", "___________4", kNoPoint, false, false, false, true, {"\t16", "sqrt(16)"}},
      {"9+16r", d12, "5", "___________5", kNoPoint, false, false, false, true, {"\t9", "+\t16", "sqrt(25)"}},
      {"4nr", d12, "-NAN", "EEEEEEEEEEEE", kNoPoint, true, true, false, true,
       {"\t-4", "sqrt(-4)", "=\tNaN (!!ERROR!!)"}},
      {"5/0=", d12, "+INF", "___________I", kNoPoint, false, true, false, true,
       {"\t5", "/\t0", "=\t+INF (!!ERROR!!)"}},
      {"5n/0=", d12, "-INF", "___________I", kNoPoint, true, true, false, true, {}},
      {"0/0=", d12, "+INF", "___________I", kNoPoint, false, true, false, true, {}},
      {"5/0r", d12, "+INF", "___________I", kNoPoint, false, true, false, true,
       {"\t5", "/\t0", "=\t+INF (!!ERROR!!)"}},
      {"1/3=", d12, "0.333333333333", "033333333333", 0, false, false, false, true, {}},
      {"2/8=", d12, "0.25", "_________025", 9, false, false, false, true, {}},
      {"1/100000=", d12, "0.00001", "______000001", 6, false, false, false, true, {}},
      {"1/1000000=/10000000=", d12, "0.00000000000", "000000000000", 0, false, true, true, true,
       {"\t1", "/\t1000000", "=\t0.000001", "/\t10000000"}},
      {"1000000*1000000=", d12, "10000", "_______10000", kNoPoint, false, false, true, true,
       {"\t1000000", "*\t1000000"}},
      {"5000000*1000000n=", d12, "-50000", "_______50000", kNoPoint, true, false, true, true, {}},
      {"100000000000*100000000000=", d12, "+INF", "___________I", kNoPoint, false, true, true, true, {}},
      {"1000000*1000000=5", d12, "10000", "_______10000", kNoPoint, false, false, true, false, {}},
      {"1000000*1000000=C=", d12, "10000", "_______10000", kNoPoint, false, false, false, true,
       {"\t1000000", "*\t1000000", "\t(previous value)", "=\t10000"}},
      {"0*5n=", d12, "0", "___________0", kNoPoint, false, false, false, true, {"\t0", "*\t-5", "=\t0"}},
      {"1234567890123", d12, "123456789012", "123456789012", kNoPoint, false, false, false, false, {}},
      {"12345678901n2", d12, "-12345678901", "_12345678901", kNoPoint, true, false, false, false, {}},
      {"005", d12, "5", "___________5", kNoPoint, false, false, false, true, {}},
      {"1+00", d12, "0", "___________0", kNoPoint, false, false, false, true, {}},
      {"12+z", d12, "00", "__________00", kNoPoint, false, false, false, true, {}},
      {"12+z5", d12, "005", "_________005", kNoPoint, false, false, false, true, {}},
      {"12+.", d12, "0.", "___________0", 11, false, false, false, true, {}},
      {"1..", d12, "1.", "___________1", 11, false, false, false, false, {}},
      {"5.", d12, "5.", "___________5", 11, false, false, false, true, {}},
      {"12+5=n", d12, "17", "__________17", kNoPoint, false, false, false, false, {}},
      {"n", d12, "0", "___________0", kNoPoint, false, false, false, false, {}},
      {"12+5C3=", d12, "15", "__________15", kNoPoint, false, false, false, true, {}},
      {"12+5=A", d12, "0", "___________0", kNoPoint, false, false, false, true, {}},
      {"5/0=C", d12, "+INF", "___________I", kNoPoint, false, true, false, false, {}},
      {"5/0=CC", d12, "+INF", "___________I", kNoPoint, false, true, false, false, {}},
      {"5/0=CC", {12, 2, true, false}, "0", "___________0", kNoPoint, false, false, false, true, {}},
      {"5/0=1", d12, "+INF", "___________I", kNoPoint, false, true, false, false, {}},
      {"5/0=r", d12, "+INF", "___________I", kNoPoint, false, true, false, true, {}},
      {"12+5=3=", {12, 2, false, true}, "3", "___________3", kNoPoint, false, false, false, true,
       {"\t12", "+\t5", "=\t17", "\t3", "=\t3"}},
      {"99*99=", {3, 2, false, false}, "9.8e-05", "98M", 0, false, false, true, true, {}},
      {"12z", {3, 3, false, false}, "12000", "120", kNoPoint, false, false, false, true, {}},
      {"12z5", {3, 3, false, false}, "12000", "120", kNoPoint, false, false, false, false, {}},
      {"z1", {12, 3, false, false}, "1", "___________1", kNoPoint, false, false, false, true, {}},
      {"1z", {12, 3, false, false}, "1000", "________1000", kNoPoint, false, false, false, true, {}},
      {"123", {30, 2, false, false}, "123", "_________123", kNoPoint, false, false, false, true, {}},
  };
  // Each case runs in a fresh Session, so no state carries between rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " digits " + std::to_string(c.opt.digits));
    Session s(c.opt);
    EXPECT_EQ(s.Keys(c.keys), c.lastAccepted);
    EXPECT_EQ(s.S().inputLetter, c.text);
    EXPECT_EQ(CellString(s.calc), c.cells);
    EXPECT_EQ(s.S().fpFlag ? s.S().fpClmn : kNoPoint, c.point);
    EXPECT_EQ(s.S().minus, c.minus);
    EXPECT_EQ(s.S().errorFlag, c.error);
    EXPECT_EQ(s.S().overflowRoundFlag, c.overflow);
    // An empty expected journal means the journal is not compared.
    if (!c.journal.empty()) {
      EXPECT_EQ(s.calc.GetJournal().Lines(), c.journal);
    }
  }
}

TEST(Calculator, RefusalsBeepOnceAndChangeNothing) {
  // For each sequence, every key but the last is typed first, so the check isolates the last key.
  for (const char* keys : {"12+=", "1..", "3*=", "n", "12+5=n", "1234567890123"}) {
    SCOPED_TRACE(keys);
    Session s;
    const std::string all(keys);
    s.Keys(all.substr(0, all.size() - 1));
    const CalculatorState before = s.S();
    const auto repaints = s.host.repaints;
    // The refused key must return false, beep exactly once (so none of the earlier keys was
    // refused), cause no repaint, and leave the text, cells and keystroke count unchanged.
    EXPECT_FALSE(s.Keys(all.substr(all.size() - 1)));
    EXPECT_EQ(s.host.refusals, 1);
    EXPECT_EQ(s.host.repaints, repaints);
    EXPECT_EQ(s.S().inputLetter, before.inputLetter);
    EXPECT_EQ(s.S().cells, before.cells);
    EXPECT_EQ(s.S().inputCount, before.inputCount);
  }
}

// Unlike other refusals, Clear in the error state both beeps once and repaints once.
TEST(Calculator, ClearInErrorStateBeepsAndStillRepaints) {
  Session s;
  s.Keys("5/0=");
  const auto repaints = s.host.repaints;
  EXPECT_FALSE(s.Keys("C"));
  EXPECT_EQ(s.host.refusals, 1);
  EXPECT_EQ(s.host.repaints, repaints + 1);
}

// The point with no entry in progress starts the entry "0."; only an entry
// that already has a point refuses it.
TEST(Calculator, PointStartsANewEntry) {
  struct Case {
    const char* keys;
    const char* text;
    bool lastAccepted;
    int refusals;
    const char* copy;                  // nullptr: not checked
    std::vector<std::string> journal;  // empty: not checked
  };
  // A point after an operator or a result starts the entry "0.", so "12*.5=" multiplies by 0.5;
  // only an entry that already has a point, as in "12.5.", refuses it.
  const Case cases[] = {
      {"12*.5=", "6", true, 0, "6", {"\t12", "*\t0.5", "=\t6"}},
      {"5+.5=", "5.5", true, 0, "5.5", {}},
      {"1+2=.5", "0.5", true, 0, "0.5", {}},
      {"1/4=.", "0.", true, 0, "0.", {}},
      {"12+.5=", "12.5", true, 0, nullptr, {"\t12", "+\t0.5", "=\t12.5"}},
      {"123456789012+.", "0.", true, 0, nullptr, {}},
      {"12.5.", "12.5", false, 1, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s;
    EXPECT_EQ(s.Keys(c.keys), c.lastAccepted);
    EXPECT_EQ(s.S().inputLetter, c.text);
    EXPECT_EQ(s.host.refusals, c.refusals);
    if (c.copy) {
      EXPECT_EQ(s.calc.CopyText(), c.copy);
    }
    if (!c.journal.empty()) {
      EXPECT_EQ(s.calc.GetJournal().Lines(), c.journal);
    }
  }
}

TEST(Calculator, PointStartingAnEntryCountsOneKeyAndClearsFirst) {
  {  // the new entry is one keystroke long; the next digit extends it
    Session s;
    s.Keys("7=.");
    // "7=." shows "0." yet counts as one keystroke; typing "25" then brings the count to 3.
    EXPECT_EQ(s.S().inputCount, 1);
    EXPECT_EQ(CellString(s.calc), "___________0");
    EXPECT_EQ(s.S().fpClmn, 11);
    s.Keys("25");
    EXPECT_EQ(s.S().inputLetter, "0.25");
    EXPECT_EQ(s.S().inputCount, 3);
  }
  {  // after "=" on an auto-clear machine the point clears all but the tape first
    Session s({12, 2, false, true});
    s.Keys("12+5=.5");
    EXPECT_EQ(s.S().inputLetter, "0.5");
    EXPECT_EQ(s.S().inputSymbol, kSymNone);
    // The journal still holds the first calculation: the point's clear leaves the tape alone.
    EXPECT_EQ(s.calc.GetJournal().Lines(), (std::vector<std::string>{"\t12", "+\t5", "=\t17"}));
  }
  {  // a one-digit display has no room for a point, new entry or not
    Session s({1, 2, false, false});
    // With a one-cell display the point is refused, nothing is counted and the text stays "0".
    EXPECT_FALSE(s.Keys("."));
    EXPECT_EQ(s.S().inputLetter, "0");
    EXPECT_EQ(s.S().inputCount, 0);
  }
}

TEST(Calculator, CopyText) {
  struct Case {
    const char* keys;
    const char* copy;
  };
  // CopyText gives the value rounded to 18 significant digits, so "0.1+0.2=" copies "0.3", while
  // 12 digits still show; with no keys pressed it copies "0".
  const Case cases[] = {
      {"1/4=", "0.25"},
      {"10=", "10"},
      {"1000000*1000000=", "1000000000000"},
      {"3.10", "3.10"},
      {"12.", "12."},
      {"5/0=", "+INF"},
      {"4nr", "-NAN"},
      {"0*5n=", "0"},
      {"", "0"},
      {"2n=", "-2"},
      // rounded to 18 significant digits: no binary noise in the last places
      {"0.1+0.2=", "0.3"},
      {".1+.2=", "0.3"},
      {"1-0.9=", "0.1"},
      {"2r", "1.41421356237309505"},
      {"1/3=", "0.333333333333333333"},
      {"2/3=", "0.666666666666666667"},
      {"5n/8=", "-0.625"},
      {"1/1000000=*1000000=", "1"},
      {"99999999*99999999=", "9999999800000001"},
      // the number shown, not an accumulator the display no longer shows
      {"12+5C", "0"},
      {"5P12+R", "5"},
  };
  for (const auto& c : cases) {
    Session s;
    s.Keys(c.keys);
    EXPECT_EQ(s.calc.CopyText(), c.copy) << c.keys;
  }
}

TEST(Calculator, CopyOfAResultKeepsValuesBelowTheDisplayAndBeyondIt) {
  struct Case {
    Extended value;
    const char* copy;
  };
  const Case cases[] = {
      {1e-40L, "0.0000000000000000000000000000000000000001"},
      {-1e-33L, "-0.000000000000000000000000000000001"},
      {1e25L, "10000000000000000000000000"},
      {1180591620717411303424.0L, "1180591620717411303424"},  // digits before the point stay
      {0.99999999999999999999L, "1"},                      // rounding carries into the next place
  };
  for (const auto& c : cases) {
    Session s;
    // Sets answerVal directly and shows it, bypassing keys, to reach values far below or beyond
    // what the 12-digit display can hold.
    s.calc.State().answerVal = c.value;  // as restored from the settings, with its text
    s.calc.ShowResult();
    EXPECT_EQ(s.calc.CopyText(), c.copy);
  }
}

TEST(Calculator, ButtonSounds) {
  {  // accepted keys sound with the button's count; refused and hex digits do not
    Session s;
    // Unset buttons are recorded with a count of 2, as Spare25, Spare40 and the point show; Digit5
    // is set to 3 here.
    s.host.skin.soundCount[kCodeDigit5] = 3;
    s.Keys("5");
    EXPECT_TRUE(s.calc.PressButton(kCodeHexC));
    EXPECT_TRUE(s.calc.PressButton(kCodeSpare25));
    EXPECT_TRUE(s.calc.PressButton(kCodeSpare40));
    // The second point is refused, so only one point sound is recorded; HexC is accepted but
    // records no sound.
    s.Keys("..");
    EXPECT_EQ(s.host.sounds,
              (std::vector<std::pair<int, int>>{{kCodeDigit5, 3}, {kCodeSpare25, 2}, {kCodeSpare40, 2}, {kCodePoint, 2}}));
  }
  {  // sound-only codes change nothing and do not repaint
    Session s;
    s.Keys("7");
    const CalculatorState before = s.S();
    const int repaints = s.host.repaints;
    // These two codes only sound: the text, the keystroke count and the repaint count stay as they
    // were.
    s.calc.PressButton(kCodeSpare27);
    s.calc.PressButton(kCodeHexB);
    EXPECT_EQ(s.S().inputLetter, before.inputLetter);
    EXPECT_EQ(s.S().inputCount, before.inputCount);
    EXPECT_EQ(s.host.repaints, repaints);
  }
  {  // a button the skin does not have does nothing
    Session s;
    s.host.skin.present[kCodeDigit3] = false;
    EXPECT_FALSE(s.calc.PressButton(kCodeDigit3));
    // kButtonCount and -1 are outside the button range, and, like a button the skin lacks, return
    // false with no sound and no change.
    EXPECT_FALSE(s.calc.PressButton(kButtonCount));
    EXPECT_FALSE(s.calc.PressButton(-1));
    EXPECT_EQ(s.S().inputLetter, "0");
    EXPECT_TRUE(s.host.sounds.empty());
  }
  {  // muted
    Session s;
    s.host.mute = true;
    s.Keys("12+");
    EXPECT_TRUE(s.host.sounds.empty());
  }
  {  // the second Clear of a double-clear skin sounds as All clear
    Session s({12, 2, true, false});
    s.host.skin.soundCount[kCodeAllClear] = 4;
    s.host.skin.soundCount[kCodeClear] = 1;
    s.Keys("5CC");
    // The second C is recorded under kCodeAllClear with All clear's count of 4, not as a second
    // Clear.
    EXPECT_EQ(s.host.sounds, (std::vector<std::pair<int, int>>{{kCodeDigit5, 2}, {kCodeClear, 1}, {kCodeAllClear, 4}}));
  }
}

TEST(Calculator, ParseBeepsOnMalformedOrInfiniteEntry) {
  Session s;
  // Text and count are planted directly; on "=" the parser beeps once and keeps "12", the part
  // before the stray 'x'.
  s.calc.State().inputLetter = "12x";
  s.calc.State().inputCount = 3;
  s.Keys("=");
  EXPECT_EQ(s.host.parseBeeps, 1);
  EXPECT_EQ(s.S().inputLetter, "12");
  Session t;
  // A value beyond the extended range parses to infinity, beeps once, and the operator then shows
  // "+INF".
  t.calc.State().inputLetter = "1e99999";  // beyond the extended range
  t.calc.State().inputCount = 1;
  t.Keys("+");
  EXPECT_EQ(t.host.parseBeeps, 1);
  EXPECT_EQ(t.S().inputLetter, "+INF");
}

TEST(Calculator, AllClearEmptiesJournalAndKeepsMemory) {
  Session s;
  std::vector<std::string> seen;
  int cleared = 0;
  // The listener pairs a per-line callback with a cleared callback; lines arrive as they are
  // added, and All clear fires the second once.
  s.calc.GetJournal().SetListener({[&](const std::string& l) { seen.push_back(l); }, [&] { ++cleared; }});
  s.calc.State().memVal.fill(7);
  s.Keys("12+5=");
  EXPECT_EQ(seen, (std::vector<std::string>{"\t12", "+\t5", "=\t17"}));
  s.Keys("A");
  EXPECT_TRUE(s.calc.GetJournal().Lines().empty());
  EXPECT_EQ(cleared, 1);
  // All clear resets the accumulator and operator but leaves every memory register at 7; 'L' then
  // clears only register 0.
  for (Extended m : s.S().memVal) EXPECT_EQ(m, 7);
  EXPECT_EQ(s.S().answerVal, 0);
  EXPECT_EQ(s.S().inputSymbol, 0);
  s.Keys("L");
  EXPECT_EQ(s.S().memVal[0], 0);
  EXPECT_EQ(s.S().memVal[1], 7);
}

struct KeysCase {
  const char* keys;
  Options opt;
  const char* shows;  // inputLetter
  const char* copy;
  const char* memory;  // register 0 as the copy would write it
  bool lastAccepted;
  int refusals;
};

// paste applies to every case in the list; each case still runs in its own Session.
void CheckKeys(const std::vector<KeysCase>& cases, const std::string& paste = {}) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " paste '" + paste + "'");
    Session s(c.opt);
    s.paste = paste;
    EXPECT_EQ(s.Keys(c.keys), c.lastAccepted);
    EXPECT_EQ(s.S().inputLetter, c.shows);
    EXPECT_EQ(s.calc.CopyText(), c.copy);
    // A zero register is written "0" directly instead of going through FormatForCopy.
    EXPECT_EQ(s.S().memVal[0] == 0 ? std::string("0") : FormatForCopy(s.S().memVal[0]), c.memory);
    EXPECT_EQ(s.host.refusals, c.refusals);
  }
}

// P = M+, Q = M-, R = MR, L = MC.
TEST(Calculator, MemoryKeys) {
  const Options d12;
  const Options autoClear{12, 2, false, true};
  // "5P2QR*2=" leaves register 0 at 5 - 2 = 3, recalls 3 and shows 6; "1/3=PR*3=" recalls the
  // full-precision third, so times 3 gives exactly 1.
  CheckKeys({
      {"5P3PR", d12, "8", "8", "8", true, 0},
      {"5P2QR*2=", d12, "6", "6", "3", true, 0},
      {"3PA2+R=", d12, "5", "5", "3", true, 0},
      {"12P5+R=", d12, "17", "17", "12", true, 0},
      {"1/3=PLR", d12, "0", "0", "0", true, 0},
      // the shown result goes in at full precision, and comes back so
      {"1/3=PR*3=", autoClear, "1", "1", "0.333333333333333333", true, 0},
      // M+ ends an entry; its number stays the operand of what follows
      {"5P+3=", d12, "8", "8", "5", true, 0},
      {"5.P5", d12, "5", "5", "5", true, 0},
      // on a result nothing else changes: "=" still repeats
      {"12+5=P=", d12, "22", "22", "17", true, 0},
      // the result of an operator, and a cleared entry
      {"12+P", d12, "12", "12", "12", true, 0},
      {"12+5CP", d12, "0", "0", "0", true, 0},
      // a recalled number is no entry: the sign and Backspace refuse it
      {"5PRn", d12, "5", "5", "5", false, 1},
      {"5PRB", d12, "5", "5", "5", false, 1},
      // refused in the error and overflow states; MC is not
      {"5P5/0=P", d12, "+INF", "+INF", "5", false, 1},
      {"5P5/0=Q", d12, "+INF", "+INF", "5", false, 1},
      {"5P5/0=R", d12, "+INF", "+INF", "5", false, 1},
      {"5P5/0=L", d12, "+INF", "+INF", "0", true, 0},
      {"5P1000000*1000000=R", d12, "10000", "1000000000000", "5", false, 1},
      // a register too large for the display shows as a result would
      {"999999999999PPAR", d12, "20000", "1999999999998", "1999999999998", true, 0},
      // Clear in the overflow state adopts the scaled number: "=" shows it as the new result
      {"1000000*1000000=CP=", d12, "10000", "10000", "1000000000000", true, 0},
      // after "=" with auto clear, MR starts a new calculation as a digit does
      {"3P1+1=R+1=", autoClear, "4", "4", "3", true, 0},
  });
}

TEST(Calculator, MemoryIsKeptByAutoClearAndJournalByItsAllClear) {
  Session s({12, 2, false, true});
  // Auto clear starts each calculation anew after "=", yet register 0 keeps 4 and the journal
  // keeps the lines of both calculations; only 'A' empties it.
  s.Keys("4P1+1=2+2=");
  EXPECT_EQ(s.S().inputLetter, "4");
  EXPECT_EQ(s.S().memVal[0], 4);
  EXPECT_EQ(s.calc.GetJournal().Lines(),
            (std::vector<std::string>{"\t1", "+\t1", "=\t2", "\t2", "+\t2", "=\t4"}));
  s.Keys("A");
  EXPECT_TRUE(s.calc.GetJournal().Lines().empty());
  EXPECT_EQ(s.S().memVal[0], 4);
}

TEST(Calculator, Paste) {
  struct Case {
    const char* text;
    const char* keys;
    int digits;
    const char* shows;
    bool lastAccepted;
    int refusals;
  };
  // Pasting accepts surrounding spaces, commas or spaces grouping threes, full-width digits and
  // signs, the minus sign U+2212, a leading '+', leading zeros and a trailing CR LF, up to 12
  // digits; exponents, hex, words, wrong grouping, extra points or signs, 13 or more digits and a
  // cut UTF-8 sequence are refused, as is any paste in the error or overflow state.
  const Case cases[] = {
      {"1234.5", "V+1=", 12, "1235.5", true, 0},
      {" -12,345.5 ", "V", 12, "-12345.5", true, 0},
      {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "V", 12, "123", true, 0},  // full-width 123
      {"\xEF\xBC\x8D\xEF\xBC\x95\xEF\xBC\x8E\xEF\xBC\x95", "V", 12, "-5.5", true, 0},  // full-width -5.5
      {"\xE2\x88\x92" "7", "V", 12, "-7", true, 0},  // minus sign U+2212
      {"+7", "V", 12, "7", true, 0},
      {"007", "V", 12, "7", true, 0},
      {".5", "V", 12, "0.5", true, 0},
      {"5.", "V3", 12, "5.3", true, 0},
      {"-0", "V", 12, "0", true, 0},
      {"1 234 567", "V", 12, "1234567", true, 0},
      {"1,234,567", "V", 12, "1234567", true, 0},
      {"42\r\n", "V", 12, "42", true, 0},
      {"123456789012", "V", 12, "123456789012", true, 0},
      {"-123456789012", "V", 12, "-123456789012", true, 0},
      // a paste replaces the entry in progress and is taken by the next operator
      {"10", "5V*3=", 12, "30", true, 0},
      {"10", "2+V=", 12, "12", true, 0},
      // refused, the display unchanged
      {"abc", "9V", 12, "9", false, 1},
      {"1e5", "9V", 12, "9", false, 1},
      {"12345678901234567", "9V", 12, "9", false, 1},
      {"1234567890123", "9V", 12, "9", false, 1},
      {"1,5", "9V", 12, "9", false, 1},
      {"12,34", "9V", 12, "9", false, 1},
      {"1.2.3", "9V", 12, "9", false, 1},
      {"1-2", "9V", 12, "9", false, 1},
      {"--2", "9V", 12, "9", false, 1},
      {"", "9V", 12, "9", false, 1},
      {" ", "9V", 12, "9", false, 1},
      {"-", "9V", 12, "9", false, 1},
      {".", "9V", 12, "9", false, 1},
      {"0x10", "9V", 12, "9", false, 1},
      {"inf", "9V", 12, "9", false, 1},
      {"\xEF\xBC", "9V", 12, "9", false, 1},  // a cut UTF-8 sequence
      {"5", "1/0=V", 12, "+INF", false, 1},
      {"5", "1000000*1000000=V", 12, "10000", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("paste '") + c.text + "' keys " + c.keys);
    // Only the digit count varies per case; zeros stay 2, with no double clear and no auto clear.
    Session s({c.digits, 2, false, false});
    s.paste = c.text;
    EXPECT_EQ(s.Keys(c.keys), c.lastAccepted);
    EXPECT_EQ(s.S().inputLetter, c.shows);
    EXPECT_EQ(s.host.refusals, c.refusals);
  }
}

TEST(Calculator, PasteAfterEqualsStartsANewCalculationOnAutoClear) {
  Session s({12, 2, false, true});
  s.paste = "5";
  // On auto clear the pasted 5 starts a new calculation: 5 + 1 shows 6, and the journal holds both
  // calculations' six lines.
  s.Keys("1+1=V+1=");
  EXPECT_EQ(s.S().inputLetter, "6");
  EXPECT_EQ(s.calc.GetJournal().Lines().size(), 6u);
  const int repaints = s.host.repaints;
  s.paste = "x";
  // A refused paste returns false without repainting.
  EXPECT_FALSE(s.calc.Paste(s.paste));
  EXPECT_EQ(s.host.repaints, repaints);
}

// B = Backspace.
TEST(Calculator, Backspace) {
  const Options d12;
  // Backspace removes the last character of an entry, point included, and refuses on a result, an
  // empty entry, an operator just pressed and the error state; "12+3B=" adds 0 because the emptied
  // entry is the operand 0.
  CheckKeys({
      {"123B", d12, "12", "12", "0", true, 0},
      {"12.5B", d12, "12.", "12.", "0", true, 0},
      {"12.B", d12, "12", "12", "0", true, 0},
      {"5nB", d12, "0", "0", "0", true, 0},
      {"12nB", d12, "-1", "-1", "0", true, 0},
      {"12.5BBB5", d12, "15", "15", "0", true, 0},
      {"1B5", d12, "5", "5", "0", true, 0},
      {"12+3B4=", d12, "16", "16", "0", true, 0},
      {"12+3B=", d12, "12", "12", "0", true, 0},  // an emptied entry is the operand 0
      {"12+3=B", d12, "15", "15", "0", false, 1},
      {"B", d12, "0", "0", "0", false, 1},
      {"1BB", d12, "0", "0", "0", false, 1},
      {"1/0=B", d12, "+INF", "+INF", "0", false, 1},
      {"12+B", d12, "12", "12", "0", false, 1},
  });
}

// With auto clear (the default archive's): a digit after "=" starts anew,
// and the square root of a result just shown is taken of that result.
TEST(Calculator, NewCalculationAfterEquals) {
  const Options autoClear{12, 2, false, true};
  const Options plain;
  // With auto clear "7+3=r" takes the square root of 10, giving 3.16227766017, and "7+3=r3="
  // starts over at 3; the plain options give different results for the same keys.
  CheckKeys({
      {"1+1=2+2=", autoClear, "4", "4", "0", true, 0},
      {"1+1=2+2=", plain, "6", "6", "0", true, 0},
      {"12+5==", autoClear, "22", "22", "0", true, 0},
      {"7+3=r", autoClear, "3.16227766017", "3.16227766016837933", "0", true, 0},
      {"7+3=r", plain, "3.60555127546", "3.60555127546398929", "0", true, 0},
      {"9+16r", autoClear, "5", "5", "0", true, 0},
      {"2+2=rr", autoClear, "1.41421356237", "1.41421356237309505", "0", true, 0},
      {"200+10%r", autoClear, "14.8323969742", "14.8323969741913259", "0", true, 0},
      {"7+3=r3=", autoClear, "3", "3", "0", true, 0},
  });
  Session s(autoClear);
  s.Keys("7+3=r");
  EXPECT_EQ(s.calc.GetJournal().Lines(), (std::vector<std::string>{"\t7", "+\t3", "=\t10", "sqrt(10)"}));
}

// After a skin change, a number wider than the new display.
TEST(Calculator, FitDisplayAfterASkinChange) {
  struct Case {
    const char* keys;
    int from, to;
    const char* shows;
    bool overflow;
    bool entry;  // still an entry in progress
    const char* copy;
    const char* then;  // keys pressed after the change
    const char* thenShows;
  };
  // A result or entry too wide for the smaller display is shown scaled with the overflow flag or
  // cut to fit, while CopyText still gives the full value; what fits stays an entry and keeps
  // taking digits.
  const Case cases[] = {
      {"99999999*99999999=", 16, 12, "99999998", true, false, "9999999800000001", "C", "99999998"},
      {"1234567890123456", 16, 10, "12345678.9", true, false, "1234567890123456", "", "12345678.9"},
      {"1.23456789012", 12, 10, "1.23456789", false, false, "1.23456789012", "+1=", "2.23456789"},
      {"5+1.23456789012", 12, 10, "1.23456789", false, false, "1.23456789012", "=", "6.23456789"},
      {"1/3=", 16, 12, "0.333333333333", false, false, "0.333333333333333333", "", "0.333333333333"},
      // what fits stays as it is
      {"12345", 16, 10, "12345", false, true, "12345", "6", "123456"},
      {"1/3=", 12, 16, "0.333333333333", false, false, "0.333333333333333333", "", "0.333333333333"},
      {"5P1234567890123R", 16, 12, "5", false, false, "5", "+1=", "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.from) + " to " + std::to_string(c.to));
    Session s({c.from, 2, false, false});
    s.Keys(c.keys);
    // The skin's digit count changes first and FitDisplay is called after it, as a skin change
    // would do.
    s.host.skin.digitCount = c.to;
    s.calc.FitDisplay();
    EXPECT_EQ(s.S().inputLetter, c.shows);
    EXPECT_EQ(s.S().overflowRoundFlag, c.overflow);
    EXPECT_EQ(s.S().inputCount > 0, c.entry);
    EXPECT_EQ(s.calc.CopyText(), c.copy);
    s.Keys(c.then);
    EXPECT_EQ(s.S().inputLetter, c.thenShows);
  }
}

TEST(Calculator, RestoreKeepsOrClearsSavedState) {
  Session s;
  s.Keys("12+5=3");
  s.calc.State().allClearTrigger = true;
  // Restore(true) keeps the text, the accumulator 17, the operator and the three journal lines,
  // rebuilds the cells and clears allClearTrigger, so "=" goes on to 17 + 3 = 20.
  s.calc.Restore(true);
  EXPECT_EQ(s.S().inputLetter, "3");
  EXPECT_EQ(s.S().answerVal, 17);
  EXPECT_EQ(s.S().inputSymbol, kSymAdd);
  EXPECT_FALSE(s.S().allClearTrigger);
  EXPECT_EQ(s.calc.GetJournal().Lines().size(), 3u);
  EXPECT_EQ(CellString(s.calc), "___________3");
  s.Keys("=");
  EXPECT_EQ(s.S().inputLetter, "20");

  // Restore(false) drops the saved state: the text is "0", the accumulator 0 and the journal
  // empty.
  s.calc.Restore(false);
  EXPECT_EQ(s.S().inputLetter, "0");
  EXPECT_EQ(s.S().answerVal, 0);
  EXPECT_TRUE(s.calc.GetJournal().Lines().empty());
}

TEST(Calculator, HostileRestoredStateStaysInsideTables) {
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += "e-9.";
  const std::vector<std::string> texts = {longText, std::string(300, '7'), "", "e+e-eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
                                          "-", "+INF", "NAN", "\xff\x80-1"};
  // Digit counts below 1, above 23 and far out of range are paired with malformed texts, a
  // negative zero-key count, an unknown operator, a negative keystroke count and a point column of
  // 1000.
  for (int digits : {0, -3, 1, 23, 24, 37, 40, 1000}) {
    for (const auto& text : texts) {
      SCOPED_TRACE(std::to_string(digits) + " " + text.substr(0, 20));
      Session s;
      auto& st = s.calc.State();
      s.host.skin.digitCount = digits;
      s.host.skin.zeroKeyCount = -4;
      st.inputSymbol = 99;
      st.inputCount = -5;
      st.inputLetter = text;
      st.fpClmn = 1000;
      s.calc.Restore(true);
      // Restore must reset the operator and count to 0, clamp the digit count into 1 to 23 and
      // keep the point column inside it.
      EXPECT_EQ(st.inputSymbol, 0);
      EXPECT_EQ(st.inputCount, 0);
      EXPECT_GE(s.calc.Digits(), 1);
      EXPECT_LE(s.calc.Digits(), 23);
      EXPECT_LT(st.fpClmn, s.calc.Digits());
      // keys keep working on whatever was restored
      s.Keys("1z.5+2=rn%C");
      s.Keys("A");
      EXPECT_EQ(st.inputLetter, "0");
      // and a BuildDisplay before any clear, with the raw digit count
      s.host.skin.digitCount = digits;
      st.inputLetter = text;
      // BuildDisplay is called straight on the raw digit count and planted text, without Restore,
      // and must still keep the point column within kCellCount.
      s.calc.BuildDisplay();
      EXPECT_LE(st.fpClmn, kCellCount - 1);
    }
  }
  Session big;
  // The keystroke count starts at the largest int, so the count grows on the next keys without
  // overflowing.
  big.calc.State().inputCount = 0x7fffffff;
  big.calc.Restore(true);
  big.Keys("z1");  // no signed overflow on the keystroke count
}

TEST(Calculator, DigitCountOf24WorksWithTwelveCells) {
  Session s({24, 2, false, false});
  // Building the session replaces the skin's 24 with 12, and a 13th digit is then refused.
  EXPECT_EQ(s.host.skin.digitCount, 12);
  s.Keys("1234567890123");
  EXPECT_EQ(s.S().inputLetter, "123456789012");
}

}  // namespace
}  // namespace vistello
