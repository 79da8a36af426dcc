// The program's own texts in every language it speaks: menus, dialog
// captions, messages, accessible names and the standard error lines. Texts
// that come from an archive (skin names, the about dialog's labels) are not
// here; they stay as the archive gives them.
#pragma once

#include <string>
#include <string_view>

#include "app/core/Language.h"
#include "resutil/ResStatus.h"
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
  FilesTried,  // the no-archive message's list, one file a line after it
  SaveFailed,  // the folders tried, one a line after it
  NoFolder,
  // What the archive reader found in a file.
  ArchiveRead,
  ArchiveNoFile,
  ArchiveBad,
  ArchiveNotOpen,
  ArchiveNoMemory,
  ArchiveShortRead,
  ArchiveFileError,
  ArchiveNoInitData,
  ArchiveUnreadable,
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
  MenuZoom100,
  MenuZoom150,
  MenuZoom200,
  MenuCopy,
  MenuPaste,
  MenuJournal,
  MenuQuit,
  // Accessible names.
  DisplayName,
  JournalTextName,
  AboutPictureName,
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
  ReportSaveFailed,  // %1: the settings file's name, %2: the folders tried
  ReportNoDisplay,   // %1: the display's name
  ReportNoDisplaySet,
  // The command line.
  Usage,  // %1: program, %2: the user's archive, %3: the archive's name, %4: the settings file's name,
          // %5: the user's settings folder, %6: the user's state folder
  UsageX11,  // the environment variables of the X11 front end
  UsageMisuse,        // %1: why the line was refused
  UnknownArgument,    // %1: the argument
  SkinsWithoutFile,   // %1: the option
};
inline constexpr int kTextIdCount = static_cast<int>(TextId::SkinsWithoutFile) + 1;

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
TextId ArchiveAnswerText(ResStatus status);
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
