// The program's own texts in every language it speaks: menus, dialog
// captions, messages, accessible names and the standard error lines. Texts
// that come from an archive (skin names, the about dialog's labels) are not
// here; they stay as the archive gives them.
#pragma once

#include <string>
#include <string_view>

#include "app/core/Language.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "sound/DebugLog.h"

namespace vistello::app {

enum class TextId {
  // Message dialogs.
  ErrorCaption,
  WarningCaption,
  OkButton,
  InitFailedSurface,   // (0)
  InitFailedPriming1,  // (1)
  InitFailedPriming2,  // (2)
  InitFailedNoData,    // (3); %1: the archive file looked for beside the program
  TooManySkins,
  UnsupportedVersion,
  BadInitData,
  BadSkinData,
  AlreadyRunning,
  SkinLoad,
  SkinFormat,
  SkinPicture,
  SkinOverlay,
  SkinSoundRead,
  SkinSoundLookup,
  SkinSoundMemory,
  AboutFailed,
  UserSkinsUnusable,
  // Windows.
  AboutCaption,
  JournalCaption,
  // Menus.
  MenuAbout,
  MenuSkin,
  MenuSettings,
  MenuSoundMute,
  MenuClearOnRun,
  MenuCopyInternal,
  MenuAlwaysOnTop,
  MenuLanguage,
  MenuLanguageAuto,
  MenuLanguageJapanese,
  MenuLanguageEnglish,
  MenuCopy,
  MenuPaste,
  MenuJournal,
  MenuQuit,
  // Accessible names.
  DisplayName,
  ButtonPoint,
  ButtonAdd,
  ButtonSubtract,
  ButtonMultiply,
  ButtonDivide,
  ButtonEquals,
  ButtonAllClear,
  ButtonClear,
  ButtonSquareRoot,
  ButtonSignChange,
  ButtonPercent,
  ButtonMemoryClear,
  ButtonMemoryRecall,
  ButtonMemoryAdd,
  ButtonMemorySubtract,
  ButtonBackspace,
  ButtonNumbered,  // %1: the button code
  // Standard error.
  StartUpFailedLine,  // %1: why
  ReportNoArchive,    // %1: the program file, %2: what it said, %3: the archive beside it, %4: what that said
  ReportRunning,
  ReportNoSurface,
};
inline constexpr int kTextIdCount = static_cast<int>(TextId::ReportNoSurface) + 1;

// The text of `id` in `language`: UTF-8, "&" before a menu item's access key,
// "%1" ... "%4" where Fill puts values.
std::string_view Text(Language language, TextId id);

// `text` with %1, %2, ... replaced by `values` in order; "%%" is one "%".
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// The language the interface speaks now: set by the shell at start and when
// the user switches, read by the front ends for what they show themselves.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);
// Text(CurrentLanguage(), id).
std::string_view Tr(TextId id);

// The catalogue's words for what the lower libraries report.
TextId MessageText(skin::MessageId message);
TextId SoundMessageText(sound::SoundMessage message);
// A message of the skin code, ready to show; `archiveName` is the archive file
// looked for beside the program.
std::string MessageFor(Language language, skin::MessageId message, std::string_view archiveName);

// The skin menu item's caption of catalogue slot `slot`: Japanese "name(&0)"
// as the archive names it; English "&0 name" with the English name when the
// skin has one.
std::string SkinCaption(Language language, const skin::CatalogueItem& item, int slot);
// The name of the skin as the interface shows it.
const std::string& SkinName(Language language, const skin::CatalogueItem& item);

}  // namespace vistello::app
