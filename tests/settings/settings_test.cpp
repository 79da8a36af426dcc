/*
 * Tests how the calculator's settings are named, stored, found and restored. SettingsStore is an
 * INI-style text store whose reads and writes need OpenText first. LoadSettings and SaveSettings
 * move AppSettings, the Calculator's state and its journal through a store; SettingsPlaces picks
 * the file from the program folder, the per-user folder and an older documents folder, all
 * temporary folders made by the fixture. Extended values are stored as hex of their ten stored
 * bytes and compared byte for byte, so signed zeros and NaNs must survive. RestoreCalculator
 * decides at start-up which loaded state is kept, and the hostile-file cases check that odd files
 * still load into a usable calculator.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "engine/Calculator.h"
#include "engine/Extended.h"
#include "tests/platform/TempDir.h"
#include "tests/support/FakeCalcHost.h"

namespace vistello {
namespace {

using vistello::testing::ReadFile;
using vistello::testing::TempDir;
using vistello::testing::WriteFile;

using Host = testing::FakeCalcHost;

// The first flag turns on loading and saving of the journal under [Data].
constexpr SettingsFeatures kWithJournal{true, false};
constexpr SettingsFeatures kNoJournal{false, false};
// Infinity and NaN, with their signs, show whether stored bytes rather than numeric equality carry
// values through.
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// Upper-case hex of the ten stored bytes, high nibble first, for failure messages.
std::string Hex(Extended v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (std::uint8_t b : ToStoredBytes(v)) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// Two values are the same stored value: equal bytes, so the sign of zero,
// infinities and not-a-number count.
::testing::AssertionResult SameValue(Extended a, Extended b) {
  // Compares bytes, not with ==, so -0 differs from 0 and a NaN matches itself.
  if (ToStoredBytes(a) == ToStoredBytes(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Hex(a) << " vs " << Hex(b);
}

// A program folder, a per-user settings folder and the documents folder
// where earlier versions kept the settings, all of the test's own.
class SettingsFiles : public ::testing::Test {
 protected:
  // The folders are private to the test. The file name is what SettingsFileName makes of a program
  // path, "Vistello.ini", which the In* helpers below assume.
  SettingsFiles() {
    ::mkdir((root_ / "bin").c_str(), 0700);
    ::mkdir((root_ / "config").c_str(), 0700);
    ::mkdir((root_ / "config/vistello").c_str(), 0700);
    ::mkdir((root_ / "Documents").c_str(), 0700);
    places_.fileName = SettingsFileName("/opt/x/Vistello");
    places_.programDir = root_ / "bin";
    places_.userDir = root_ / "config/vistello";
    places_.oldUserDir = root_ / "Documents";
  }
  std::string InProgram() const { return places_.programDir + "/Vistello.ini"; }
  std::string InUserFolder() const { return places_.userDir + "/Vistello.ini"; }
  std::string InOldPlace() const { return places_.oldUserDir + "/Vistello.ini"; }

  TempDir root_;
  SettingsPlaces places_;
  Host host_;
};

// ---- names ----

TEST(SettingsFileNameTest, ReplacesTheExtension) {
  // Only the last extension of the last component is replaced: a dot in a folder ("a.b") is
  // ignored, a leading dot (".hidden") is part of the name, and an empty path falls back to
  // "Vistello.ini". The result has no folder part.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/Vistello", "Vistello.ini"}, {"/x/Calc.exe", "Calc.ini"},  {"/x/a.b/calc", "calc.ini"},
      {"/x/my.prog.exe", "my.prog.ini"},     {"/x/.hidden", ".hidden.ini"}, {"", "Vistello.ini"},
      {"Calc.EXE", "Calc.ini"}};
  for (const auto& [program, ini] : cases) EXPECT_EQ(SettingsFileName(program), ini) << program;
}

// ---- the store ----

TEST(SettingsStoreTest, ClosedStoreRaisesNoInitialize) {
  SettingsStore store;
  try {
    // Before OpenText, and again after Close, every read and write throws SettingsError with the
    // text "no initialize.".
    store.ReadInteger("General", "skin", 0);
    FAIL() << "no error raised";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "no initialize.");
  }
  EXPECT_THROW(store.WriteBool("General", "soundMute", true), SettingsError);
  // Empty text still opens the store; Close shuts it again.
  store.OpenText("");
  store.Close();
  EXPECT_THROW(store.ReadString("General", "x", ""), SettingsError);
}

struct BinaryCase {
  const char* name;
  const char* stored;  // nullptr: no key
  // ReadBinary's expected return when it does not throw.
  std::size_t count;
  const char* bytes;  // the ten bytes afterwards, as digits; field starts as all 0xEE
  bool raises;
};

class BinaryReadTest : public ::testing::TestWithParam<BinaryCase> {};

// The ten-byte field sits between two 0xEE guards, so a write outside the span shows in
// guarded.front() or guarded.back().
TEST_P(BinaryReadTest, FillsTheFieldOnly) {
  const BinaryCase& c = GetParam();
  SettingsStore store;
  store.OpenText(c.stored ? std::string("[Calculator]\nv=") + c.stored + "\n" : std::string("[Calculator]\n"));
  std::array<std::uint8_t, 12> guarded;
  guarded.fill(0xEE);
  const std::span<std::uint8_t> field(guarded.data() + 1, 10);
  if (c.raises) {
    EXPECT_THROW(store.ReadBinary("Calculator", "v", field), SettingsError);
  } else {
    EXPECT_EQ(store.ReadBinary("Calculator", "v", field), c.count);
  }
  std::string seen;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::uint8_t b : field) {
    seen += kDigits[b >> 4];
    seen += kDigits[b & 15];
  }
  EXPECT_EQ(seen, c.bytes);
  EXPECT_EQ(guarded.front(), 0xEE);
  EXPECT_EQ(guarded.back(), 0xEE);
}

// The count is half the digit count, with a lone last digit dropped. Conversion stops at the first
// pair that is not hex, and the counted bytes from there on become zero ("0102ZZ0405" counts 5 and
// gives 01 02 00 00 00). Digits of either case are read. More than ten bytes throws before any
// digit is checked and leaves the field untouched, even for text that is not hex.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryReadTest,
    ::testing::Values(
        BinaryCase{"Missing", nullptr, 0, "EEEEEEEEEEEEEEEEEEEE", false},
        BinaryCase{"Empty", "", 0, "EEEEEEEEEEEEEEEEEEEE", false},
        BinaryCase{"One", "0000000000000080FF3F", 10, "0000000000000080FF3F", false},
        BinaryCase{"LowerCase", "0000000000000080ff3f", 10, "0000000000000080FF3F", false},
        BinaryCase{"Short", "0102", 2, "0102EEEEEEEEEEEEEEEE", false},
        BinaryCase{"OddLength", "0102030405060708090A0", 10, "0102030405060708090A", false},
        BinaryCase{"OneDigit", "7", 0, "EEEEEEEEEEEEEEEEEEEE", false},
        BinaryCase{"BadPair", "0102ZZ0405", 5, "0102000000EEEEEEEEEE", false},
        BinaryCase{"BadSecondDigit", "010G", 2, "0100EEEEEEEEEEEEEEEE", false},
        BinaryCase{"Longer", "0102030405060708090A0B", 0, "EEEEEEEEEEEEEEEEEEEE", true},
        BinaryCase{"LongGarbage", "zzzzzzzzzzzzzzzzzzzzzzzzzzzz", 0, "EEEEEEEEEEEEEEEEEEEE", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The overload without a field returns the bytes before the first bad pair, drops a lone last
// digit and returns "" for a missing key; unlike the field form, it adds no zeros.
TEST(SettingsStoreTest, BinaryOfAnyLengthStopsAtTheFirstBadPair) {
  SettingsStore store;
  store.OpenText("[Data]\na=414243\nb=4142x343\nc=41424\n");
  EXPECT_EQ(store.ReadBinary("Data", "a"), "ABC");
  EXPECT_EQ(store.ReadBinary("Data", "b"), "AB");
  EXPECT_EQ(store.ReadBinary("Data", "c"), "AB");
  EXPECT_EQ(store.ReadBinary("Data", "none"), "");
}

// ---- the journal's stored form ----

TEST(JournalTextTest, SplitsAtEveryKindOfLineBreak) {
  using Lines = std::vector<std::string>;
  // Each of \r\n, \n and \r ends a line, and a break at the very end adds no empty line, so
  // "a\r\n\r\n" is "a" and "". "a\n\r" is two breaks. NUL bytes stay inside their line.
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\r", {"a", ""}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(JournalLines(text), lines) << text;
  // JournalText puts \r\n after every line, the last included, and gives "" for no lines.
  EXPECT_EQ(JournalText({"\t12", "", "+\t5"}), "\t12\r\n\r\n+\t5\r\n");
  EXPECT_EQ(JournalText({}), "");
}

// ---- load and save through files ----

void FillState(Calculator& calc) {
  // Edge values for every field: a negative NaN, negative infinity, negative zero, the smallest
  // denormal, the largest value negated, and 0.1, which has no exact binary form. The journal
  // lines include multibyte text and bytes that are not valid UTF-8.
  CalculatorState& s = calc.State();
  s.inputVal = -kNaN;
  s.answerVal = -kInf;
  s.errorFlag = true;
  s.overflowRoundFlag = true;
  s.allClearTrigger = true;
  s.prevValFlag = true;
  s.inputCount = 7;
  s.inputLetter = "-123.45";
  s.inputSymbol = kSymMultiply;
  s.fpClmn = 5;
  s.fpFlag = true;
  s.minus = true;
  s.memVal = {-0.0L,
              kInf,
              kNaN,
              1.0L,
              std::numeric_limits<Extended>::denorm_min(),
              -std::numeric_limits<Extended>::max(),
              std::numeric_limits<Extended>::min(),
              0.1L};
  calc.GetJournal().Restore({"\t12", "+\t5", "=\t17", "", "メモ\t電卓の記録", "\x93\x64\x91\xEC\t(sjis)",
                             "=\t+INF (!!ERROR!!)"});
}

void ExpectSameState(const Calculator& a, const Calculator& b) {
  // Every state field and the journal lines; Extended fields are compared by bytes.
  const CalculatorState& x = a.State();
  const CalculatorState& y = b.State();
  EXPECT_TRUE(SameValue(x.inputVal, y.inputVal));
  EXPECT_TRUE(SameValue(x.answerVal, y.answerVal));
  EXPECT_EQ(x.errorFlag, y.errorFlag);
  EXPECT_EQ(x.overflowRoundFlag, y.overflowRoundFlag);
  EXPECT_EQ(x.allClearTrigger, y.allClearTrigger);
  EXPECT_EQ(x.prevValFlag, y.prevValFlag);
  EXPECT_EQ(x.inputCount, y.inputCount);
  EXPECT_EQ(x.inputLetter, y.inputLetter);
  EXPECT_EQ(x.inputSymbol, y.inputSymbol);
  EXPECT_EQ(x.fpClmn, y.fpClmn);
  EXPECT_EQ(x.fpFlag, y.fpFlag);
  EXPECT_EQ(x.minus, y.minus);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(SameValue(x.memVal[i], y.memVal[i])) << "memVal" << i;
  EXPECT_EQ(a.GetJournal().Lines(), b.GetJournal().Lines());
}

TEST_F(SettingsFiles, FullStateRoundTrip) {
  Calculator saved(host_);
  FillState(saved);
  // The fields in order are skin, soundMute, clearOnRun, formLeft, formTop, language and zoom, as
  // the checks below read them back.
  const AppSettings out{3, true, true, -20, 1500, "en", 150};
  ASSERT_TRUE(SaveSettings(places_, kWithJournal, out, saved));

  Calculator loaded(host_);
  AppSettings in;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, in, loaded));
  EXPECT_EQ(in.skin, 3);
  EXPECT_TRUE(in.soundMute);
  EXPECT_TRUE(in.clearOnRun);
  EXPECT_EQ(in.formLeft, -20);
  EXPECT_EQ(in.formTop, 1500);
  EXPECT_EQ(in.zoom, 150);
  EXPECT_EQ(in.language, "en");
  ExpectSameState(saved, loaded);
  // signbit and isnan confirm the negative zero and the negative NaN, which == could not.
  EXPECT_TRUE(std::signbit(loaded.State().memVal[0]));
  EXPECT_TRUE(std::isnan(loaded.State().inputVal));
  EXPECT_TRUE(std::signbit(loaded.State().inputVal));
}

TEST_F(SettingsFiles, WritesEveryKeyInOrder) {
  Calculator calc(host_);
  calc.Restore(false);
  CalculatorState& s = calc.State();
  s.inputVal = 1;
  s.inputCount = 3;
  s.inputLetter = "123";
  s.inputSymbol = kSymAdd;
  s.fpClmn = 11;
  s.memVal[3] = 1;
  calc.GetJournal().Restore({"\t12", "+\t5"});
  ASSERT_TRUE(SaveSettings(places_, kWithJournal, AppSettings{2, true, false, 100, -20, "en"}, calc));
  const std::string zero = "00000000000000000000";
  const std::string one = "0000000000000080FF3F";
  // The expected layout puts a blank line before each later section and stores booleans as 0 and
  // 1. Extended values are 20 hex digits of the stored bytes, with 1 as "0000000000000080FF3F".
  // The journal is the hex of its JournalText: "\t12\r\n+\t5\r\n" is 09 31 32 0D 0A 2B 09 35 0D
  // 0A. Zoom is 100 when not given.
  EXPECT_EQ(ReadFile(InProgram()),
            "[General]\nskin=2\nsoundMute=1\nclearOnRun=0\nLanguage=en\nZoom=100\n"
            "\n[Status]\nFormLeft=100\nFormTop=-20\n"
            "\n[Calculator]\ninputVal=" + one + "\nanswerVal=" + zero +
                "\nerrorFlag=0\noverflowRoundFlag=0\nallClearTrigger=0\nprevValFlag=0\n"
                "inputCount=3\ninputLetter=123\ninputSymbol=26\nfpClmn=11\nfpFlag=0\nminus=0\n"
                "memVal0=" + zero + "\nmemVal1=" + zero + "\nmemVal2=" + zero + "\nmemVal3=" + one +
                "\nmemVal4=" + zero + "\nmemVal5=" + zero + "\nmemVal6=" + zero + "\nmemVal7=" + zero +
                "\n\n[Data]\njournalData=0931320D0A2B09350D0A\n");
}

TEST_F(SettingsFiles, SaveKeepsWhatItDoesNotOwn) {
  // A hand-written file: a comment line, a lower-case section, an upper-case key, an unknown key,
  // a foreign section and \r\n breaks.
  WriteFile(InProgram(), "; written by hand\r\n[general]\r\nSKIN=9\r\ntheme=dark\r\n[Other]\r\nx=1\r\n");
  Calculator calc(host_);
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{}, calc));
  const std::string text = ReadFile(InProgram());
  // The save rewrites SKIN's value in place and keeps the comment, the spellings, theme and
  // [Other]. It appends the missing [general] keys at the end of that section and puts new
  // sections after everything, all with the file's \r\n breaks.
  EXPECT_EQ(text.rfind("; written by hand\r\n[general]\r\nSKIN=0\r\ntheme=dark\r\nsoundMute=0\r\nclearOnRun=0\r\n"
                       "Language=auto\r\nZoom=100\r\n"
                       "[Other]\r\nx=1\r\n\r\n[Status]\r\n",
                       0),
            0u)
      << text;
  // Without the journal feature, no [Data] section is written.
  EXPECT_EQ(text.find("[Data]"), std::string::npos);
}

TEST_F(SettingsFiles, NoFileAnywhere) {
  Calculator calc(host_);
  calc.State().inputLetter = "kept";
  AppSettings s{5, true, false, 1, 2};
  // With no file the result is false and only the window position changes, to kNoSavedPosition;
  // the other settings and the calculator keep what they held.
  EXPECT_FALSE(LoadSettings(places_, SettingsFeatures{true, true}, s, calc));
  EXPECT_EQ(s.skin, 5);
  EXPECT_TRUE(s.soundMute);
  EXPECT_TRUE(s.clearOnRun);
  EXPECT_EQ(s.formLeft, kNoSavedPosition);
  EXPECT_EQ(s.formTop, kNoSavedPosition);
  EXPECT_EQ(calc.State().inputLetter, "kept");
}

TEST_F(SettingsFiles, OnlyTheSkinKey) {
  WriteFile(InProgram(), "[General]\nskin=2\n");
  Calculator calc(host_);
  FillState(calc);
  AppSettings s{0, true, false, 1, 2};
  // A file that exists sets every key it lacks to its default rather than keeping the caller's
  // value: soundMute off, clearOnRun on, no saved position, a calculator of zeros with fpClmn -1,
  // and an empty journal.
  ASSERT_TRUE(LoadSettings(places_, SettingsFeatures{true, true}, s, calc));
  EXPECT_EQ(s.skin, 2);
  EXPECT_FALSE(s.soundMute);
  EXPECT_TRUE(s.clearOnRun);  // the initialization data's default
  EXPECT_EQ(s.formLeft, kNoSavedPosition);
  EXPECT_EQ(s.formTop, kNoSavedPosition);
  const CalculatorState& st = calc.State();
  EXPECT_TRUE(SameValue(st.inputVal, 0));
  EXPECT_TRUE(SameValue(st.answerVal, 0));
  EXPECT_FALSE(st.errorFlag || st.overflowRoundFlag || st.allClearTrigger || st.prevValFlag || st.fpFlag || st.minus);
  EXPECT_EQ(st.inputCount, 0);
  EXPECT_EQ(st.inputLetter, "");
  EXPECT_EQ(st.inputSymbol, 0);
  EXPECT_EQ(st.fpClmn, -1);
  for (Extended m : st.memVal) EXPECT_TRUE(SameValue(m, 0));
  EXPECT_TRUE(calc.GetJournal().Lines().empty());
}

TEST_F(SettingsFiles, EmptyFileCountsAsLoaded) {
  // An empty file in the user folder is still found and counts as loaded.
  WriteFile(InUserFolder(), "");
  Calculator calc(host_);
  AppSettings s;
  EXPECT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
}

struct ValueCase {
  const char* name;
  const char* file;
  AppSettings settings;
  std::int32_t inputCount;
  bool fpFlag;
};

class ValueReadTest : public SettingsFiles, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueReadTest, Reads) {
  const ValueCase& c = GetParam();
  WriteFile(InProgram(), c.file);
  Calculator calc(host_);
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, c.settings.skin);
  EXPECT_EQ(s.soundMute, c.settings.soundMute);
  EXPECT_EQ(s.clearOnRun, c.settings.clearOnRun);
  EXPECT_EQ(s.formLeft, c.settings.formLeft);
  EXPECT_EQ(s.formTop, c.settings.formTop);
  EXPECT_EQ(calc.State().inputCount, c.inputCount);
  EXPECT_EQ(calc.State().fpFlag, c.fpFlag);
}

// "Hex": 0x and 0X prefixes are read as hex, and 0xFFFFFFFF wraps to -1. "NotNumbers": text that
// is not wholly a number, such as "12abc", "1e3" or a bare "0x", gives the default, not a partial
// value. "AnyNonZeroIsTrue": -1, 2 and 7 are all true. "CaseAndBlanks": section and key names
// ignore case and surrounding blanks and tabs, inside the brackets too. "FirstOfDuplicates": the
// first skin wins, and a repeated [General] section is not read.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ValueReadTest,
    ::testing::Values(
        ValueCase{"Hex", "[General]\nskin=0x0A\n[Status]\nFormLeft=0xFFFFFFFF\nFormTop=0X10\n", {10, false, false, -1, 16}, 0,
                  false},
        ValueCase{"NotNumbers", "[General]\nskin=two\nsoundMute=yes\n[Status]\nFormLeft=0x\nFormTop=1e3\n"
                                "[Calculator]\ninputCount=12abc\nfpFlag=true\n",
                  {0, false, false, kNoSavedPosition, kNoSavedPosition}, 0, false},
        ValueCase{"AnyNonZeroIsTrue", "[General]\nsoundMute=-1\nclearOnRun=2\n[Calculator]\nfpFlag=7\n",
                  {0, true, true, kNoSavedPosition, kNoSavedPosition}, 0, true},
        ValueCase{"CaseAndBlanks", "[ GENERAL ]\n  Skin =  4 \n[calculator]\nINPUTCOUNT\t=\t-5\n",
                  {4, false, false, kNoSavedPosition, kNoSavedPosition}, -5, false},
        ValueCase{"FirstOfDuplicates", "[General]\nskin=1\nskin=2\n[General]\nsoundMute=1\n",
                  {1, false, false, kNoSavedPosition, kNoSavedPosition}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored number longer than ten bytes ends the unit: the keys before it are
// read, the ones after keep what they held; the journal is read regardless.
TEST_F(SettingsFiles, LongNumberEndsTheUnit) {
  WriteFile(InProgram(),
            "[General]\nskin=4\n[Status]\nFormLeft=7\n[Calculator]\ninputVal=0000000000000080FF3F\n"
            "answerVal=0000000000000080FF3F00\nerrorFlag=1\ninputLetter=99\nmemVal0=0000000000000080FF3F\n"
            "[Data]\njournalData=410D0A42\n");
  Calculator calc(host_);
  calc.State().answerVal = 5;
  calc.State().inputLetter = "sentinel";
  calc.State().memVal[0] = 6;
  AppSettings s;
  s.formTop = 33;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s, calc));
  EXPECT_EQ(s.skin, 4);
  EXPECT_EQ(s.formLeft, 7);
  EXPECT_EQ(s.formTop, kNoSavedPosition);  // read, as missing, before the failure
  EXPECT_TRUE(SameValue(calc.State().inputVal, 1));
  EXPECT_TRUE(SameValue(calc.State().answerVal, 5));
  EXPECT_FALSE(calc.State().errorFlag);
  EXPECT_EQ(calc.State().inputLetter, "sentinel");
  EXPECT_TRUE(SameValue(calc.State().memVal[0], 6));
  // The journal is read in spite of the failure: "410D0A42" is "A\r\nB", two lines, the last
  // without a break.
  EXPECT_EQ(calc.GetJournal().Lines(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SettingsFiles, LongLastRegisterKeepsTheOthers) {
  // A failing last register still keeps memVal6, which is read just before it.
  WriteFile(InProgram(), "[Calculator]\nmemVal6=0000000000000080FF3F\nmemVal7=0000000000000080FF3F0000\n");
  Calculator calc(host_);
  calc.State().memVal[7] = 2;
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_TRUE(SameValue(calc.State().memVal[6], 1));
  EXPECT_TRUE(SameValue(calc.State().memVal[7], 2));
}

TEST_F(SettingsFiles, ShortNumberFillsLeadingBytes) {
  // 16 digits fill bytes 0 to 7, and 19 digits fill bytes 0 to 8 with the odd digit dropped; the
  // bytes not given are zero.
  WriteFile(InProgram(), "[Calculator]\ninputVal=0000000000000080\nanswerVal=0000000000000080FF3\n");
  Calculator calc(host_);
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  ExtendedBytes leading{};
  leading[7] = 0x80;
  EXPECT_TRUE(SameValue(calc.State().inputVal, FromStoredBytes(leading)));
  ExtendedBytes odd = leading;
  odd[8] = 0xFF;
  EXPECT_TRUE(SameValue(calc.State().answerVal, FromStoredBytes(odd)));
}

TEST_F(SettingsFiles, JournalOnlyWithTheFeature) {
  // Without the feature, loading leaves the journal alone and saving keeps the stored journalData
  // key; with the feature turned on, the next load reads that key.
  WriteFile(InProgram(), "[Data]\njournalData=410D0A\n");
  Calculator calc(host_);
  calc.GetJournal().Restore({"present"});
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(calc.GetJournal().Lines(), std::vector<std::string>{"present"});
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, s, calc));
  EXPECT_NE(ReadFile(InProgram()).find("journalData=410D0A\n"), std::string::npos) << "left alone";
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s, calc));
  EXPECT_EQ(calc.GetJournal().Lines(), std::vector<std::string>{"A"});
}

// With the feature, a file without journalData empties the journal.
TEST_F(SettingsFiles, MissingJournalEmptiesTheJournal) {
  WriteFile(InProgram(), "[General]\n");
  Calculator calc(host_);
  calc.GetJournal().Restore({"old"});
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s, calc));
  EXPECT_TRUE(calc.GetJournal().Lines().empty());
}

// 700 lines make a long hex value, which must survive save and load whole.
TEST_F(SettingsFiles, LongJournalRoundTrip) {
  Calculator calc(host_);
  std::vector<std::string> lines;
  for (int i = 0; i < 700; ++i) lines.push_back((i % 3 ? "+\t" : "=\t") + std::to_string(i * 7919));
  calc.GetJournal().Restore(lines);
  ASSERT_TRUE(SaveSettings(places_, kWithJournal, AppSettings{}, calc));
  Calculator back(host_);
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s, back));
  EXPECT_EQ(back.GetJournal().Lines(), lines);
}

// ---- places ----

TEST_F(SettingsFiles, ReadsTheProgramFolderFirst) {
  // The user folder is read while the program folder has no file. Once it has one, that file wins,
  // and ReadPath names it.
  WriteFile(InUserFolder(), "[General]\nskin=1\n");
  AppSettings s;
  Calculator calc(host_);
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 1);
  WriteFile(InProgram(), "[General]\nskin=2\n");
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 2);
  EXPECT_EQ(places_.ReadPath(), InProgram());
}

// Saves go to the user's folder then, so that is where reading looks too.
TEST_F(SettingsFiles, UnusableEntryInTheProgramFolderReadsTheUserFolder) {
  // A folder stands where the program file would be.
  ASSERT_EQ(::mkdir(InProgram().c_str(), 0700), 0);
  WriteFile(InUserFolder(), "[General]\nskin=1\n");
  AppSettings s;
  Calculator calc(host_);
  EXPECT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 1);
}

// The same folder with no user file: LoadSettings returns false and skin stays at 0.
TEST_F(SettingsFiles, UnreadableFileInTheProgramFolderMeansNoSettings) {
  ASSERT_EQ(::mkdir(InProgram().c_str(), 0700), 0);
  AppSettings s;
  Calculator calc(host_);
  EXPECT_FALSE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 0);
}

TEST_F(SettingsFiles, TheLanguageKeyIsReadOnItsOwnBeforeTheRest) {
  struct Row {
    const char* file;  // null: no settings file
    const char* want;
  };
  const Row rows[] = {
      {nullptr, "auto"},
      {"[General]\nskin=1\n", "auto"},
      {"[General]\nLanguage=en\n", "en"},
      {"[general]\nlanguage=ja\n", "ja"},
      {"[General]\nLanguage=xx\n", "xx"},  // as stored; the shell reads it as auto
  };
  // Each row starts with no program file. LoadLanguageSetting gives "auto" without a file or a
  // key, matches names of any case and returns an unknown code as stored; LoadSettings puts the
  // same value in AppSettings.
  for (const Row& r : rows) {
    std::remove(InProgram().c_str());
    if (r.file) WriteFile(InProgram(), r.file);
    EXPECT_EQ(LoadLanguageSetting(places_), r.want) << (r.file ? r.file : "no file");
    Calculator calc(host_);
    AppSettings s;
    LoadSettings(places_, kNoJournal, s, calc);
    EXPECT_EQ(s.language, r.want);
  }
}

// The first save, with no file anywhere, goes to the program folder with every key at the start of
// its own line, and writes nothing to the user folder.
TEST_F(SettingsFiles, FirstRunWritesTheProgramFolder) {
  Calculator calc(host_);
  AppSettings s;
  EXPECT_FALSE(LoadSettings(places_, kWithJournal, s, calc));
  ASSERT_TRUE(SaveSettings(places_, kWithJournal, s, calc));
  const std::string text = ReadFile(InProgram());
  for (const char* key : {"skin=", "soundMute=", "clearOnRun=", "Language=", "FormLeft=", "FormTop=", "inputVal=", "answerVal=",
                          "errorFlag=", "overflowRoundFlag=", "allClearTrigger=", "prevValFlag=", "inputCount=",
                          "inputLetter=", "inputSymbol=", "fpClmn=", "fpFlag=", "minus=", "memVal0=", "memVal7=",
                          "journalData="})
    EXPECT_NE(text.find(std::string("\n") + key), std::string::npos) << key;
  EXPECT_NE(::access(InUserFolder().c_str(), F_OK), 0);
}

TEST_F(SettingsFiles, UnwritableProgramFolderGoesToTheUserFolder) {
  places_.programDir = root_ / "no-such-folder";
  Calculator calc(host_);
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{6}, calc));
  EXPECT_NE(ReadFile(InUserFolder()).find("skin=6"), std::string::npos);
}

TEST_F(SettingsFiles, FolderInPlaceOfTheProgramFileGoesToTheUserFolder) {
  ASSERT_EQ(::mkdir(InProgram().c_str(), 0700), 0);
  Calculator calc(host_);
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{6}, calc));
  EXPECT_NE(ReadFile(InUserFolder()).find("skin=6"), std::string::npos);
}

TEST_F(SettingsFiles, ReadOnlyFileInTheProgramFolder) {
  // The superuser can write a 0444 file, so the fallback would not show.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  WriteFile(InProgram(), "[General]\nskin=1\n");
  ASSERT_EQ(::chmod(InProgram().c_str(), 0444), 0);
  Calculator calc(host_);
  // The read-only program file stays as it was and the save goes to the user folder; loading then
  // reads the user folder, not the older program file.
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{6}, calc));
  EXPECT_EQ(ReadFile(InProgram()), "[General]\nskin=1\n");
  EXPECT_NE(ReadFile(InUserFolder()).find("skin=6"), std::string::npos);
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 6) << "what was saved is what the next start reads";
}

// The program folder's entry cannot be replaced by anyone (a pipe, here, so
// that the superuser is bound too): saves and reads both use the user's
// folder once it holds a file; before that, the old file is read.
TEST_F(SettingsFiles, UnwritableProgramFolderFileReadsBackFromTheUserFolder) {
  // A named pipe stands at the program file's place.
  ASSERT_EQ(::mkfifo(InProgram().c_str(), 0644), 0);
  EXPECT_EQ(places_.ReadPath(), InProgram()) << "nothing saved yet: the reading rule stands";
  Calculator calc(host_);
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{6}, calc));
  // WritePath and ReadPath report the folder chosen by that save.
  EXPECT_EQ(places_.WritePath(), InUserFolder());
  EXPECT_EQ(places_.ReadPath(), InUserFolder());
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 6);
}

TEST_F(SettingsFiles, WritableProgramFolderFileWinsOverTheUserFolder) {
  // Both folders hold files and the program file is writable, so it is the one read.
  WriteFile(InProgram(), "[General]\nskin=2\n");
  WriteFile(InUserFolder(), "[General]\nskin=3\n");
  EXPECT_EQ(places_.ReadPath(), InProgram());
}

// An earlier version's file in the documents folder is read until the new
// place holds one; the save goes to the new place and leaves the old file.
TEST_F(SettingsFiles, OldDocumentsFileIsReadOnceThenTheNewPlace) {
  places_.programDir = root_ / "no-such-folder";
  WriteFile(InOldPlace(), "[General]\nskin=4\n");
  AppSettings s;
  Calculator calc(host_);
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, s, calc));
  EXPECT_EQ(s.skin, 4);
  s.skin = 5;
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, s, calc));
  EXPECT_NE(ReadFile(InUserFolder()).find("skin=5"), std::string::npos);
  EXPECT_EQ(ReadFile(InOldPlace()), "[General]\nskin=4\n");
  AppSettings again;
  ASSERT_TRUE(LoadSettings(places_, kNoJournal, again, calc));
  EXPECT_EQ(again.skin, 5);
}

TEST_F(SettingsFiles, NewPlaceWinsOverTheOld) {
  WriteFile(InOldPlace(), "[General]\nskin=4\n");
  WriteFile(InUserFolder(), "[General]\nskin=5\n");
  EXPECT_EQ(places_.ReadPath(), InUserFolder());
}

// The settings folder is made, private to the user, when the first save needs it.
TEST_F(SettingsFiles, SaveMakesTheUserFolder) {
  places_.programDir = root_ / "no-such-folder";
  places_.userDir = root_ / "fresh/config/vistello";
  Calculator calc(host_);
  // Nothing exists in any place, so ReadPath is "".
  EXPECT_EQ(places_.ReadPath(), "");
  EXPECT_NE(::access((root_ / "fresh").c_str(), F_OK), 0) << "reading makes no folder";
  ASSERT_TRUE(SaveSettings(places_, kNoJournal, AppSettings{7}, calc));
  EXPECT_NE(ReadFile(InUserFolder()).find("skin=7"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(places_.userDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SettingsFiles, NowhereToWrite) {
  places_.programDir = root_ / "gone1";
  // No program folder and no user folder path leave nothing to write to.
  places_.userDir = "";
  Calculator calc(host_);
  EXPECT_FALSE(SaveSettings(places_, kNoJournal, AppSettings{}, calc));
  EXPECT_EQ(places_.WritePath(), "");
}

// A save that fails while writing is reported as failed and leaves the file
// it would have replaced as it was.
TEST_F(SettingsFiles, FailedSaveKeepsTheOldFile) {
  const std::string old = "[General]\nskin=1\n";
  WriteFile(InProgram(), old);
  // The save runs in a child process, so the file size limit binds only the child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // SIGXFSZ is ignored, so a write past the 64-byte limit fails with an error instead of ending
  // the process. The child exits 0 when SaveSettings reports failure, and _exit skips the parent's
  // exit handlers.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Calculator calc(host_);
    FillState(calc);
    ::_exit(SaveSettings(places_, kWithJournal, AppSettings{}, calc) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(InProgram()), old);
  // One entry in the program folder: the old file, with no partial file left beside it.
  EXPECT_EQ(vistello::testing::CountEntries(places_.programDir), 1);
}

// ---- start-up restore ----

struct RestoreCase {
  // loaded and clearOnRun are passed to RestoreCalculator; kept says whether the state survives.
  bool loaded;
  bool clearOnRun;
  bool kept;
};

class RestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTest, KeepsOrClears) {
  Host host;
  Calculator calc(host);
  FillState(calc);
  // Clears the error flags and sets finite values, which the kept case then expects unchanged.
  calc.State().errorFlag = false;
  calc.State().overflowRoundFlag = false;
  calc.State().inputVal = 4;
  calc.State().answerVal = 8;
  RestoreCalculator(calc, GetParam().loaded, GetParam().clearOnRun);
  const CalculatorState& s = calc.State();
  // allClearTrigger and prevValFlag are cleared in every case.
  EXPECT_FALSE(s.allClearTrigger);
  EXPECT_FALSE(s.prevValFlag);
  if (GetParam().kept) {
    EXPECT_TRUE(SameValue(s.answerVal, 8));
    EXPECT_TRUE(SameValue(s.inputVal, 4));
    EXPECT_EQ(s.inputLetter, "-123.45");
    EXPECT_EQ(s.inputSymbol, kSymMultiply);
    EXPECT_EQ(calc.GetJournal().Lines().size(), 7u);
  } else {
    // Clearing sets the answer to 0, the entry text to "0", no pending symbol and an empty
    // journal.
    EXPECT_TRUE(SameValue(s.answerVal, 0));
    EXPECT_EQ(s.inputLetter, "0");
    EXPECT_EQ(s.inputSymbol, kSymNone);
    EXPECT_TRUE(calc.GetJournal().Lines().empty());
  }
  // Clearing never empties the memory registers; only MC does.
  EXPECT_TRUE(SameValue(s.memVal[3], 1));
  EXPECT_TRUE(SameValue(s.memVal[7], 0.1L));
}

// State is kept only when it was loaded and clearOnRun is off.
INSTANTIATE_TEST_SUITE_P(Table, RestoreTest,
                         ::testing::Values(RestoreCase{true, false, true}, RestoreCase{true, true, false},
                                           RestoreCase{false, false, false}, RestoreCase{false, true, false}));

// ---- hostile files ----

class HostileFileTest : public SettingsFiles, public ::testing::WithParamInterface<const char*> {};

// After loading and restoring, the state must be usable: the pending symbol is none or add to
// divide, the digit count is not negative, and the entry text is not empty. The key presses and
// the copy must then run through, and the saved state must load back the same.
TEST_P(HostileFileTest, LoadsRestoresAndCalculatesSafely) {
  WriteFile(InProgram(), GetParam());
  Calculator calc(host_);
  AppSettings s;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s, calc));
  RestoreCalculator(calc, true, false);
  const CalculatorState& st = calc.State();
  EXPECT_TRUE(st.inputSymbol == kSymNone || (st.inputSymbol >= kSymAdd && st.inputSymbol <= kSymDivide));
  EXPECT_GE(st.inputCount, 0);
  EXPECT_FALSE(st.inputLetter.empty());
  for (int code : std::initializer_list<int>{kCodeDigit1, kCodePoint, kCodeDigit2, kCodeAdd, kCodeDigit3, kCodeEquals,
                                             kCodeSquareRoot, kCodePercent, kCodeSignChange, kCodeZeros, kCodeClear,
                                             kCodeDigit4, kCodeDivide, kCodeDigit0, kCodeEquals, kCodeAllClear, kCodeDigit5})
    calc.PressButton(code);
  (void)calc.CopyText();
  // Saving what was loaded works and reads back.
  ASSERT_TRUE(SaveSettings(places_, kWithJournal, s, calc));
  Calculator back(host_);
  AppSettings s2;
  ASSERT_TRUE(LoadSettings(places_, kWithJournal, s2, back));
  ExpectSameState(calc, back);
}

// 300 nines with a matching digit count.
const std::string kLongLetter = "[Calculator]\ninputCount=300\ninputLetter=" + std::string(300, '9') + "\n";
// Entry text of dots, exponent letters and signs, with a huge fpClmn.
const std::string kLongMixed =
    "[Calculator]\ninputCount=5\nfpFlag=1\nfpClmn=1000\ninputLetter=" + std::string(150, '.') + "e+e-e" +
    std::string(150, '-') + "\n";
// 20000 \r\n pairs, which JournalLines turns into 20000 empty lines.
const std::string kManyLines = "[Data]\njournalData=" + [] {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += "0D0A";
  return s;
}() + "\n";

// The cases cover symbols and counts out of range, 32-bit extremes, huge and negative fpClmn,
// infinity and NaN as entry text, extreme stored bytes, a short register, invalid and odd-length
// hex, and a huge journal. Cases are named by index.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileFileTest,
    ::testing::Values("[Calculator]\ninputSymbol=99\ninputCount=-5\n",
                      "[Calculator]\ninputSymbol=-2147483648\ninputCount=2147483647\ninputLetter=1\n",
                      "[Calculator]\nfpClmn=1000\nfpFlag=1\ninputLetter=1.5\n",
                      "[Calculator]\nfpClmn=-1000\nminus=1\ninputLetter=-\n", kLongLetter.c_str(),
                      kLongMixed.c_str(), "[Calculator]\ninputLetter=+INF\ninputCount=3\n",
                      "[Calculator]\ninputLetter=NAN\nerrorFlag=0\n",
                      "[Calculator]\ninputVal=FFFFFFFFFFFFFFFFFF7F\nanswerVal=FFFFFFFFFFFFFFFFFFFF\n"
                      "memVal0=0000000000000000FF7F\nmemVal1=0100000000000000FF7F\nmemVal2=01\n",
                      "[Calculator]\ninputVal=zz\nanswerVal=0000000000000080FF3F0\n",
                      "[Data]\njournalData=GG\n", "[Data]\njournalData=0\n", kManyLines.c_str(),
                      "[General]\nskin=-2147483648\n[Status]\nFormLeft=2147483647\nFormTop=-2147483648\n"),
    [](const auto& info) { return "File" + std::to_string(info.index); });

}  // namespace
}  // namespace vistello
