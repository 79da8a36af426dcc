/*
 * Adapts the shell core (TCalcForm) to a Qt widget: the core drives the window through the
 * window-port methods, and Qt's key, mouse, show, move and paint events are passed back as the
 * core's Form* calls. Painting copies pixels from the core's surface buffer. Menus are rebuilt
 * from the core's menu model at each popup, and their commands run queued once the menu has
 * closed. Sound is attached after the first painted frame or kSoundLatestMs after the first show,
 * whichever comes first. Timers and event handlers check core_, because event loops can run before
 * the constructor has made it.
 */
#include "app/qt/CalcWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/qt/AboutForm.h"
#include "app/qt/Accessible.h"
#include "app/qt/JournalForm.h"
#include "app/qt/Desktop.h"
#include "app/qt/DesktopSound.h"

namespace vistello::app {
namespace {

// The length is passed explicitly, so the view need not end in a null byte.
QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// X11 window coordinates are 16-bit; a saved position from a settings file may be anything.
int ScreenCoordinate(std::int32_t v) {
  // For example, 40000 becomes 32767 and -50000 becomes -32768.
  return std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
}

Point ToPoint(const QPoint& p) { return {p.x(), p.y()}; }

// Only Shift, Ctrl and Alt reach the core; other modifiers are dropped.
unsigned ShiftOf(Qt::KeyboardModifiers m) {
  unsigned shift = kShiftNone;
  if (m & Qt::ShiftModifier) shift |= kShift;
  if (m & Qt::ControlModifier) shift |= kCtrl;
  if (m & Qt::AltModifier) shift |= kAlt;
  return shift;
}

// Buttons other than left, right and middle are left out of the held mask.
unsigned HeldOf(Qt::MouseButtons b) {
  unsigned held = kHeldNone;
  if (b & Qt::LeftButton) held |= kHeldLeft;
  if (b & Qt::RightButton) held |= kHeldRight;
  if (b & Qt::MiddleButton) held |= kHeldMiddle;
  return held;
}

// Holds the window-relative and the screen position, each rounded to whole pixels by toPoint,
// together with the held buttons and the modifiers.
PointerEvent ToPointer(const QMouseEvent& e) {
  return {ToPoint(e.position().toPoint()), ToPoint(e.globalPosition().toPoint()), HeldOf(e.buttons()),
          ShiftOf(e.modifiers())};
}

// Callers pass no press or release to the core for buttons mapped to nullopt.
std::optional<MouseButton> ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

// Seconds and nanoseconds folded into one count: 2 s and 500 ns give 2000000500. ts starts zeroed,
// so a failed clock_gettime yields 0.
long long Nanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long MonotonicNanoseconds() { return Nanoseconds(CLOCK_MONOTONIC); }
// All threads' time on a processor, those ended included.
long long ProcessCpuNanoseconds() { return Nanoseconds(CLOCK_PROCESS_CPUTIME_ID); }

// Recurses into submenus. Radio items of one menu level share a single exclusive group, made on
// the first radio item. Every action, separators and submenus included, gets the item's name and
// visibility.
void AddItems(QMenu* menu, const MenuItem& model, const std::function<void(const MenuItem&)>& run) {
  QActionGroup* radios = nullptr;
  for (const MenuItem& item : model.items) {
    QAction* action = nullptr;
    if (item.separator) {
      action = menu->addSeparator();
    } else if (!item.items.empty()) {
      auto* sub = new QMenu(FromUtf8(item.caption), menu);
      AddItems(sub, item, run);
      action = menu->addMenu(sub);
    } else {
      action = menu->addAction(FromUtf8(item.caption));
      action->setCheckable(item.checkable);
      action->setChecked(item.checked);
      if (item.radio) {
        if (!radios) radios = new QActionGroup(menu);
        radios->addAction(action);
      }
      if (item.shortcutKey != 0) {
        // The key is always combined with Ctrl.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(item.shortcutKey)));
        // Shown in the menu; the window's own keys run it through the core.
        action->setShortcutContext(Qt::WidgetShortcut);
      }
      // The item is captured by value, so the lambda keeps its own copy. With menu as the context
      // object, the connection ends when the menu is destroyed.
      QObject::connect(action, &QAction::triggered, menu, [run, item] { run(item); });
    }
    action->setObjectName(QString::fromStdString(item.name));
    action->setVisible(item.visible);
  }
}

}  // namespace

// For example, Qt::Key_G gives 'G' and Qt::Key_7 gives '7'. Backtab and Tab both give kVkTab, and
// Enter and Return both give kVkReturn; Shift reaches the core through the modifiers.
int KeyCodeOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_Menu: return kVkApps;
    case Qt::Key_F10: return kVkF10;
    default: return kVkOther;
  }
}

// One UTF-16 unit only, so empty text and surrogate pairs give 0. Half-width forms are shifted
// onto 0xA1..0xDF: U+FF76 gives 0xA1 + 0x15 = 0xB6.
int SingleByteCharacter(const QString& text) {
  if (text.size() != 1) return 0;
  const char16_t c = text.at(0).unicode();
  if (c < 0x80) return c;
  if (c >= 0xFF61 && c <= 0xFF9F) return 0xA1 + (c - 0xFF61);
  return 0;
}

CalcWindow::CalcWindow(skin::NamedLock& lock, ShellOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), trace_(options.trace) {
  // Installed before any widget state is set up.
  InstallAccessibility();
  // Borderless, 480 x 320, keys seen by the window itself, its own pixels
  // only (no system background, no scaling).
  setObjectName(QStringLiteral("CalcForm"));
  QFont font;
  // Families are tried in this order.
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(12);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAttribute(Qt::WA_NoSystemBackground);
  // Translucency is on only for a layered window.
  setAttribute(Qt::WA_TranslucentBackground, options.layered);
  // Every rectangle asked for is painted in paintEvent, so Qt can skip clearing first.
  if (!options.layered) setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  resize(kInitialWidth, kInitialHeight);
  // Timer i is wired to TimerId i. The timers are connected before the core exists, hence the
  // core_ check.
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    // Start-up messages run event loops while the core is still being made.
    connect(&timers_[i], &QTimer::timeout, this, [this, i] {
      if (core_) core_->OnTimer(static_cast<TimerId>(i));
    });
  }
  // The sound output is made once the first frame is out (FirstFrameOut).
  core_ = std::make_unique<TCalcForm>(*this, lock, std::move(options));
  // Seeds the value the first DisplayChanged announcement compares against.
  shownNumber_ = FromUtf8(core_->ShownNumber());
}

// Timers stop first, so no tick reaches a core being torn down. The journal goes before the core,
// whose hooks it calls. The core goes before the sound, since the core holds a pointer to sound_'s
// ButtonSounds.
CalcWindow::~CalcWindow() {
  for (QTimer& t : timers_) t.stop();
  delete journal_;
  core_.reset();
  sound_.reset();
}

// Does nothing until AttachSound has run.
void CalcWindow::StopSound() {
  if (sound_) sound_->Shutdown();
}

// ---- the window port ----

void CalcWindow::SetClientSize(int width, int height) { setFixedSize(std::max(width, 0), std::max(height, 0)); }

// An empty shape clears the mask, so the whole window shows.
void CalcWindow::SetShape(const std::vector<Rect>& shape) {
  if (shape.empty()) {
    clearMask();
    return;
  }
  // Banded already: taken as it stands, not united rectangle by rectangle.
  QList<QRect> rects;
  rects.reserve(static_cast<qsizetype>(shape.size()));
  for (const Rect& r : shape) rects.append(QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height())));
  QRegion region;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Qt 6.8 takes the list directly; earlier versions take a pointer and a count.
  region.setRects(rects);
#else
  region.setRects(rects.constData(), static_cast<int>(rects.size()));
#endif
  setMask(region);
}

// The surface argument is not read: paintEvent reads core_->Surface(). repaint paints
// synchronously, before this returns.
void CalcWindow::Present(const SurfaceBuffer& /*surface*/, const Rect& r) {
  repaint(QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height())));
}

// Asks the window system rather than Qt, whose geometry may lag.
Point CalcWindow::Position() const {
  Point p;
  app::WindowScreenPosition(this, p.x, p.y);
  return p;
}

void CalcWindow::Move(Point p) { move(ScreenCoordinate(p.x), ScreenCoordinate(p.y)); }

// The primary screen comes first, then the others. Each rectangle is left, top, right, bottom with
// right and bottom exclusive: 1920 x 1040 at the origin gives {0, 0, 1920, 1040}. The list is
// empty when there are no screens.
std::vector<Rect> CalcWindow::ScreenAreas() const {
  std::vector<Rect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  auto add = [&](const QScreen* s) {
    const QRect g = s->availableGeometry();
    areas.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
  };
  if (primary) add(primary);
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s != primary) add(s);
  }
  return areas;
}

Point CalcWindow::PointerPosition() const { return ToPoint(QCursor::pos()); }

bool CalcWindow::StartSystemMove(Point from) { return app::StartWindowMove(this, from.x, from.y); }

void CalcWindow::CancelSystemMove() { app::CancelWindowMove(this); }

int CalcWindow::DragDistance() const { return QApplication::startDragDistance(); }

void CalcWindow::GrabPointer(bool grab) {
  if (grab) {
    grabMouse();
  } else {
    releaseMouse();
  }
}

// The full screen geometry, not the available area; 0 without a primary screen.
int CalcWindow::ScreenWidth() const {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().width() : 0;
}

void CalcWindow::FocusMain() {
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}

// Replaces any open journal. Its hooks report activation to the core, and its close hook toggles
// the journal through journalMIClick, but only while the core still has it open.
void CalcWindow::OpenJournal(Point at, const std::vector<std::string>& lines) {
  delete journal_;
  journal_ = new TJournalForm(
      this,
      [this](bool active) {
        if (!core_) return;
        if (active) {
          core_->JournalFormActivate();
        } else {
          core_->JournalFormDeactivate();
        }
      },
      [this] {
        if (core_ && core_->JournalOpen()) core_->journalMIClick();
      });
  journal_->SetLines(lines);
  journal_->ShowAt(QPoint(ScreenCoordinate(at.x), ScreenCoordinate(at.y)));
}

// Hidden before deletion. The pointer is cleared, so later appends and clears do nothing.
void CalcWindow::CloseJournal() {
  if (!journal_) return;
  journal_->hide();
  delete journal_;
  journal_ = nullptr;
}

void CalcWindow::JournalAppend(std::string_view line) {
  if (journal_) journal_->AddLine(line);
}

void CalcWindow::JournalClear() {
  if (journal_) journal_->Clear();
}

// Returns false when the layout cannot be built; otherwise returns after the modal dialog closes.
bool CalcWindow::ShowAbout(const AboutDialog& layout) {
  TAboutForm dialog(this);
  if (!dialog.BuildAboutDialog(layout)) return false;
  // Centred on the main window.
  dialog.adjustSize();
  // A window centred at (400, 300) and a 200 x 100 dialog put the dialog at (300, 250).
  dialog.move(geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  // Called before exec, so a hook can close the dialog.
  if (onAboutShown) onAboutShown(&dialog);
  dialog.exec();
  return true;
}

void CalcWindow::ErrorBeep() { app::ErrorBeep(); }
// The desktop offers one bell, so a warning rings the error beep.
void CalcWindow::WarningBeep() { app::ErrorBeep(); }
void CalcWindow::StandardBeep() { app::StandardBeep(); }

void CalcWindow::ShowMessage(skin::MessageKind kind, std::string_view text) { app::ShowMessage(this, kind, text); }

void CalcWindow::DisplayChanged(std::string_view text) {
  // Keeps the old text so the announcement can compare the two.
  const QString before = shownNumber_;
  shownNumber_ = FromUtf8(text);
  AnnounceDisplay(this, before, shownNumber_);
}

void CalcWindow::SetClipboardText(std::string_view text) {
  // Each byte becomes one character (Latin-1); reading back with toStdString gives UTF-8.
  QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CalcWindow::ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

QMenu* CalcWindow::BuildMenu(MenuId id, QWidget* parent) {
  // Any id other than Debug takes the main model.
  const MenuItem& model = id == MenuId::Debug ? core_->Menus().debug : core_->Menus().main;
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::fromStdString(model.name));
  AddItems(menu, model, [this](const MenuItem& item) {
    // Once the menu has closed and let go of the pointer and keyboard: a
    // command may open a modal dialog. The model may have changed since the
    // menu was built: run what it says then.
    QMetaObject::invokeMethod(
        this,
        [this, name = item.name] {
          // Looked up by name when the command runs; an item that has disappeared runs nothing.
          if (const MenuItem* current = core_->Menus().Find(name)) core_->RunCommand(*current);
        },
        Qt::QueuedConnection);
  });
  return menu;
}

void CalcWindow::PopupMenu(MenuId id, Point screen) {
  QMenu* menu = BuildMenu(id, this);
  // Deleted when it closes. A menu that never pops up is deleted by hand below.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A menu without items shows nothing.
  if (menu->actions().isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(QPoint(screen.x, screen.y));
  // Opened from the keyboard: on its first item, which screen readers then read.
  if (inKeyPress_) {
    for (QAction* a : menu->actions()) {
      if (a->isVisible() && !a->isSeparator() && a->isEnabled()) {
        menu->setActiveAction(a);
        break;
      }
    }
  }
  if (onMenuShown) onMenuShown(menu);
}

void CalcWindow::StartTimer(TimerId timer, int milliseconds) {
  // The id is an index into timers_. start on a running timer restarts its interval.
  timers_[static_cast<std::size_t>(timer)].start(milliseconds);
}

void CalcWindow::StopTimer(TimerId timer) { timers_[static_cast<std::size_t>(timer)].stop(); }

// ---- events ----

void CalcWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs on every show; the rest runs only on the first.
  if (!core_) return;
  core_->FormShow();
  if (shown_) return;
  // Guards against a second timer and a second raise on later shows.
  shown_ = true;
  // Typing works at once, with or without a window manager to give the focus.
  activateWindow();
  raise();
  // A window that is never painted (never exposed) gets its sound all the same.
  QTimer::singleShot(kSoundLatestMs, this, &CalcWindow::AttachSound);
}

void CalcWindow::paintEvent(QPaintEvent* event) {
  if (!core_) return;
  QPainter painter(this);
  // Source mode replaces alpha instead of blending, so transparent parts of the skin stay
  // transparent.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const SurfaceBuffer& surface = core_->Surface();
  // Wraps the core's pixels without copying, and is used only during this paint.
  const QImage image(surface.Pixels(), surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Stride()),
                     QImage::Format_ARGB32_Premultiplied);
  // Each exposed rectangle is clipped to the surface; any part outside it is filled with
  // transparency.
  for (const QRect& r : event->region()) {
    const QRect inside = r & image.rect();
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image, inside);
    // Beyond the surface the window shows nothing.
    if (inside != r) {
      for (const QRect& outside : QRegion(r) - QRegion(inside)) painter.fillRect(outside, Qt::transparent);
    }
  }
  // Text is blended on top of the surface.
  if (core_->PlainFace()) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, FromUtf8(core_->FaceText()));
  }
  // Set once, so FirstFrameOut runs only once.
  if (!framePresented_) {
    framePresented_ = true;
    // Queued, so that it runs once this frame has been handed to the window system.
    QMetaObject::invokeMethod(this, &CalcWindow::FirstFrameOut, Qt::QueuedConnection);
  }
}

void CalcWindow::FirstFrameOut() {
  if (trace_) {
    // Monotonic time and the process's CPU time, both in nanoseconds.
    std::fprintf(stderr, "vistello: first frame %lld cpu %lld\n", MonotonicNanoseconds(), ProcessCpuNanoseconds());
    std::fflush(stderr);
  }
  AttachSound();
}

// Runs both from FirstFrameOut and from the show timer; whichever comes second finds sound_ set
// and returns.
void CalcWindow::AttachSound() {
  if (sound_ || !core_) return;
  // The frame goes out before the sound device is opened.
  FlushWindowSystem();
  sound_ = std::make_unique<DesktopSound>(this);
  // The core plays through this pointer from now on.
  core_->AttachSounds(&sound_->Sounds());
}

void CalcWindow::closeEvent(QCloseEvent* event) {
  // Timers stop before the core shuts down, so no tick reaches it mid-shutdown.
  for (QTimer& t : timers_) t.stop();
  if (core_) core_->Shutdown();
  // A sound still playing must not hold the program up.
  StopSound();
  event->accept();
}

// Key-down goes first with the core's key code, then the typed character. Shift+A gives
// FormKeyDown('A', kShift), then FormKeyPress('A'). Keys that type nothing, or that type two-byte
// text, skip the second call.
void CalcWindow::keyPressEvent(QKeyEvent* event) {
  if (!core_) return;
  int key = KeyCodeOf(event->key());
  inKeyPress_ = true;
  core_->FormKeyDown(key, ShiftOf(event->modifiers()));
  inKeyPress_ = false;
  int ch = SingleByteCharacter(event->text());
  if (ch != 0) core_->FormKeyPress(ch);
}

// Returning false keeps Tab from moving the focus, so keyPressEvent receives it.
bool CalcWindow::focusNextPrevChild(bool /*next*/) {
  // Tab is a key like any other here.
  return false;
}

void CalcWindow::mousePressEvent(QMouseEvent* event) {
  if (!core_) return;
  // Presses of buttons other than the three known ones are ignored.
  if (const auto button = ButtonOf(event->button())) core_->FormMouseDown(*button, ToPointer(*event));
}

void CalcWindow::mouseMoveEvent(QMouseEvent* event) {
  if (core_) core_->FormMouseMove(ToPointer(*event));
}

void CalcWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!core_) return;
  if (const auto button = ButtonOf(event->button())) core_->FormMouseUp(*button, ToPointer(*event));
}

}  // namespace vistello::app

namespace vistello::app {

void CalcWindow::RaiseOtherInstance(std::int64_t processId) { app::RaiseProcessWindows(processId); }

// Qt's own handling runs first, then the core is told of the new place.
void CalcWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (core_) core_->FormMoved();
}

}  // namespace vistello::app
