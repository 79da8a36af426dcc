/*
 * Holds all of the program's texts in Japanese and English in one compile-time table indexed by
 * TextId, and builds ready-to-show strings from it. Text picks a language's column by the id's
 * number, Fill puts caller values into %n places, and Tr reads the shared current language that
 * SetCurrentLanguage sets. The mappers turn lower libraries' codes into ids, so a caller goes from
 * code to TextId, then Text, then Fill. The skin helpers choose a skin's shown name and build its
 * menu caption with an access key.
 */
#include "app/core/Texts.h"

#include <array>
#include <atomic>

namespace vistello::app {
namespace {

// One row of the catalogue: `id` is stored only so the compile-time check can prove each row sits
// at the index its id names.
struct Entry {
  TextId id;
  std::string_view ja;
  std::string_view en;
};

// In the order of TextId; the Japanese texts are the program's original ones.
constexpr std::array<Entry, kTextIdCount> kCatalogue{{
    {TextId::ErrorCaption, "エラー", "Error"},
    {TextId::WarningCaption, "警告", "Warning"},
    {TextId::OkButton, "OK", "OK"},
    {TextId::InitFailedSurface, "アプリケーションの初期化に失敗しました。(0)",
     "The application could not be initialized: no memory for the window. (0)"},
    {TextId::InitFailedPriming1, "アプリケーションの初期化に失敗しました。(1)",
     "The application could not be initialized: the silent sound is missing. (1)"},
    {TextId::InitFailedPriming2, "アプリケーションの初期化に失敗しました。(2)",
     "The application could not be initialized: the silent sound cannot be loaded. (2)"},
    {TextId::InitFailedNoData, "アプリケーションの初期化に失敗しました。(3)",
     "The application could not be initialized: neither the program nor %1 beside it holds usable skin data. (3)"},
    {TextId::TooManySkins, "異常な初期化データです。", "The initialization data is invalid: it lists more than 16 skins."},
    {TextId::UnsupportedVersion, "未対応バージョンの初期化データが渡されました。",
     "The initialization data is of a version this program does not support."},
    {TextId::BadInitData, "初期化データ異常です。", "The initialization data is damaged."},
    {TextId::BadSkinData, "スキンデータ異常です。", "The skin data is damaged."},
    {TextId::AlreadyRunning, "電卓は別プロセスで現在実行中です。", "The calculator is already running in another process."},
    {TextId::SkinLoad, "スキンの読み込みに失敗しました。(Err:-1)", "The skin could not be loaded. (Err:-1)"},
    {TextId::SkinFormat, "未対応形式のスキンか、スキンデータが壊れています。(Err:-2)",
     "The skin has an unsupported format, or its data is damaged. (Err:-2)"},
    {TextId::SkinPicture, "必須画像の読み込みに失敗しました。(Err:-3)", "A required picture could not be loaded. (Err:-3)"},
    {TextId::SkinOverlay, "画像の読み込みに失敗しました。(Err:-4)", "A picture could not be loaded. (Err:-4)"},
    {TextId::SkinSoundRead, "音声の読み込みに失敗しました。(Err:-5)", "A sound could not be loaded. (Err:-5)"},
    {TextId::SkinSoundLookup, "音声の読み込みに失敗しました。(Err:-6)", "A sound could not be loaded. (Err:-6)"},
    {TextId::SkinSoundMemory, "音声格納領域の確保に失敗しました。(Err:-7)",
     "No memory could be set aside for the sounds. (Err:-7)"},
    {TextId::AboutFailed, "バージョン情報ダイアログの構築に失敗しました。", "The About dialog could not be built."},
    {TextId::UserSkinsUnusable, "スキンファイルを読み込めなかったため、付属のスキンを使います。",
     "Your skin file could not be read; the program's own skins are used."},
    {TextId::FilesTried, "試したファイル:", "Files tried:"},
    {TextId::SaveFailed, "設定を保存できませんでした。次のフォルダーに書き込めません:",
     "The settings could not be saved. None of these folders can be written:"},
    {TextId::NoFolder, "(フォルダーなし)", "(no folder)"},
    {TextId::ArchiveRead, "読み込めました", "read"},
    {TextId::ArchiveNoFile, "ファイルがありません", "no such file"},
    {TextId::ArchiveBad, "アーカイブがありません、または壊れています", "no archive, or a damaged one"},
    {TextId::ArchiveNotOpen, "ファイルを開けません", "the file cannot be opened"},
    {TextId::ArchiveNoMemory, "メモリーが足りません", "out of memory"},
    {TextId::ArchiveShortRead, "ファイルが途中で終わっています", "the file ends too early"},
    {TextId::ArchiveFileError, "読み込みエラー", "read error"},
    {TextId::ArchiveNoInitData, "初期化データがありません", "no initialization data"},
    {TextId::ArchiveUnreadable, "読み込めません", "cannot be read"},
    {TextId::AboutCaption, "バージョン情報", "About Vistello"},
    {TextId::JournalCaption, "Journal", "Journal"},
    {TextId::MenuAbout, "バージョン情報...(&A)", "&About Vistello..."},
    {TextId::MenuSkin, "スキン(&S)", "&Skin"},
    {TextId::MenuSettings, "設定(&O)", "Se&ttings"},
    {TextId::MenuSoundMute, "音声ミュート(&M)", "&Mute Sounds"},
    {TextId::MenuClearOnRun, "起動時にクリアー(&S)", "&Clear at Start"},
    {TextId::MenuCopyInternal, "コピー時に内部表現でコピー(&C)", "Copy the &Internal Form"},
    {TextId::MenuAlwaysOnTop, "常に最前面に表示(&F)", "Always in &Front"},
    {TextId::MenuLanguage, "言語(&L)", "&Language"},
    {TextId::MenuLanguageAuto, "自動(&A)", "&Automatic"},
    {TextId::MenuLanguageJapanese, "日本語(&J)", "&Japanese"},
    {TextId::MenuLanguageEnglish, "English(&E)", "&English"},
    {TextId::MenuZoom100, "表示倍率 100%(&1)", "Zoom &100%"},
    {TextId::MenuZoom150, "表示倍率 150%(&5)", "Zoom 1&50%"},
    {TextId::MenuZoom200, "表示倍率 200%(&2)", "Zoom &200%"},
    {TextId::MenuCopy, "値をコピー(&C)", "&Copy Value"},
    {TextId::MenuPaste, "値を貼り付け(&V)", "&Paste Value"},
    {TextId::MenuJournal, "ジャーナル(&J)", "&Journal"},
    {TextId::MenuQuit, "終了(&X)", "&Quit"},
    {TextId::DisplayName, "表示", "Display"},
    {TextId::JournalTextName, "ジャーナル", "Journal"},
    {TextId::AboutPictureName, "ロゴ", "Logo"},
    {TextId::ButtonPoint, "小数点", "Decimal point"},
    {TextId::ButtonAdd, "足す", "Plus"},
    {TextId::ButtonSubtract, "引く", "Minus"},
    {TextId::ButtonMultiply, "掛ける", "Times"},
    {TextId::ButtonDivide, "割る", "Divided by"},
    {TextId::ButtonEquals, "イコール", "Equals"},
    {TextId::ButtonAllClear, "オールクリア", "All clear"},
    {TextId::ButtonClear, "クリア", "Clear"},
    {TextId::ButtonSquareRoot, "平方根", "Square root"},
    {TextId::ButtonSignChange, "符号反転", "Change sign"},
    {TextId::ButtonPercent, "パーセント", "Percent"},
    {TextId::ButtonMemoryClear, "メモリークリア", "Memory Clear"},
    {TextId::ButtonMemoryRecall, "メモリー呼び出し", "Memory Recall"},
    {TextId::ButtonMemoryAdd, "メモリー加算", "Memory Add"},
    {TextId::ButtonMemorySubtract, "メモリー減算", "Memory Subtract"},
    {TextId::ButtonBackspace, "一文字削除", "Backspace"},
    {TextId::ButtonNumbered, "ボタン %1", "Button %1"},
    // The standard error lines are read in logs and bug reports: one wording for everyone.
    {TextId::StartUpFailedLine, "vistello: start-up failed: %1", "vistello: start-up failed: %1"},
    {TextId::ReportNoArchive, "no archive: %1: %2; %3: %4", "no archive: %1: %2; %3: %4"},
    {TextId::ReportRunning, "another instance is running", "another instance is running"},
    {TextId::ReportNoSurface, "the composition surface could not be made", "the composition surface could not be made"},
    {TextId::ReportSaveFailed, "vistello: cannot save the settings: %1 cannot be written in %2",
     "vistello: cannot save the settings: %1 cannot be written in %2"},
    {TextId::ReportNoDisplay, "vistello: cannot open the display %1", "vistello: cannot open the display %1"},
    {TextId::ReportNoDisplaySet, "vistello: cannot open the display: DISPLAY is not set",
     "vistello: cannot open the display: DISPLAY is not set"},
    {TextId::Usage,
     "使い方: %1 [--skins ファイル]\n"
     "        %1 --help | --version\n"
     "\n"
     "スキンを着せ替えられる電卓です。オプションなしで起動するとウィンドウを開きます。\n"
     "\n"
     "オプション:\n"
     "  --skins ファイル  %2 の代わりに、指定したファイルのスキンを使う\n"
     "  -h, --help        このヘルプを表示して終了する\n"
     "  --version         名前とバージョンを表示して終了する\n"
     "\n"
     "ファイル:\n"
     "  プログラムファイルと、その横の %3\n"
     "      プログラム付属のスキン\n"
     "  %2\n"
     "      ユーザーのスキン(このファイルがあれば付属のスキンの代わりに使う)\n"
     "  %4 (プログラムの横、または %5)\n"
     "      設定・状態・ジャーナル。変更の数秒後とプログラムの終了時に保存する\n"
     "  DebugMes.Err (プログラムの横、または %6)\n"
     "      ボタンの音声が鳴らせなかったときに書き込む\n"
     "\n"
     "環境変数:\n"
     "  VISTELLO_TRACE    設定されていると、ウィンドウのモードと全メッセージを標準エラーにも出す\n",
     "Usage: %1 [--skins FILE]\n"
     "       %1 --help | --version\n"
     "\n"
     "A skinnable desk calculator. Without options it opens its window.\n"
     "\n"
     "Options:\n"
     "  --skins FILE   use the skins in FILE instead of %2\n"
     "  -h, --help     show this help and exit\n"
     "  --version      show the name and version and exit\n"
     "\n"
     "Files:\n"
     "  the program file, and %3 beside it\n"
     "      the program's own skins\n"
     "  %2\n"
     "      your own skins, used instead when this file is there\n"
     "  %4 (beside the program, or in %5)\n"
     "      the settings, state and journal; saved a few seconds after each change\n"
     "      and when the program ends\n"
     "  DebugMes.Err (beside the program, or in %6)\n"
     "      written when button sounds fail\n"
     "\n"
     "Environment:\n"
     "  VISTELLO_TRACE   when set, the window mode and every message also go to\n"
     "                   standard error\n"},
    {TextId::UsageX11,
     "  DISPLAY           ウィンドウを開く X ディスプレイ\n"
     "  LC_ALL, LC_MESSAGES, LANG\n"
     "                    設定で言語を選んでいないときの表示言語\n",
     "  DISPLAY          the X display the window opens on\n"
     "  LC_ALL, LC_MESSAGES, LANG\n"
     "                   the language, when the settings leave it to the system\n"},
    {TextId::UsageMisuse, "vistello: %1", "vistello: %1"},
    {TextId::UnknownArgument, "不明な引数です: %1", "unknown argument: %1"},
    {TextId::SkinsWithoutFile, "%1 の後にスキンのアーカイブファイルを指定してください",
     "%1 needs the skin archive file after it"},
}};

// Walks every row and compares its id with its index. Rows left out of the brace list are
// value-initialized with id 0 (ErrorCaption) and empty texts, so a forgotten row fails at index 1
// or later, and one row too many does not compile at all. A swapped pair, e.g. MenuPaste written
// before MenuCopy, fails at the first of the two.
constexpr bool InOrder() {
  for (int i = 0; i < kTextIdCount; ++i) {
    if (static_cast<int>(kCatalogue[static_cast<std::size_t>(i)].id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "the catalogue's entries follow TextId");

// Shared by every caller of Tr and CurrentLanguage; atomic so a front-end thread may read it while
// the shell writes it. It is Japanese until SetCurrentLanguage is called.
std::atomic<Language> g_language{Language::Japanese};

// English skin captions take the key at the slot's index: slot 0 gets '0', slot 9 '9', slot 10
// 'A', slot 35 'Z'; slot 36 and above get none.
constexpr std::string_view kAccessKeys = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::string_view Text(Language language, TextId id) {
  const int i = static_cast<int>(id);
  // An id outside 0..kTextIdCount-1, reachable only by casting an integer, gives an empty text
  // rather than reading past the table.
  if (i < 0 || i >= kTextIdCount) return {};
  const Entry& e = kCatalogue[static_cast<std::size_t>(i)];
  // Any language other than English reads the Japanese column.
  return language == Language::English ? e.en : e.ja;
}

// Scans once, copying each character; a '%' is judged together with the character after it.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone '%' as the last character is copied as it stands.
    if (text[i] != '%' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
      out += *(values.begin() + (next - '1'));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Relaxed load and store keep the value whole but order nothing else in memory, as no other data
// travels with it.
Language CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }
void SetCurrentLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }
std::string_view Tr(TextId id) { return Text(CurrentLanguage(), id); }

// Each skin message has its own catalogue row; InitFailed uses the (3) text, whose English wording
// names the archive through %1.
TextId MessageText(skin::MessageId message) {
  switch (message) {
    case skin::MessageId::InitFailed: return TextId::InitFailedNoData;
    case skin::MessageId::TooManySkins: return TextId::TooManySkins;
    case skin::MessageId::UnsupportedVersion: return TextId::UnsupportedVersion;
    case skin::MessageId::BadInitData: return TextId::BadInitData;
    case skin::MessageId::BadSkinData: return TextId::BadSkinData;
    case skin::MessageId::AlreadyRunning: return TextId::AlreadyRunning;
    case skin::MessageId::SkinLoad: return TextId::SkinLoad;
    case skin::MessageId::SkinFormat: return TextId::SkinFormat;
    case skin::MessageId::SkinPicture: return TextId::SkinPicture;
    case skin::MessageId::SkinOverlay: return TextId::SkinOverlay;
    case skin::MessageId::SkinSoundRead: return TextId::SkinSoundRead;
    case skin::MessageId::SkinSoundLookup: return TextId::SkinSoundLookup;
    case skin::MessageId::SkinSoundMemory: return TextId::SkinSoundMemory;
  }
  // Reached only for a value no case names, e.g. an integer cast to MessageId; the general
  // skin-load message stands in.
  return TextId::SkinLoad;
}

TextId SoundMessageText(sound::SoundMessage message) {
  // PrimingMissing gives the (1) text; every other sound message gives (2).
  return message == sound::SoundMessage::PrimingMissing ? TextId::InitFailedPriming1 : TextId::InitFailedPriming2;
}

// The same status-to-wording choice as ArchiveAnswer in ShellTexts, but as ids, so the language is
// chosen when the text is shown; any status not listed reads as "cannot be read".
TextId ArchiveAnswerText(ResStatus status) {
  switch (status) {
    case kStatusOk: return TextId::ArchiveRead;
    case kStatusNoFile: return TextId::ArchiveNoFile;
    case kStatusBadArchive: return TextId::ArchiveBad;
    case kStatusNotOpen: return TextId::ArchiveNotOpen;
    case kStatusNoMemory: return TextId::ArchiveNoMemory;
    case kStatusShortRead: return TextId::ArchiveShortRead;
    case kStatusFileError: return TextId::ArchiveFileError;
    case kStatusNotFound: return TextId::ArchiveNoInitData;
    default: return TextId::ArchiveUnreadable;
  }
}

// The archive name fills %1 only where the text has one: the English InitFailedNoData text shows
// it, its Japanese text has no %1 and so shows none, and the other messages come back unchanged.
std::string MessageFor(Language language, skin::MessageId message, std::string_view archiveName) {
  return Fill(Text(language, MessageText(message)), {archiveName});
}

// Returns a reference into `item`, so the result lives only as long as the item. English falls
// back to the archive's own name when the skin has no English one.
const std::string& SkinName(Language language, const skin::CatalogueItem& item) {
  return language == Language::English && !item.nameEn.empty() ? item.nameEn : item.name;
}

std::string SkinCaption(Language language, const skin::CatalogueItem& item, int slot) {
  // Japanese captions are left wholly to the skin library's format, built from the archive's name.
  if (language == Language::Japanese) return skin::MenuCaption(item.name, slot);
  std::string caption = "&";
  // Example: slot 3 named "Blue" gives "&3 Blue"; slot 40 or -1 gets no key and gives "& Blue"; a
  // skin with no name in either language gives just "&3".
  if (slot >= 0 && static_cast<std::size_t>(slot) < kAccessKeys.size()) caption += kAccessKeys[static_cast<std::size_t>(slot)];
  const std::string& name = SkinName(language, item);
  if (!name.empty()) caption += ' ' + name;
  return caption;
}

}  // namespace vistello::app
