// Texts of the shell that the user reads, beside the English wording each
// stands for. The Japanese is what the program shows today.
#pragma once

#include <string_view>

#include "resutil/ResStatus.h"

namespace vistello::app::text {

// "The settings could not be saved. Folders tried:"
inline constexpr std::string_view kSaveFailed = "設定を保存できませんでした。次のフォルダーに書き込めません:";
// "(no folder)"
inline constexpr std::string_view kNoFolder = "(フォルダーなし)";
// "Files tried:"
inline constexpr std::string_view kFilesTried = "試したファイル:";

// The archive reader's answer for one file.
inline std::string_view ArchiveAnswer(ResStatus status) {
  switch (status) {
    case kStatusOk: return "読み込めました";  // "read"
    case kStatusNoFile: return "ファイルがありません";  // "no such file"
    case kStatusBadArchive: return "アーカイブがありません、または壊れています";  // "no archive, or a damaged one"
    case kStatusNotOpen: return "ファイルを開けません";  // "the file cannot be opened"
    case kStatusNoMemory: return "メモリーが足りません";  // "out of memory"
    case kStatusShortRead: return "ファイルが途中で終わっています";  // "the file ends too early"
    case kStatusFileError: return "読み込みエラー";  // "read error"
    case kStatusNotFound: return "初期化データがありません";  // "no initialization data"
    default: return "読み込めません";  // "cannot be read"
  }
}

}  // namespace vistello::app::text
