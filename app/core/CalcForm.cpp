/*
 * Runs the main window. It owns the skin set, calculator, menus, autosave policy and pointer
 * rules, and reaches the window through port_. The constructor picks the language from the
 * settings file, makes the surface and runs the start-up, which loads the archive, checks for
 * another instance, reads the settings and restores the calculator and position. Faces are
 * composed at skin size into Face() (the surface itself, or a separate buffer when zoomed), then
 * zoomed onto the surface and presented. Changes start the autosave timer, saves compare a
 * settings snapshot with the last one written, and Shutdown stops the timers and saves once more.
 */
#include "app/core/CalcForm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "app/core/AccessibleText.h"
#include "app/core/Compose.h"
#include "app/core/Zoom.h"
#include "platform/FileIo.h"
#include "platform/ShiftJis.h"
#include "render/ShapeRegion.h"

namespace vistello::app {
namespace {

// The folder part with its separator, as the platform splits paths; empty for a bare name.
std::string FolderOf(const std::string& file) { return file.substr(0, file.size() - platform::FileNameOf(file).size()); }

}  // namespace

// ---- the composition surface ----

bool SurfaceBuffer::Resize(int width, int height) {
  view_.Release();
  pixels_.reset();
  width_ = height_ = 0;
  // The size is checked in 64-bit arithmetic against DirectBmp's byte limit before allocating. For
  // example, 200 x 100 needs 80000 bytes.
  if (width <= 0 || height <= 0 || std::int64_t{width} * height * 4 > DirectBmp::kMaxPixelBytes) return false;
  // Uses nothrow new, so a failed allocation leaves pixels_ null and Resize returns false instead
  // of throwing.
  pixels_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4]);
  if (!pixels_) return false;
  width_ = width;
  height_ = height;
  // A failed attach undoes the allocation, so width and height read 0 again.
  if (!view_.Attach(*this, 0, height - 1)) {
    pixels_.reset();
    width_ = height_ = 0;
    return false;
  }
  return true;
}

AboutDialog BuildAboutDialog(const skin::AboutLayout& layout, const DirectBmp* picture) {
  // Layout bounds are left, top, width and height, while Rect takes the right and bottom edges:
  // 10,20,30,40 becomes 10,20,40,60.
  const auto bounds = [](const skin::Bounds& b) {
    return Rect{b.left, b.top, b.left + b.width, b.top + b.height};
  };
  AboutDialog d;
  d.caption = std::string(Tr(TextId::AboutCaption));
  d.clientWidth = layout.clientWidth;
  d.clientHeight = layout.clientHeight;
  d.okBounds = bounds(layout.okBounds);
  // The layout's texts go through Cp932ToUtf8 before they reach the dialog.
  d.name = {bounds(layout.nameBounds), platform::Cp932ToUtf8(layout.clockName)};
  d.version = {bounds(layout.versionBounds), platform::Cp932ToUtf8(layout.versionText)};
  d.notice1 = {bounds(layout.notice1Bounds), platform::Cp932ToUtf8(layout.notice1)};
  d.notice2 = {bounds(layout.notice2Bounds), platform::Cp932ToUtf8(layout.notice2)};
  // An empty or missing picture leaves the dialog with no picture rather than a zero-size one.
  if (picture && picture->Width() > 0 && picture->Height() > 0) {
    d.picture = picture;
    d.pictureAt = {layout.imageLeft, layout.imageTop};
  }
  return d;
}

// ---- construction and shutdown ----

TCalcForm::TCalcForm(WindowPort& port, skin::NamedLock& lock, ShellOptions options, sound::ButtonSounds* sounds)
    : port_(port),
      lock_(lock),
      options_(std::move(options)),
      sounds_(sounds),
      skins_(*this, *this),
      calc_(*this),
      menus_(MenuModel::Create()),
      autosave_(options_.autosave),
      pointer_(port, skins_.Loader(), *this) {
  // Decided before anything is shown, the start-up messages included.
  settings_.language = std::string(LanguageChoiceName(ParseLanguageChoice(LoadLanguageSetting(options_.places))));
  // The saved choice is normalised (parsed, then named) before it is kept, then resolved against
  // the locale into the language in use. Notify is false because no menu has been shown yet.
  ApplyLanguage(ChooseLanguage(ParseLanguageChoice(settings_.language), options_.locale), false);
  // Lines and clears reach the journal window only while it is open. Opening it reads Lines()
  // instead.
  calc_.GetJournal().SetListener({
      [this](const std::string& line) {
        if (journalOpen_) port_.JournalAppend(line);
      },
      [this] {
        if (journalOpen_) port_.JournalClear();
      },
  });
  if (options_.trace) {
    std::fprintf(stderr, "vistello: window mode %s\n", options_.layered ? "layered" : "region");
    std::fflush(stderr);
  }
  port_.StartTimer(TimerId::DisplayUpdate, kDisplayUpdateInterval);
  // Without a surface nothing can be drawn. The start-up is skipped and startUpOk_ stays false, so
  // SaveState never writes.
  if (!surface_.Resize(kInitialWidth, kInitialHeight)) {
    ShowText(skin::MessageKind::Error, Tr(TextId::InitFailedSurface));
    startUpReport_ = std::string(Tr(TextId::ReportNoSurface));
    return;
  }
  startUpOk_ = RunStartUp();
}

TCalcForm::~TCalcForm() {
  // The listener captures this, so it is cleared before the form goes away.
  calc_.GetJournal().SetListener({});
  CloseArchive(skins_.Archive());
}

void TCalcForm::Shutdown(Ending ending) {
  // Runs once. Later calls, and SaveNow after it, do nothing.
  if (shutDown_) return;
  shutDown_ = true;
  port_.StopTimer(TimerId::DisplayUpdate);
  port_.StopTimer(TimerId::JournalDeactivate);
  port_.StopTimer(TimerId::Autosave);
  SaveState(ending);
  // The journal goes with the main window.
  if (journalOpen_) {
    journalOpen_ = false;
    port_.CloseJournal();
  }
}

void TCalcForm::SaveNow(Ending ending) {
  if (!shutDown_) SaveState(ending);
}

bool TCalcForm::SaveState(Ending ending) {
  if (!startUpOk_) return false;
  settings_.skin = skins_.Loader().CurrentSlot();
  // After the display is lost the window is not asked for its position; the last remembered one is
  // saved.
  if (ending != Ending::LostDisplay) RememberPosition();
  const SettingsFeatures features{journalEnabled_, skins_.Init().clearOnRunDefault};
  const bool ok = SaveSettings(options_.places, features, settings_, calc_);
  if (ok) {
    // The snapshot is taken only after a successful write, so after a failure the next autosave
    // still sees a difference and tries again.
    savedSnapshot_ = SettingsSnapshot(features, settings_, calc_);
    // Reset so that a later failure is reported again.
    saveFailureTold_ = false;
  } else {
    ReportSaveFailure(ending);
  }
  return ok;
}

void TCalcForm::ReportSaveFailure(Ending ending) {
  // A failure is reported once, until a save succeeds.
  if (saveFailureTold_) return;
  saveFailureTold_ = true;
  std::vector<std::string> folders;
  // Only the two folders a save can go to are listed; the old per-user folder is not.
  for (const std::string* dir : {&options_.places.programDir, &options_.places.userDir}) {
    if (!dir->empty()) folders.push_back(*dir);
  }
  std::string where;
  std::string text(Tr(TextId::SaveFailed));
  for (std::size_t i = 0; i < folders.size(); ++i) {
    where += (i == 0 ? "" : " or ") + folders[i];
    text += "\n" + folders[i];
  }
  if (folders.empty()) {
    where = Tr(TextId::NoFolder);
    text += "\n";
    text += Tr(TextId::NoFolder);
  }
  const std::string line = Fill(Tr(TextId::ReportSaveFailed), {options_.places.fileName, where});
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  if (ending != Ending::Quit) return;  // nothing may hold up an ending the desktop asked for
  // Autosave also saves as Ending::Quit, so its first failure beeps and shows this warning too.
  if (options_.trace) {
    std::fprintf(stderr, "vistello: message warning: %s\n", text.c_str());
    std::fflush(stderr);
  }
  port_.WarningBeep();
  port_.ShowMessage(skin::MessageKind::Warning, text);
}

std::int64_t TCalcForm::Now() const {
  // A clock given in the options replaces the steady clock.
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TCalcForm::NoteChange() {
  // Changes before start-up succeeds, after shutdown, or before the first show start no timer;
  // FormShow takes the baseline snapshot.
  if (!startUpOk_ || shutDown_ || !shown_) return;
  // Each change restarts the timer with the policy's current delay.
  port_.StartTimer(TimerId::Autosave, autosave_.Changed(Now()));
}

void TCalcForm::Autosave() {
  // Stopped first and started again only when more waiting is needed, so each firing is handled
  // once.
  port_.StopTimer(TimerId::Autosave);
  if (!startUpOk_ || shutDown_) return;
  const std::int64_t now = Now();
  if (pointer_.Busy()) {
    // Not in the middle of a press: the pointer is grabbed, a dialog must not come up.
    port_.StartTimer(TimerId::Autosave, options_.autosave.minGapMs);
    return;
  }
  int next = 0;
  if (!autosave_.Due(now, next)) {
    if (next > 0) port_.StartTimer(TimerId::Autosave, next);
    return;
  }
  // Saved is recorded before the snapshot check, so a save that finds nothing new still counts
  // toward the minimum gap.
  autosave_.Saved(now);
  settings_.skin = skins_.Loader().CurrentSlot();
  RememberPosition();
  // Nothing changed since the last save: nothing is written.
  if (SettingsSnapshot({journalEnabled_, skins_.Init().clearOnRunDefault}, settings_, calc_) == savedSnapshot_) return;
  SaveState(Ending::Quit);
}

void TCalcForm::FormMoved() { NoteChange(); }

// ---- start-up ----

bool TCalcForm::FailStartUp(skin::MessageKind kind, skin::MessageId message) {
  skins_.Source().Release();
  ShowMessage(kind, message);
  // The first failure's text is kept as the start-up report; later failures do not replace it.
  if (startUpReport_.empty()) startUpReport_ = MessageFor(language_, message, options_.archiveName);
  return false;
}

bool TCalcForm::FailStartUp(skin::MessageKind kind, std::string_view text) {
  skins_.Source().Release();
  ShowText(kind, text);
  if (startUpReport_.empty()) startUpReport_ = std::string(text);
  return false;
}

bool TCalcForm::RunStartUp() {
  // Wakes the sound output before the first button sound; its failures show
  // their own message and do not stop the start-up.
  PlaySilentWave();

  // The user's own archive when it is usable, else the program's own file,
  // then the archive file beside it.
  const skin::StartUp up =
      StartSkins(skins_, options_.userArchive, options_.programFile, options_.archiveName,
                 [this](std::string_view text) { ShowText(skin::MessageKind::Warning, text); });
  if (!up.Ok()) {
    // The archive beside the program: the program file's folder followed by the archive name.
    const std::string beside = FolderOf(options_.programFile) + options_.archiveName;
    // An archive that could not be opened is reported with both files and their statuses. An
    // archive that opened but failed its check is reported with the check's message and the
    // archive's last error.
    if (up.archive != kStatusOk) {
      startUpReport_ = Fill(Tr(TextId::ReportNoArchive),
                            {options_.programFile, StatusText(up.programFile), beside, StatusText(up.archive)});
    } else {
      startUpReport_ = MessageFor(language_, skin::InitCheckMessage(up.check), options_.archiveName) + " (" +
                       skins_.Source().Path() + ": " + StatusText(static_cast<ResStatus>(skins_.Archive().lastError)) +
                       ")";
    }
    // With no record, the message lists the files tried. The file beside the program is listed
    // only when the program file itself failed to open.
    if (up.check == skin::InitCheck::NoRecord) {
      // Which files were tried, and what the reader found in each.
      const auto answer = [](ResStatus opened) {
        // A file that opened but held no record is reported as not found.
        return Tr(ArchiveAnswerText(opened == kStatusOk ? kStatusNotFound : opened));
      };
      std::string message = MessageFor(language_, skin::InitCheckMessage(up.check), options_.archiveName);
      message += "\n";
      message += Tr(TextId::FilesTried);
      message += "\n" + options_.programFile + ": ";
      message += answer(up.programFile);
      if (up.programFile != kStatusOk) {
        message += "\n" + beside + ": ";
        message += answer(up.archive);
      }
      // Set here because this path shows text rather than a message id, so ShowMessage does not
      // record it.
      lastSkinMessage_ = skin::InitCheckMessage(up.check);
      return FailStartUp(skin::InitCheckKind(up.check), std::string_view(message));
    }
    return FailStartUp(skin::InitCheckKind(up.check), skin::InitCheckMessage(up.check));
  }
  const skin::InitData& init = skins_.Init();
  journalEnabled_ = init.journalEnabled;
  autoClear_ = init.autoClear;
  for (int i = 0; i < skin::kMaxSkins; ++i) {
    // A slot's menu item is shown only when both the init data's count and the catalogue cover it.
    menus_.SkinItem(i).visible = i < init.skinCount && static_cast<std::size_t>(i) < skins_.Catalogue().size();
  }
  RefreshSkinCaptions();

  bool created = false;
  const auto raiseOther = [this](std::int64_t holder) { port_.RaiseOtherInstance(holder); };
  // When another instance already runs, the start-up ends here with startUpOk_ false. raiseOther
  // is handed the holder.
  if (!skin::RunInstanceGuard(init, platform::FileNameOf(options_.programFile), lock_, *this, created, raiseOther)) {
    startUpReport_ = std::string(Tr(TextId::ReportRunning));
    return false;
  }
  lockCreated_ = created;

  // Read only after the instance check, so a second instance returns before reading and never
  // saves.
  const bool loaded = LoadSettings(options_.places, {journalEnabled_, init.clearOnRunDefault}, settings_, calc_);
  // An unknown value is auto, and is saved so.
  settings_.language = std::string(LanguageChoiceName(ParseLanguageChoice(settings_.language)));
  LoadStartUpSkin();

  // Restoring needs clearOnRun, which LoadSettings sets to the init default when there is no file.
  RestoreCalculator(calc_, loaded, settings_.clearOnRun);
  RefreshOptionMarks();
  menus_.JournalItem().visible = journalEnabled_;
  port_.MenuChanged();
  RestorePosition();
  calc_.BuildDisplay();
  // The first announced text, so AnnounceDisplay reports only later changes.
  announced_ = ShownNumber();
  return true;
}

// The stored slot, else the first one that loads; a window with no skin at
// all would show nothing and take no key, so it gets a plain face instead.
void TCalcForm::LoadStartUpSkin() {
  // A stored -1 (no skin at the last save) tries slot 0 first.
  const int stored = settings_.skin < 0 ? 0 : settings_.skin;
  if (LoadSkinSlot(stored)) return;
  // Then every other slot in order, up to the init count and kMaxSkins. The first one that loads
  // becomes the slot to save.
  for (int slot = 0; slot < skins_.Init().skinCount && slot < skin::kMaxSkins; ++slot) {
    if (slot != stored && LoadSkinSlot(slot)) {
      settings_.skin = slot;
      return;
    }
  }
  ShowPlainFace();
}

bool TCalcForm::LoadSkinSlot(int slot) {
  const bool ok = skins_.Loader().LoadSkin(slot);
  // Also after a failed load: its button table is empty then.
  skin::FillSkinParams(skins_.Loader(), skinParams_);
  // Only a successful load leaves the plain face and drops its message.
  if (ok) {
    plainFace_ = false;
    faceMessage_.reset();
  }
  return ok;
}

void TCalcForm::ShowPlainFace() {
  skins_.Loader().ClearSkin();
  skin::FillSkinParams(skins_.Loader(), skinParams_);
  plainFace_ = true;
  faceMessage_ = lastSkinMessage_;
  // When the surface cannot be made, the plain-face flag and message are still set, but nothing is
  // drawn or resized.
  if (!surface_.Resize(kInitialWidth, kInitialHeight)) return;
  windowWidth_ = kInitialWidth;
  windowHeight_ = kInitialHeight;
  port_.SetClientSize(windowWidth_, windowHeight_);
  port_.SetShape({});
  const Rect all = ClientRect();
  for (int y = 0; y < windowHeight_; ++y) {
    std::uint8_t* row = surface_.ScanLine(y);
    for (int x = 0; x < windowWidth_; ++x) {
      // Each pixel gets kPlainFace's four bytes lowest first, in the blue, green, red, alpha order
      // the surface uses.
      row[4 * x + 0] = kPlainFace & 0xFF;
      row[4 * x + 1] = (kPlainFace >> 8) & 0xFF;
      row[4 * x + 2] = (kPlainFace >> 16) & 0xFF;
      row[4 * x + 3] = kPlainFace >> 24;
    }
  }
  Present(all);
}

void TCalcForm::SkinSelected(int slot) {
  // Moves the check mark only; out-of-range slots are ignored.
  if (slot < 0 || slot >= skin::kMaxSkins) return;
  for (int i = 0; i < skin::kMaxSkins; ++i) menus_.SkinItem(i).checked = i == slot;
  port_.MenuChanged();
}

std::string TCalcForm::FaceText() const {
  return faceMessage_ ? MessageFor(language_, *faceMessage_, options_.archiveName) : std::string();
}

void TCalcForm::ShowMessage(skin::MessageKind kind, skin::MessageId message) {
  // Remembered so that a plain face shown later carries the same message through FaceText.
  lastSkinMessage_ = message;
  ShowText(kind, MessageFor(language_, message, options_.archiveName));
}

void TCalcForm::ShowText(skin::MessageKind kind, std::string_view text) {
  if (options_.trace) {
    std::fprintf(stderr, "vistello: message %s: %.*s\n", kind == skin::MessageKind::Warning ? "warning" : "error",
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  // Every message beeps before it is shown.
  port_.ErrorBeep();
  port_.ShowMessage(kind, text);
}

// ---- layout, composition, presentation ----

Point TCalcForm::BaseTopLeft() const {
  const skin::SkinRect& base = skins_.Loader().Geometry().base;
  // Zoomed so the corner is in window pixels, the same units as the port's position.
  return {ZoomLength(base.left, settings_.zoom), ZoomLength(base.top, settings_.zoom)};
}

void TCalcForm::ApplySkinLayout() {
  skin::FillSkinParams(skins_.Loader(), skinParams_);
  DirectBmp& base = skins_.Pictures().Base();
  const int width = base.Width();
  const int height = base.Height();
  // The face is composed at the skin's size and shown zoomed. A surface or
  // face buffer that cannot be made stays empty and draws nothing.
  skinWidth_ = width;
  skinHeight_ = height;
  // The window takes the zoomed size, while the composed buffer below stays at skin size.
  windowWidth_ = ZoomLength(width, settings_.zoom);
  windowHeight_ = ZoomLength(height, settings_.zoom);
  surface_.Resize(windowWidth_, windowHeight_);
  // Unzoomed, the face is composed on the surface itself.
  if (settings_.zoom == kNoZoom) {
    composed_.Release();
  } else {
    composed_.Allocate(width, height, DirectBmp::kFormat32);
  }
  // Clamped to at least 1, so the port is never given a zero size, even when the surface could not
  // be made.
  port_.SetClientSize(std::max(windowWidth_, 1), std::max(windowHeight_, 1));
  // The face is drawn once the window shows (ApplyWindowMode).
  if (port_.IsVisible()) ApplyWindowMode(true);
}

DirectBmp& TCalcForm::Face() { return settings_.zoom == kNoZoom ? surface_.View() : composed_; }

void TCalcForm::ShowZoomed(const Rect& rect) {
  if (settings_.zoom != kNoZoom) ZoomPicture(composed_, surface_.View(), settings_.zoom, rect);
}

void TCalcForm::ApplyWindowMode(bool /*restyle*/) {
  DirectBmp& base = skins_.Pictures().Base();
  // In layered mode no shape is set and only the transparent pixels are cleared; the other modes
  // set a region.
  if (options_.layered) {
    // Fully transparent pixels carry no colour.
    ClearTransparentAll(base);
  } else if (settings_.zoom == kNoZoom) {
    // The shape of the face: the base picture's, which covers the whole face.
    if (auto shape = BuildShapeBands(base)) port_.SetShape(*shape);
  } else {
    // The shape of the face as shown: the base picture zoomed.
    const Rect baseRect = ToRect(skins_.Loader().Geometry().base);
    // The base is copied into the zoom buffer and zoomed first, so the shape is built from what
    // the window will show. Compose then redraws the whole face over it.
    CopyRect(composed_, baseRect, base, baseRect);
    ShowZoomed(ClientRect());
    if (auto shape = BuildShapeBands(surface_.View())) port_.SetShape(*shape);
  }
  // Every pixel of the face, from the base up.
  Compose(SkinClientRect());
  // The saved point is recomputed from the current position, and the window is moved back onto it
  // for the new size and screen areas.
  RememberPosition();
  RestorePosition();
}

void TCalcForm::Compose(const Rect& rect) {
  if (plainFace_) return;  // it stays as it is until a skin loads
  const Scene scene{skins_.Loader().Geometry(), skins_.Loader().Buttons(), skins_.Pictures(), calc_.State(), calc_.Digits()};
  ComposeRect(scene, Face(), rect);
  // The rectangle is in skin coordinates. ZoomRepaint maps it to window pixels, clipped to the
  // client area, before it is zoomed and presented.
  const Rect shown = Intersect(ZoomRepaint(rect, settings_.zoom), ClientRect());
  ShowZoomed(shown);
  Present(shown);
}

void TCalcForm::Present(const Rect& rect) {
  // Nothing is drawn while hidden; FormShow presents the face once the window shows.
  if (!port_.IsVisible()) return;
  const Rect r = Intersect(rect, ClientRect());
  if (r.IsEmpty()) return;
  port_.Present(surface_, r);
}

void TCalcForm::RememberPosition() {
  const Point saved = SavedPosition(port_.Position(), BaseTopLeft());
  settings_.formLeft = saved.x;
  settings_.formTop = saved.y;
}

void TCalcForm::RestorePosition() {
  port_.Move(RestoredPosition({settings_.formLeft, settings_.formTop}, BaseTopLeft(), {windowWidth_, windowHeight_},
                              port_.ScreenAreas()));
}

void TCalcForm::FormShow() {
  // Only the first show does anything.
  if (shown_) return;
  if (!startUpOk_) {
    // After a failed start-up the window is shown with no client area.
    shown_ = true;
    port_.SetClientSize(0, 0);
    return;
  }
  if (skins_.Loader().CurrentSlot() >= 0) {
    ApplyWindowMode(true);
  } else {
    Present(ClientRect());
  }
  // What the file would hold now is no change to save: the window as it stands.
  settings_.skin = skins_.Loader().CurrentSlot();
  RememberPosition();
  // The baseline snapshot, so the first autosave writes only real changes and not the position the
  // window got when it was shown.
  savedSnapshot_ = SettingsSnapshot({journalEnabled_, skins_.Init().clearOnRunDefault}, settings_, calc_);
  shown_ = true;
}

void TCalcForm::FormPaint() { Present(ClientRect()); }

// ---- the engine's side ----

void TCalcForm::Beep(BeepKind /*kind*/) { port_.StandardBeep(); }

void TCalcForm::RepaintDisplay() {
  Compose(ToRect(skins_.Loader().Geometry().display));
  AnnounceDisplay();
}

void TCalcForm::AnnounceDisplay() {
  std::string shown = ShownNumber();
  // A text equal to the last announced one is not sent again.
  if (shown == announced_) return;
  announced_ = std::move(shown);
  port_.DisplayChanged(announced_);
}

void TCalcForm::PlayButtonSound(int code, int n) {
  // Without a sound player, or with a code outside the button table, nothing plays.
  if (!sounds_ || code < 0 || code >= kButtonCount) return;
  const skin::ButtonEntry& b = skins_.Loader().Buttons()[static_cast<std::size_t>(code)];
  sounds_->PlayButtonSound(code, n, {b.soundData, b.soundSize}, skins_.Loader().CurrentSlot(), settings_.soundMute);
}

void TCalcForm::PlaySilentWave() {
  if (sounds_) {
    sounds_->PlaySilentWave();
  } else {
    // Deferred until AttachSounds brings a player, which then plays it.
    primingPending_ = true;
  }
}

void TCalcForm::AttachSounds(sound::ButtonSounds* sounds) {
  // Only the first non-null player is taken.
  if (sounds_ || !sounds) return;
  sounds_ = sounds;
  if (!primingPending_) return;
  primingPending_ = false;
  sounds_->PlaySilentWave();
}

// ---- keys ----

void TCalcForm::FormKeyDown(int& key, unsigned shift) {
  swallowNextChar_ = false;
  // A Ctrl combination that matches no shortcut falls through with the key unchanged, and its
  // character is not swallowed.
  if (shift & kCtrl) {
    // Ctrl combinations are the menu's shortcuts.
    if (const MenuItem* item = menus_.ForShortcut(key)) {
      key = 0;
      swallowNextChar_ = true;
      RunCommand(*item);
      return;
    }
  } else if (key == kVkApps || (key == kVkF10 && (shift & (kShift | kAlt)) == kShift)) {
    key = 0;
    swallowNextChar_ = true;
    PopupMenuAtDisplay();
    return;
  } else {
    // Arrow, Insert and Delete keys are mapped to the skin's key characters and pressed here, and
    // the key is consumed.
    int ch = 0;
    switch (key) {
      case kVkLeft: ch = kKeyLeft; break;
      case kVkUp: ch = kKeyUp; break;
      case kVkRight: ch = kKeyRight; break;
      case kVkDown: ch = kKeyDown; break;
      case kVkInsert: ch = kKeyInsert; break;
      case kVkDelete: ch = kKeyDelete; break;
      default: break;
    }
    if (ch != 0) {
      FormKeyPress(ch);
      key = 0;
    }
  }
  // Any key consumed here also swallows the character the same keystroke may bring to
  // FormKeyPress.
  swallowNextChar_ = key == 0;
}

void TCalcForm::FormKeyPress(int& ch) {
  if (swallowNextChar_) {
    swallowNextChar_ = false;
    ch = 0;
    return;
  }
  // The character is cut to a byte for the skin's key table. An unmapped key gives a negative code
  // and presses nothing.
  const int code = skins_.Loader().ButtonForKey(static_cast<std::uint8_t>(ch));
  if (code >= 0) {
    calc_.PressButton(code);
    NoteChange();
  }
  // The character is consumed whether or not it pressed a button.
  ch = 0;
}

// ---- pointer ----

void TCalcForm::SetButtonState(int code, skin::ButtonState state) {
  if (code < 0 || code >= kButtonCount) return;
  skin::ButtonEntry& b = skins_.Loader().Button(code);
  // An absent button, or a state that does not change, redraws nothing.
  if (!b.present || b.state == state) return;
  b.state = state;
  Compose(ToRect(b.rect));
}

// The pointer rules work in the skin's coordinates.
PointerEvent TCalcForm::OnSkin(const PointerEvent& e) const {
  PointerEvent skin = e;
  // Only the window point is converted; the other fields pass through as they are.
  skin.window = SkinPoint(e.window, settings_.zoom);
  return skin;
}

void TCalcForm::FormMouseDown(MouseButton button, const PointerEvent& e) { pointer_.Down(button, OnSkin(e)); }

void TCalcForm::FormMouseMove(const PointerEvent& e) { pointer_.Move(OnSkin(e)); }

void TCalcForm::FormMouseUp(MouseButton button, const PointerEvent& e) { pointer_.Up(button, OnSkin(e)); }

void TCalcForm::JournalFormActivate() { port_.StartTimer(TimerId::JournalDeactivate, kDeactivateInterval); }

void TCalcForm::JournalFormDeactivate() { port_.StopTimer(TimerId::JournalDeactivate); }

void TCalcForm::OnTimer(TimerId timer) {
  if (timer == TimerId::Autosave) {
    Autosave();
    return;
  }
  if (timer == TimerId::JournalDeactivate) {
    // A click into the journal hands the keyboard back a second later.
    port_.StopTimer(TimerId::JournalDeactivate);
    port_.FocusMain();
    return;
  }
  // Any other timer is the display update. It clears the hover once the pointer is outside the
  // window's rectangle.
  const Point p = port_.PointerPosition();
  const Point w = port_.Position();
  const Rect window{w.x, w.y, w.x + windowWidth_, w.y + windowHeight_};
  if (!RectContains(window, p)) pointer_.ClearHover();
}

// ---- menu commands ----

void TCalcForm::RunCommand(const MenuItem& item) {
  switch (item.command) {
    case Command::About: AboutMIClick(); break;
    case Command::Skin: Skin0Click(item.tag); break;
    case Command::SoundMute: SndMuteMIClick(); break;
    case Command::ClearOnRun: ClearOnRunMIClick(); break;
    case Command::Copy: CopyPPClick(); break;
    case Command::Paste: PastePPClick(); break;
    case Command::Journal: journalMIClick(); break;
    case Command::Quit: QuitPPClick(); break;
    case Command::Language: LanguageMIClick(static_cast<LanguageChoice>(item.tag)); break;
    case Command::Zoom: ZoomMIClick(item.tag); break;
    case Command::CopyInternal:
    case Command::AlwaysOnTop:
    case Command::None: break;
  }
  // Every command notes a change, even one that changes nothing; the snapshot comparison keeps
  // such saves from writing.
  NoteChange();
}

void TCalcForm::RefreshOptionMarks() {
  menus_.MuteItem().checked = settings_.soundMute;
  menus_.ClearOnRunItem().checked = settings_.clearOnRun;
  for (int z : kZoomLevels) menus_.ZoomItem(z).checked = z == settings_.zoom;
  port_.MenuChanged();
}

void TCalcForm::Skin0Click(int slot) {
  const int previous = skins_.Loader().CurrentSlot();
  // A failed load that kept the old skin needs nothing. One that cleared it reloads the previous
  // slot, or falls back to the plain face.
  if (!LoadSkinSlot(slot) && skins_.Loader().CurrentSlot() < 0) {
    // The failed load took the old skin with it: bring that one back.
    if (previous < 0 || !LoadSkinSlot(previous)) ShowPlainFace();
  }
  // Whatever the outcome, the display is refit and the whole face is composed again.
  calc_.FitDisplay();
  Compose(SkinClientRect());
  AnnounceDisplay();
}

void TCalcForm::ZoomMIClick(int percent) {
  settings_.zoom = ValidZoom(percent);
  RefreshOptionMarks();
  // Without a skin there is no layout to zoom, so only the setting and the menu marks change.
  if (plainFace_ || skins_.Loader().CurrentSlot() < 0) return;
  // At once, the top-left corner where it was.
  const Point place = port_.Position();
  ApplySkinLayout();
  // ApplySkinLayout composes only a visible window, so a hidden one is composed here.
  if (!port_.IsVisible()) Compose(SkinClientRect());
  port_.Move(place);
}

void TCalcForm::SndMuteMIClick() {
  settings_.soundMute = !settings_.soundMute;
  RefreshOptionMarks();
}

void TCalcForm::ClearOnRunMIClick() {
  settings_.clearOnRun = !settings_.clearOnRun;
  RefreshOptionMarks();
}

void TCalcForm::CopyPPClick() { port_.SetClipboardText(calc_.CopyText()); }

// The clipboard's number as if typed; the engine refuses anything else with a beep.
void TCalcForm::PastePPClick() { calc_.Paste(port_.ClipboardText()); }

void TCalcForm::journalMIClick() {
  // Closing also stops the focus hand-back timer. Opening places the journal beside the window
  // with the lines so far and keeps focus on the main window.
  if (journalOpen_) {
    journalOpen_ = false;
    port_.StopTimer(TimerId::JournalDeactivate);
    port_.CloseJournal();
  } else {
    journalOpen_ = true;
    port_.OpenJournal(PlaceJournal(port_.Position(), windowWidth_, port_.ScreenWidth()), calc_.GetJournal().Lines());
    port_.FocusMain();
  }
  menus_.JournalItem().checked = journalOpen_;
  port_.MenuChanged();
}

AboutDialog TCalcForm::AboutLayoutNow() {
  // A missing about picture is passed as null, so the dialog shows none.
  return BuildAboutDialog(skins_.Init().about, skins_.AboutPictureMissing() ? nullptr : &skins_.AboutPicture());
}

void TCalcForm::AboutMIClick() {
  // When the port cannot show the dialog, a warning says so instead.
  if (port_.ShowAbout(AboutLayoutNow())) return;
  port_.WarningBeep();
  port_.ShowMessage(skin::MessageKind::Warning, Tr(TextId::AboutFailed));
}

void TCalcForm::LanguageMIClick(LanguageChoice choice) {
  settings_.language = std::string(LanguageChoiceName(choice));
  ApplyLanguage(ChooseLanguage(choice, options_.locale), true);
}

void TCalcForm::ApplyLanguage(app::Language language, bool notify) {
  language_ = language;
  SetCurrentLanguage(language);
  menus_.SetCaptions(language);
  RefreshSkinCaptions();
  // The check mark follows the stored choice, not the resolved language, so Auto stays checked
  // whichever language it resolved to.
  const LanguageChoice choice = ParseLanguageChoice(settings_.language);
  for (LanguageChoice c : {LanguageChoice::Auto, LanguageChoice::Japanese, LanguageChoice::English}) {
    menus_.LanguageItem(c).checked = c == choice;
  }
  if (!notify) return;
  port_.MenuChanged();
  // The plain face carries a message in words.
  if (plainFace_) Present(ClientRect());
}

void TCalcForm::RefreshSkinCaptions() {
  const auto& catalogue = skins_.Catalogue();
  // Only slots covered by both kMaxSkins and the catalogue get a caption.
  for (int i = 0; i < skin::kMaxSkins && static_cast<std::size_t>(i) < catalogue.size(); ++i) {
    menus_.SkinItem(i).caption = SkinCaption(language_, catalogue[static_cast<std::size_t>(i)], i);
  }
}

// ---- accessible buttons ----

std::string TCalcForm::ButtonName(int code) const {
  return app::ButtonName(code, skinParams_.zeroKeyCount, language_);
}

std::string TCalcForm::ShownNumber() const {
  // The indicator counts where the skin shows one.
  const bool memoryLit = skins_.Loader().Geometry().memoryCell && calc_.State().memVal[0] != 0;
  return app::ShownNumber(calc_.State(), calc_.Digits(), memoryLit);
}

void TCalcForm::ClickButton(int code) {
  // Only buttons present in the skin can be clicked. The press is drawn down and back up before
  // the engine gets it, then noted for autosave.
  if (code < 0 || code >= kButtonCount || !skins_.Loader().Buttons()[static_cast<std::size_t>(code)].present) return;
  SetButtonState(code, skin::ButtonState::Pressed);
  SetButtonState(code, skin::ButtonState::Normal);
  calc_.PressButton(code);
  NoteChange();
}

Rect TCalcForm::PartRect(int code) const {
  // A negative code stands for the display, and codes past the table give an empty rectangle.
  if (code >= kButtonCount) return {};
  return ZoomRect(ToRect(code < 0 ? skins_.Loader().Geometry().display
                                  : skins_.Loader().Buttons()[static_cast<std::size_t>(code)].rect),
                  settings_.zoom);
}

// The window point is unzoomed first because the hit test works in skin coordinates.
int TCalcForm::ButtonAt(Point window) const { return pointer_.HitButton(SkinPoint(window, settings_.zoom)); }

void TCalcForm::PopupMenuAtDisplay() {
  const Point window = port_.Position();
  const Rect d = PartRect(-1);
  // Without a skin there is no display: the window's corner.
  const Point at = skins_.Loader().CurrentSlot() >= 0 ? Point{window.x + d.left, window.y + d.bottom} : window;
  port_.PopupMenu(MenuId::Main, at);
}

void TCalcForm::QuitPPClick() { port_.Close(); }

}  // namespace vistello::app
