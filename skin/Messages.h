// What initialization and skin loading tell the user, and the interface
// through which it reaches the user (the shell beeps and shows a modal
// dialog; tests and tools record it). The skin code names its messages; the
// shell's text catalogue holds their words in each language.
#pragma once

namespace vistello::skin {

enum class MessageKind { Error, Warning };

enum class MessageId {
  InitFailed,          // "(3)": no initialization data
  TooManySkins,        // a warning
  UnsupportedVersion,
  BadInitData,
  BadSkinData,
  AlreadyRunning,      // the single-instance guard
  SkinLoad,            // Err:-1
  SkinFormat,          // Err:-2
  SkinPicture,         // Err:-3
  SkinOverlay,         // Err:-4
  SkinSoundRead,       // Err:-5
  SkinSoundLookup,     // Err:-6
  SkinSoundMemory,     // Err:-7
};
inline constexpr int kMessageIdCount = static_cast<int>(MessageId::SkinSoundMemory) + 1;

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(MessageKind kind, MessageId id) = 0;
};

}  // namespace vistello::skin
