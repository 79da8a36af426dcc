// The text catalogue and the choice of language.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/Language.h"
#include "app/core/Texts.h"

namespace vistello::test {
namespace {

using app::Language;
using app::LanguageChoice;
using app::TextId;

// Every catalogue test walks this list, so a language added to the enum but not listed here goes
// unchecked.
constexpr Language kLanguages[] = {Language::Japanese, Language::English};

// Counts every '&' in the caption, so "&Quit" gives 1 and a doubled "&&" would give 2.
int AccessKeys(std::string_view caption) { return static_cast<int>(std::count(caption.begin(), caption.end(), '&')); }

TEST(Catalogue, EveryTextExistsInBothLanguages) {
  // Casts each index from 0 to kTextIdCount - 1 to a TextId, so this relies on the ids being dense
  // from zero; an id with an empty text in either language fails.
  for (int i = 0; i < app::kTextIdCount; ++i) {
    for (Language language : kLanguages) {
      // Puts the text index and the language's numeric value on any failure inside this iteration.
      SCOPED_TRACE(testing::Message() << "text " << i << " language " << static_cast<int>(language));
      EXPECT_FALSE(app::Text(language, static_cast<TextId>(i)).empty());
    }
  }
}

TEST(Catalogue, EveryMenuCaptionHasOneAccessKey) {
  // Only ids from MenuAbout through MenuQuit inclusive are checked, so menu captions must stay
  // contiguous in TextId between those two; "終了(&X)" and "&Quit" each count exactly one.
  for (int i = static_cast<int>(TextId::MenuAbout); i <= static_cast<int>(TextId::MenuQuit); ++i) {
    for (Language language : kLanguages) {
      const std::string_view caption = app::Text(language, static_cast<TextId>(i));
      EXPECT_EQ(AccessKeys(caption), 1) << caption;
    }
  }
}

TEST(Catalogue, EveryMessageOfTheLowerLibrariesHasBothTexts) {
  // Passes the sample name "X.brsc" so that messages which take an archive name have one to
  // insert; every message in both languages must come out non-empty.
  for (int i = 0; i < skin::kMessageIdCount; ++i) {
    for (Language language : kLanguages) {
      EXPECT_FALSE(app::MessageFor(language, static_cast<skin::MessageId>(i), "X.brsc").empty()) << i;
    }
  }
  // The two sound messages must map to different texts, and each priming failure must map to its
  // own numbered init text.
  EXPECT_NE(app::MessageText(skin::MessageId::SkinSoundRead), app::MessageText(skin::MessageId::SkinSoundLookup));
  EXPECT_EQ(app::SoundMessageText(sound::SoundMessage::PrimingMissing), TextId::InitFailedPriming1);
  EXPECT_EQ(app::SoundMessageText(sound::SoundMessage::PrimingUnloadable), TextId::InitFailedPriming2);
}

// The words other programs and tests look for.
TEST(Catalogue, KeepsTheTextsUsersAndChecksRelyOn) {
  struct Row {
    TextId id;
    const char* ja;
    const char* en;
  };
  // Exact strings in both languages; changing the wording of any of these rows fails here.
  const Row rows[] = {
      {TextId::ErrorCaption, "エラー", "Error"},
      {TextId::WarningCaption, "警告", "Warning"},
      {TextId::AboutCaption, "バージョン情報", "About Vistello"},
      {TextId::JournalCaption, "Journal", "Journal"},
      {TextId::MenuAbout, "バージョン情報...(&A)", "&About Vistello..."},
      {TextId::MenuSkin, "スキン(&S)", "&Skin"},
      {TextId::MenuSoundMute, "音声ミュート(&M)", "&Mute Sounds"},
      {TextId::MenuClearOnRun, "起動時にクリアー(&S)", "&Clear at Start"},
      {TextId::MenuCopy, "値をコピー(&C)", "&Copy Value"},
      {TextId::MenuPaste, "値を貼り付け(&V)", "&Paste Value"},
      {TextId::MenuJournal, "ジャーナル(&J)", "&Journal"},
      {TextId::MenuQuit, "終了(&X)", "&Quit"},
      {TextId::SkinPicture, "必須画像の読み込みに失敗しました。(Err:-3)", "A required picture could not be loaded. (Err:-3)"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(app::Text(Language::Japanese, r.id), r.ja);
    EXPECT_EQ(app::Text(Language::English, r.id), r.en);
  }
  // MenuSettings is compared only after every '&' is removed, so the access key may sit on any
  // letter as long as the word stays "Settings".
  const std::string settings(app::Text(Language::English, TextId::MenuSettings));
  std::string plain = settings;
  plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
  EXPECT_EQ(plain, "Settings");
}

TEST(Catalogue, TheNoDataMessageNamesTheArchiveInEnglishAndStaysAsItWasInJapanese) {
  // In Japanese the text is fixed and does not mention the archive; in English only the archive
  // name and "(3)" must appear somewhere.
  EXPECT_EQ(app::MessageFor(Language::Japanese, skin::MessageId::InitFailed, "DOVEDORA.brsc"),
            "アプリケーションの初期化に失敗しました。(3)");
  const std::string en = app::MessageFor(Language::English, skin::MessageId::InitFailed, "DOVEDORA.brsc");
  EXPECT_NE(en.find("DOVEDORA.brsc"), std::string::npos) << en;
  EXPECT_NE(en.find("(3)"), std::string::npos) << en;
}

// Fill replaces %n with the nth value counting from 1, turns "%%" into one '%', leaves a number
// with no value ("%3") and a trailing lone '%' as written, and does not scan the inserted values
// again.
TEST(Fill, PutsValuesInOrderAndLeavesTheRest) {
  struct Row {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* want;
  };
  const Row rows[] = {
      {"a %1 b %2", {"x", "y"}, "a x b y"},
      {"%2%1", {"x", "y"}, "yx"},
      {"100%% %1", {"x"}, "100% x"},
      {"%3 missing", {"x"}, "%3 missing"},
      {"end %", {"x"}, "end %"},
      {"%1", {"%2"}, "%2"},  // a value is not filled again
  };
  for (const Row& r : rows) EXPECT_EQ(app::Fill(r.text, r.values), r.want) << r.text;
}

TEST(LanguageChoice, ReadsTheSettingsValue) {
  struct Row {
    const char* text;
    LanguageChoice choice;
    const char* name;
  };
  // Only the exact lower-case "ja" and "en" select a language; "", "EN", "english" and anything
  // else parse as Auto, and LanguageChoiceName gives "ja", "en" or "auto" back.
  const Row rows[] = {
      {"ja", LanguageChoice::Japanese, "ja"}, {"en", LanguageChoice::English, "en"},
      {"auto", LanguageChoice::Auto, "auto"}, {"", LanguageChoice::Auto, "auto"},
      {"EN", LanguageChoice::Auto, "auto"},  {"english", LanguageChoice::Auto, "auto"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(app::ParseLanguageChoice(r.text), r.choice) << r.text;
    EXPECT_EQ(app::LanguageChoiceName(app::ParseLanguageChoice(r.text)), r.name) << r.text;
  }
}

TEST(LanguageChoice, FollowsTheLocaleUnlessTheSettingsSayOtherwise) {
  constexpr Language J = Language::Japanese;
  constexpr Language E = Language::English;
  struct Row {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    unsigned windowsUi;
    LanguageChoice choice;
    Language want;
  };
  // Rows fix the order: an explicit choice wins; otherwise a non-zero windowsUi decides whatever
  // the variables say; otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG decides, with
  // unset, "C", "POSIX" and "C.UTF-8" giving Japanese, "ja" locales giving Japanese, and any other
  // language giving English.
  const Row rows[] = {
      // Nothing set, or the portable locale: the program's own texts.
      {"", "", "", 0, LanguageChoice::Auto, J},
      {"", "", "C", 0, LanguageChoice::Auto, J},
      {"", "", "POSIX", 0, LanguageChoice::Auto, J},
      {"", "", "C.UTF-8", 0, LanguageChoice::Auto, J},
      {"", "", "ja_JP.UTF-8", 0, LanguageChoice::Auto, J},
      {"", "", "ja", 0, LanguageChoice::Auto, J},
      {"", "", "en_US.UTF-8", 0, LanguageChoice::Auto, E},
      {"", "", "de_DE.UTF-8", 0, LanguageChoice::Auto, E},
      {"", "", "fr", 0, LanguageChoice::Auto, E},
      // LC_ALL before LC_MESSAGES before LANG.
      {"en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", 0, LanguageChoice::Auto, E},
      {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 0, LanguageChoice::Auto, J},
      {"", "en_US.UTF-8", "ja_JP.UTF-8", 0, LanguageChoice::Auto, E},
      {"", "ja_JP.eucJP", "en_US.UTF-8", 0, LanguageChoice::Auto, J},
      {"C", "", "en_US.UTF-8", 0, LanguageChoice::Auto, J},
      // Windows: the UI language, whatever the variables say.
      {"", "", "", 0x0411, LanguageChoice::Auto, J},
      {"", "", "", 0x0409, LanguageChoice::Auto, E},
      {"", "", "", 0x0809, LanguageChoice::Auto, E},
      {"", "", "ja_JP.UTF-8", 0x0407, LanguageChoice::Auto, E},
      // The settings override the system.
      {"", "", "ja_JP.UTF-8", 0, LanguageChoice::English, E},
      {"", "", "en_US.UTF-8", 0, LanguageChoice::Japanese, J},
      {"", "", "", 0x0409, LanguageChoice::Japanese, J},
      {"", "", "", 0x0411, LanguageChoice::English, E},
  };
  for (const Row& r : rows) {
    // Each row gets its own LocaleEnvironment, so no field from an earlier row carries over.
    platform::LocaleEnvironment locale;
    locale.lcAll = r.lcAll;
    locale.lcMessages = r.lcMessages;
    locale.lang = r.lang;
    locale.windowsUiLanguage = r.windowsUi;
    EXPECT_EQ(app::ChooseLanguage(r.choice, locale), r.want)
        << r.lcAll << " / " << r.lcMessages << " / " << r.lang << " / " << r.windowsUi << " / "
        << app::LanguageChoiceName(r.choice);
  }
}

TEST(SkinCaption, NamesTheSkinInTheInterfacesLanguage) {
  // Three items cover both names set, only the Japanese name, and no name at all.
  skin::CatalogueItem both;
  both.name = "グラス";
  both.nameEn = "Glass";
  skin::CatalogueItem japaneseOnly;
  japaneseOnly.name = "サクラ";
  skin::CatalogueItem nameless;
  struct Row {
    const skin::CatalogueItem* item;
    int slot;
    Language language;
    const char* want;
  };
  // Japanese puts the name first and the key in "(&k)" after it; English puts "&k " first. An
  // empty nameEn falls back to name, slot 11 is shown as 'B', and a nameless item gives only the
  // key part.
  const Row rows[] = {
      {&both, 0, Language::Japanese, "グラス(&0)"},      {&both, 0, Language::English, "&0 Glass"},
      {&japaneseOnly, 11, Language::Japanese, "サクラ(&B)"}, {&japaneseOnly, 11, Language::English, "&B サクラ"},
      {&nameless, 4, Language::Japanese, "(&4)"},        {&nameless, 4, Language::English, "&4"},
  };
  for (const Row& r : rows) EXPECT_EQ(app::SkinCaption(r.language, *r.item, r.slot), r.want);
}

}  // namespace
}  // namespace vistello::test
