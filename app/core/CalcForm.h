// The shell core: the main window's behaviour without a toolkit. It owns the
// archive reader, the skin with its pictures, the calculator, the settings and
// the composition surface for the whole run, runs the start-up steps, decides
// what every click, key and menu command does, and reaches the screen only
// through a WindowPort. A front end creates one TCalcForm over its window,
// forwards the window's events to it and calls Shutdown when the window closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "app/core/Input.h"
#include "app/core/Autosave.h"
#include "app/core/Language.h"
#include "app/core/MenuModel.h"
#include "app/core/Placement.h"
#include "app/core/PointerTracker.h"
#include "app/core/UserSkins.h"
#include "app/core/WindowPort.h"
#include "app/core/Texts.h"
#include "engine/ButtonCodes.h"
#include "engine/Calculator.h"
#include "render/DirectBmp.h"
#include "render/Rect.h"
#include "render/ScanLinePicture.h"
#include "platform/Locale.h"
#include "resutil/ResArchive.h"
#include "skin/ArchiveSource.h"
#include "skin/InitData.h"
#include "skin/InstanceGuard.h"
#include "skin/Messages.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"
#include "skin/SkinSession.h"
#include "sound/ButtonSounds.h"

namespace vistello::app {

inline constexpr int kInitialWidth = 480;
inline constexpr int kInitialHeight = 320;

// The composition surface: 32-bit pixels (blue, green, red, alpha bytes),
// top row first, rows `Stride()` bytes apart, that front ends hand to the
// window system as they stand.
class SurfaceBuffer final : public ScanLinePicture {
 public:
  SurfaceBuffer() = default;
  SurfaceBuffer(const SurfaceBuffer&) = delete;
  SurfaceBuffer& operator=(const SurfaceBuffer&) = delete;

  // New pixels of width x height (contents undefined) with the view on all
  // rows; false leaves the surface empty.
  bool Resize(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 4; }
  const std::uint8_t* Pixels() const { return pixels_.get(); }
  DirectBmp& View() { return view_; }
  const DirectBmp& View() const { return view_; }

  int PictureWidth() const override { return width_; }
  int PictureHeight() const override { return height_; }
  int PictureFormat() const override { return DirectBmp::kFormat32; }
  std::uint8_t* ScanLine(int row) override { return pixels_.get() + static_cast<std::size_t>(row) * Stride(); }

 private:
  std::unique_ptr<std::uint8_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
  DirectBmp view_;
};

// What differs between the program, its front ends and the tests.
struct ShellOptions {
  std::string programFile;       // the file that may carry the archive
  std::string archiveName = skin::kArchiveFileName;  // the archive file looked for beside it
  UserArchive userArchive;       // the user's own skins, tried first
  SettingsPlaces places;         // where the settings live
  bool layered = false;          // per-pixel alpha; a window shape otherwise
  bool trace = false;            // the window mode, and every message, on stderr
  platform::LocaleEnvironment locale;  // the user's language when the settings leave it to the system
  AutosaveTiming autosave;       // when changes are written while the program runs
  std::function<std::int64_t()> clock;  // milliseconds of a steady clock; none: the system's
};

// The window where no skin could be loaded: a plain face of the creation size.
inline constexpr std::uint32_t kPlainFace = 0xFFD8D8D8;  // opaque light grey, as B G R A little-endian

class TCalcForm final : public CalcHost, public skin::SkinHooks, public skin::MessageSink, private ButtonPanel {
 public:
  // Runs the start-up sequence; StartUpOk tells how it went. `lock` is the
  // single-instance lock of the platform; LockCreated tells whether this
  // process took it (then the caller gives it up at the very end). `sounds`
  // plays the button sounds and the priming; none: silent. It must outlive
  // this object.
  TCalcForm(WindowPort& port, skin::NamedLock& lock, ShellOptions options, sound::ButtonSounds* sounds = nullptr);
  ~TCalcForm() override;
  TCalcForm(const TCalcForm&) = delete;
  TCalcForm& operator=(const TCalcForm&) = delete;

  bool StartUpOk() const { return startUpOk_; }
  bool LockCreated() const { return lockCreated_; }
  // Why a start-up failed, for the standard error line: what was tried and
  // the archive reader's answer.
  const std::string& StartUpReport() const { return startUpReport_; }
  // How the program comes to its end: the user quits (a dialog may still
  // speak), the desktop ends it (a signal, the session's end: nothing may
  // hold the ending up), or the display went away (the window cannot be asked).
  enum class Ending { Quit, Session, LostDisplay };
  // Saves the settings when start-up succeeded. Called when the main window
  // closes, before anything is torn down; later calls do nothing.
  void Shutdown(Ending ending = Ending::Quit);
  // Saves now and runs on (the session manager asks before the session ends).
  void SaveNow(Ending ending);
  // The sound output for a core made without one, given once the first frame
  // is out (opening a sound device is no part of it): the priming that
  // start-up asked for meanwhile runs now, once. It must outlive this object.
  void AttachSounds(sound::ButtonSounds* sounds);

  // Read access for front ends and tests.
  const MenuModel& Menus() const { return menus_; }
  const SurfaceBuffer& Surface() const { return surface_; }
  Calculator& Calc() { return calc_; }
  int CurrentSlot() const { return skins_.Loader().CurrentSlot(); }
  // No skin could be loaded: the surface holds a plain face and the front
  // end draws FaceText (the last skin message) over it.
  bool PlainFace() const { return plainFace_; }
  std::string FaceText() const;
  // The language the interface speaks now.
  app::Language InterfaceLanguage() const { return language_; }
  const skin::SkinLoader& Loader() const { return skins_.Loader(); }
  bool JournalOpen() const { return journalOpen_; }
  bool SoundMute() const override { return settings_.soundMute; }

  // Accessible buttons: what each present button is called, the number the
  // display shows, and a press that takes the path of a click.
  std::string ButtonName(int code) const;
  std::string ShownNumber() const;
  void ClickButton(int code);
  // Opens the main menu at the display's lower-left corner, as the menu key does.
  void PopupMenuAtDisplay();
  // Where a button (by code) or the display (-1) is, in window coordinates;
  // the present button at a window point, or -1.
  Rect PartRect(int code) const;
  int ButtonAt(Point window) const;

  // Window events.
  void FormShow();  // the first show
  void FormPaint();  // region mode: the window wants its whole face again
  void FormKeyDown(int& key, unsigned shift);
  void FormKeyPress(int& ch);
  void FormMouseDown(MouseButton button, const PointerEvent& e);
  void FormMouseMove(const PointerEvent& e);
  void FormMouseUp(MouseButton button, const PointerEvent& e);
  // The window system moved the window (a drag, the window manager).
  void FormMoved();
  void OnTimer(TimerId timer);
  // The journal window became active, or stopped being so.
  void JournalFormActivate();
  void JournalFormDeactivate();

  // What choosing `item` of Menus() does.
  void RunCommand(const MenuItem& item);
  // The journal command; also how the journal window's own close takes it,
  // so that the menu's mark follows.
  void journalMIClick();

 private:
  // Start-up.
  bool RunStartUp();
  bool FailStartUp(skin::MessageKind kind, skin::MessageId message);
  bool FailStartUp(skin::MessageKind kind, std::string_view text);
  // A message of the shell's own, in the interface's language.
  void ShowText(skin::MessageKind kind, std::string_view text);
  bool SaveState(Ending ending);
  // The state may have changed: the autosave timer runs.
  void NoteChange();
  // The first save that fails after start-up or after a good one is told:
  // a line on stderr, and a warning dialog unless the desktop is ending the program.
  void ReportSaveFailure(Ending ending);
  void Autosave();
  std::int64_t Now() const;
  bool LoadSkinSlot(int slot);
  void LoadStartUpSkin();
  void ShowPlainFace();

  // Menu commands.
  void Skin0Click(int slot);
  void SndMuteMIClick();
  void ClearOnRunMIClick();
  void CopyPPClick();
  void PastePPClick();
  void AboutMIClick();
  void QuitPPClick();
  void LanguageMIClick(LanguageChoice choice);
  void ZoomMIClick(int percent);
  void RefreshOptionMarks();
  // Speaks `language` from now on: menus, the plain face, what front ends show next.
  void ApplyLanguage(app::Language language, bool notify);
  void RefreshSkinCaptions();
  // The about dialog the about command shows now.
  AboutDialog AboutLayoutNow();

  // Layout, composition and presentation.
  // The window's area, and the skin's (the window's at 100 %).
  Rect ClientRect() const { return {0, 0, windowWidth_, windowHeight_}; }
  Rect SkinClientRect() const { return {0, 0, skinWidth_, skinHeight_}; }
  Point BaseTopLeft() const;
  void ApplySkinLayout() override;
  void ApplyWindowMode(bool restyle);
  void Compose(const Rect& rect);
  // Where the face is composed at the skin's size, and its zoomed copy made on
  // the surface (over window rectangle `rect`; nothing to do unzoomed).
  DirectBmp& Face();
  void ShowZoomed(const Rect& rect);
  void Present(const Rect& rect);
  void RememberPosition();
  void RestorePosition();
  // Tells the window when the shown number changed since it last heard.
  void AnnounceDisplay();

  // The pointer's side.
  PointerEvent OnSkin(const PointerEvent& e) const;
  void SetButtonState(int code, skin::ButtonState state) override;
  void PressButton(int code) override {
    calc_.PressButton(code);
    NoteChange();
  }

  // The engine's side.
  void Beep(BeepKind kind) override;
  void RepaintDisplay() override;
  void PlayButtonSound(int code, int n) override;
  SkinParams& Skin() override { return skinParams_; }
  bool AutoClear() const override { return autoClear_; }

  // The skin loader's side.
  void PlaySilentWave() override;
  void SkinSelected(int slot) override;
  void ShowMessage(skin::MessageKind kind, skin::MessageId message) override;

  WindowPort& port_;
  skin::NamedLock& lock_;
  const ShellOptions options_;
  sound::ButtonSounds* sounds_;
  bool primingPending_ = false;

  skin::SkinSession skins_;

  SkinParams skinParams_;
  Calculator calc_;
  AppSettings settings_;
  MenuModel menus_;
  bool journalEnabled_ = false;
  bool autoClear_ = false;
  bool startUpOk_ = false;
  bool lockCreated_ = false;
  bool shutDown_ = false;
  std::string startUpReport_;
  app::Language language_ = app::Language::Japanese;
  std::optional<skin::MessageId> lastSkinMessage_;
  std::optional<skin::MessageId> faceMessage_;
  bool plainFace_ = false;
  bool journalOpen_ = false;
  std::string announced_;

  // Saving while running: when, and what the file holds since the last save.
  AutosavePolicy autosave_;
  std::string savedSnapshot_;
  bool saveFailureTold_ = false;

  // Presentation.
  SurfaceBuffer surface_;
  DirectBmp composed_;  // the face at the skin's size, before the zoom; none unzoomed
  int skinWidth_ = kInitialWidth;
  int skinHeight_ = kInitialHeight;
  int windowWidth_ = kInitialWidth;
  int windowHeight_ = kInitialHeight;
  bool shown_ = false;

  // Keys.
  bool swallowNextChar_ = false;

  PointerTracker pointer_;
};

// The about dialog from the initialization data's layout; `picture` may be null.
AboutDialog BuildAboutDialog(const skin::AboutLayout& layout, const DirectBmp* picture);

}  // namespace vistello::app
