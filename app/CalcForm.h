// The main window: a borderless window whose shape and every pixel come from
// the current skin. It owns the archive reader, the initialization data, the
// skin, the calculator and the settings for the whole run, runs the start-up
// sequence while it is constructed, and saves the settings when it goes away
// after a successful start-up.
#pragma once

#include <QRegion>
#include <QWidget>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Placement.h"
#include "app/Settings.h"
#include "app/Surface.h"
#include "engine/Calculator.h"
#include "platform/ProcessLock.h"
#include "render/DirectBmp.h"
#include "render/Rect.h"
#include "resutil/ResArchive.h"
#include "skin/ArchiveSource.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"

class QAction;
class QActionGroup;
class QMenu;

namespace vistello::app {

// The file looked for beside the program when the program carries no archive.
inline constexpr const char* kArchiveFileName = "DOVEDORA.brsc";
inline constexpr int kInitialWidth = 480;
inline constexpr int kInitialHeight = 320;

// Process-wide: the single-instance lock, and whether this process took it
// (then it gives it up after the message loop).
struct InstanceState {
  platform::ProcessLock lock;
  bool created = false;
};

struct FormOptions {
  // Report the window mode, the first presented frame and every message on stderr.
  bool trace = false;
  // Where the settings live; by default beside the program, else in the documents folder.
  std::optional<SettingsPlaces> settingsPlaces;
};

class TCalcForm final : public QWidget, public CalcHost, public skin::SkinHooks, public skin::MessageSink {
  Q_OBJECT

 public:
  explicit TCalcForm(InstanceState& instance, FormOptions options = {}, QWidget* parent = nullptr);
  ~TCalcForm() override;

  bool StartUpOk() const { return startUpOk_; }
  bool LayeredMode() const { return layered_; }
  const CompositionSurface& Surface() const { return surface_; }
  Calculator& Calc() { return calc_; }

  // Window layout, composition and presentation.
  void ApplySkinLayout() override;
  void ApplyWindowMode(bool restyle);
  void Compose(const Rect& rect);
  void Present(const Rect& rect);
  void RememberPosition();
  void RestorePosition();

  // The engine's side.
  void Beep(BeepKind kind) override;
  void RepaintDisplay() override;
  void PlayButtonSound(int code, int n) override;
  SkinParams& Skin() override { return skinParams_; }
  bool AutoClear() const override { return autoClear_; }
  bool SoundMute() const override { return settings_.soundMute; }

  // The skin loader's side.
  void SkinSelected(int slot) override;
  void ShowMessage(skin::MessageKind kind, std::string_view text) override;

  // Form components.
  QMenu* MainPopupMenu = nullptr;
  QMenu* DebugPopupMenu = nullptr;
  QAction* AboutMI = nullptr;
  QAction* N6 = nullptr;
  QAction* SkinSelMI = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* CopyPP = nullptr;
  QAction* journalMI = nullptr;
  QAction* N1 = nullptr;
  QAction* QuitPP = nullptr;
  std::array<QAction*, skin::kMaxSkins> SkinItems{};  // Skin0 ... SkinF
  QAction* SndMuteMI = nullptr;
  QAction* ClearOnRunMI = nullptr;
  QAction* N4 = nullptr;
  QAction* N5 = nullptr;

  void RefreshOptionMarks();

  // Menu commands.
  void Skin0Click(QAction* item);
  void SndMuteMIClick();
  void ClearOnRunMIClick();
  void CopyPPClick();
  void journalMIClick();
  void AboutMIClick();
  void QuitPPClick();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void paintEvent(QPaintEvent* event) override;  // FormPaint
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildMenus();
  bool RunStartUp();
  bool FailStartUp(skin::MessageKind kind, std::string_view text);
  void LoadAboutPicture();
  bool LoadSkinSlot(int slot);
  Rect ClientRect() const { return {0, 0, windowWidth_, windowHeight_}; }
  Point BaseTopLeft() const;
  void FormKeyPress(int ch);
  void TraceFirstFrame();

  InstanceState& instance_;
  const FormOptions options_;
  const bool trace_;

  ResArchive archive_;
  skin::ArchiveSource source_;
  skin::SkinPictureSet pictures_;
  skin::SkinLoader loader_;
  skin::InitData init_;
  std::vector<skin::CatalogueItem> catalogue_;
  int checkedSlot_ = 0;

  DirectBmp aboutPicture_;
  bool aboutImageMissing_ = false;

  SkinParams skinParams_;
  Calculator calc_;
  SettingsPlaces places_;
  AppSettings settings_;
  bool journalEnabled_ = false;
  bool autoClear_ = false;
  bool startUpOk_ = false;

  // Presentation.
  bool layered_ = false;
  CompositionSurface surface_;
  DirectBmp back_;
  int windowWidth_ = kInitialWidth;
  int windowHeight_ = kInitialHeight;
  std::optional<QRegion> region_;
  bool shown_ = false;
  bool framePresented_ = false;

  QActionGroup* skinGroup_ = nullptr;
};

}  // namespace vistello::app
