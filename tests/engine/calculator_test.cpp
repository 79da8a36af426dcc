#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Calculator.h"
#include "engine/KeyTokens.h"
#include "tests/support/FakeCalcHost.h"

namespace vistello {
namespace {

using RecordingHost = testing::FakeCalcHost;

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
  Calculator calc{host};
  explicit Session(const Options& o = {}) {
    host.skin.digitCount = o.digits;
    host.skin.zeroKeyCount = o.zeros;
    host.skin.doubleClearAllClear = o.doubleClear;
    host.autoClear = o.autoClear;
    calc.AllClear(true);
    calc.BuildDisplay();
  }
  // Returns whether the last key was accepted.
  bool Keys(const std::string& keys) {
    bool accepted = true;
    for (char k : keys) accepted = calc.PressButton(TokenButtonCode(k));
    return accepted;
  }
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

constexpr int kNoPoint = -2;

TEST(Calculator, KeySequences) {
  const Options d12;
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
      {"12+5=3=", {12, 2, false, true}, "3", "___________3", kNoPoint, false, false, false, true, {"\t3", "=\t3"}},
      {"99*99=", {3, 2, false, false}, "9.8e-05", "98M", 0, false, false, true, true, {}},
      {"12z", {3, 3, false, false}, "12000", "120", kNoPoint, false, false, false, true, {}},
      {"12z5", {3, 3, false, false}, "12000", "120", kNoPoint, false, false, false, false, {}},
      {"z1", {12, 3, false, false}, "1", "___________1", kNoPoint, false, false, false, true, {}},
      {"1z", {12, 3, false, false}, "1000", "________1000", kNoPoint, false, false, false, true, {}},
      {"123", {30, 2, false, false}, "123", "_________123", kNoPoint, false, false, false, true, {}},
  };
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
    if (!c.journal.empty()) {
      EXPECT_EQ(s.calc.GetJournal().Lines(), c.journal);
    }
  }
}

TEST(Calculator, RefusalsBeepOnceAndChangeNothing) {
  for (const char* keys : {"12+=", "1..", "3*=", "n", "12+5=n", "1234567890123"}) {
    SCOPED_TRACE(keys);
    Session s;
    const std::string all(keys);
    s.Keys(all.substr(0, all.size() - 1));
    const CalculatorState before = s.S();
    const auto repaints = s.host.repaints;
    EXPECT_FALSE(s.Keys(all.substr(all.size() - 1)));
    EXPECT_EQ(s.host.refusals, 1);
    EXPECT_EQ(s.host.repaints, repaints);
    EXPECT_EQ(s.S().inputLetter, before.inputLetter);
    EXPECT_EQ(s.S().cells, before.cells);
    EXPECT_EQ(s.S().inputCount, before.inputCount);
  }
}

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
    EXPECT_EQ(s.S().inputCount, 1);
    EXPECT_EQ(CellString(s.calc), "___________0");
    EXPECT_EQ(s.S().fpClmn, 11);
    s.Keys("25");
    EXPECT_EQ(s.S().inputLetter, "0.25");
    EXPECT_EQ(s.S().inputCount, 3);
  }
  {  // after "=" on an auto-clear machine the point clears all first
    Session s({12, 2, false, true});
    s.Keys("12+5=.5");
    EXPECT_EQ(s.S().inputLetter, "0.5");
    EXPECT_EQ(s.S().inputSymbol, kSymNone);
    EXPECT_EQ(s.calc.GetJournal().Lines(), std::vector<std::string>{});
  }
  {  // a one-digit display has no room for a point, new entry or not
    Session s({1, 2, false, false});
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
      // the shortest text that reads back as the extended value
      {"0.1+0.2=", "0.3"},
      {".1+.2=", "0.3"},
      {"2r", "1.4142135623730950488"},
      {"1/3=", "0.33333333333333333334"},
      {"5n/8=", "-0.625"},
      {"1/1000000=*1000000=", "1"},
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
  };
  for (const auto& c : cases) {
    Session s;
    s.calc.State().answerVal = c.value;  // as restored from the settings
    EXPECT_EQ(s.calc.CopyText(), c.copy);
  }
}

TEST(Calculator, ButtonSounds) {
  {  // accepted keys sound with the button's count; refused and hex digits do not
    Session s;
    s.host.skin.soundCount[kCodeDigit5] = 3;
    s.Keys("5");
    EXPECT_TRUE(s.calc.PressButton(kCodeHexC));
    EXPECT_TRUE(s.calc.PressButton(kCodeSpare25));
    EXPECT_TRUE(s.calc.PressButton(kCodeSpare40));
    s.Keys("..");
    EXPECT_EQ(s.host.sounds,
              (std::vector<std::pair<int, int>>{{kCodeDigit5, 3}, {kCodeSpare25, 2}, {kCodeSpare40, 2}, {kCodePoint, 2}}));
  }
  {  // sound-only codes change nothing and do not repaint
    Session s;
    s.Keys("7");
    const CalculatorState before = s.S();
    const int repaints = s.host.repaints;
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
    EXPECT_EQ(s.host.sounds, (std::vector<std::pair<int, int>>{{kCodeDigit5, 2}, {kCodeClear, 1}, {kCodeAllClear, 4}}));
  }
}

TEST(Calculator, ParseBeepsOnMalformedOrInfiniteEntry) {
  Session s;
  s.calc.State().inputLetter = "12x";
  s.calc.State().inputCount = 3;
  s.Keys("=");
  EXPECT_EQ(s.host.parseBeeps, 1);
  EXPECT_EQ(s.S().inputLetter, "12");
  Session t;
  t.calc.State().inputLetter = "1e99999";  // beyond the extended range
  t.calc.State().inputCount = 1;
  t.Keys("+");
  EXPECT_EQ(t.host.parseBeeps, 1);
  EXPECT_EQ(t.S().inputLetter, "+INF");
}

TEST(Calculator, AllClearEmptiesJournalAndMemory) {
  Session s;
  std::vector<std::string> seen;
  int cleared = 0;
  s.calc.GetJournal().SetListener({[&](const std::string& l) { seen.push_back(l); }, [&] { ++cleared; }});
  s.calc.State().memVal.fill(7);
  s.Keys("12+5=");
  EXPECT_EQ(seen, (std::vector<std::string>{"\t12", "+\t5", "=\t17"}));
  s.Keys("A");
  EXPECT_TRUE(s.calc.GetJournal().Lines().empty());
  EXPECT_EQ(cleared, 1);
  for (Extended m : s.S().memVal) EXPECT_EQ(m, 0);
  EXPECT_EQ(s.S().answerVal, 0);
  EXPECT_EQ(s.S().inputSymbol, 0);
}

TEST(Calculator, RestoreKeepsOrClearsSavedState) {
  Session s;
  s.Keys("12+5=3");
  s.calc.State().allClearTrigger = true;
  s.calc.Restore(true);
  EXPECT_EQ(s.S().inputLetter, "3");
  EXPECT_EQ(s.S().answerVal, 17);
  EXPECT_EQ(s.S().inputSymbol, kSymAdd);
  EXPECT_FALSE(s.S().allClearTrigger);
  EXPECT_EQ(s.calc.GetJournal().Lines().size(), 3u);
  EXPECT_EQ(CellString(s.calc), "___________3");
  s.Keys("=");
  EXPECT_EQ(s.S().inputLetter, "20");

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
      s.calc.BuildDisplay();
      EXPECT_LE(st.fpClmn, kCellCount - 1);
    }
  }
  Session big;
  big.calc.State().inputCount = 0x7fffffff;
  big.calc.Restore(true);
  big.Keys("z1");  // no signed overflow on the keystroke count
}

TEST(Calculator, DigitCountOf24WorksWithTwelveCells) {
  Session s({24, 2, false, false});
  EXPECT_EQ(s.host.skin.digitCount, 12);
  s.Keys("1234567890123");
  EXPECT_EQ(s.S().inputLetter, "123456789012");
}

}  // namespace
}  // namespace vistello
