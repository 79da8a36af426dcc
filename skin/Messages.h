// The user-facing texts of initialization and skin loading, and the interface
// through which they reach the user (the shell beeps and shows a modal dialog;
// tests and tools record them).
#pragma once

#include <string_view>

namespace vistello::skin {

enum class MessageKind { Error, Warning };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(MessageKind kind, std::string_view text) = 0;
};

namespace text {
// The message dialogs' captions.
inline constexpr std::string_view kErrorCaption = "エラー";
inline constexpr std::string_view kWarningCaption = "警告";
inline constexpr std::string_view kInitFailed = "アプリケーションの初期化に失敗しました。(3)";
inline constexpr std::string_view kTooManySkins = "異常な初期化データです。";
inline constexpr std::string_view kUnsupportedVersion = "未対応バージョンの初期化データが渡されました。";
inline constexpr std::string_view kBadInitData = "初期化データ異常です。";
inline constexpr std::string_view kBadSkinData = "スキンデータ異常です。";
inline constexpr std::string_view kRunningSubject = "電卓";
inline constexpr std::string_view kRunningElsewhere = "は別プロセスで現在実行中です。";
inline constexpr std::string_view kSkinLoad = "スキンの読み込みに失敗しました。(Err:-1)";
inline constexpr std::string_view kSkinFormat = "未対応形式のスキンか、スキンデータが壊れています。(Err:-2)";
inline constexpr std::string_view kSkinPicture = "必須画像の読み込みに失敗しました。(Err:-3)";
inline constexpr std::string_view kSkinOverlay = "画像の読み込みに失敗しました。(Err:-4)";
inline constexpr std::string_view kSkinSoundRead = "音声の読み込みに失敗しました。(Err:-5)";
inline constexpr std::string_view kSkinSoundLookup = "音声の読み込みに失敗しました。(Err:-6)";
inline constexpr std::string_view kSkinSoundMemory = "音声格納領域の確保に失敗しました。(Err:-7)";
}  // namespace text

}  // namespace vistello::skin
