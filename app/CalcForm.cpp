#include "app/CalcForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QShowEvent>
#include <QTimer>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/Compose.h"
#include "platform/Desktop.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "skin/Bytes.h"
#include "skin/Graphic.h"
#include "skin/InstanceGuard.h"

namespace vistello::app {
namespace {

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

platform::MessageKind ToPlatform(skin::MessageKind kind) {
  return kind == skin::MessageKind::Warning ? platform::MessageKind::Warning : platform::MessageKind::Error;
}

// The single-instance guard's lock is the platform's process-owned lock.
class ProcessNamedLock final : public skin::NamedLock {
 public:
  explicit ProcessNamedLock(platform::ProcessLock& lock) : lock_(lock) {}
  Result Acquire(const std::string& name) override {
    switch (lock_.Acquire(name)) {
      case platform::ProcessLock::Result::Acquired: return Result::Acquired;
      case platform::ProcessLock::Result::HeldElsewhere: return Result::HeldElsewhere;
      case platform::ProcessLock::Result::Unavailable: return Result::Unavailable;
    }
    return Result::Unavailable;
  }

 private:
  platform::ProcessLock& lock_;
};

// Keys that reach the buttons as control characters, since they produce none.
int SpecialKeyCharacter(int key) {
  switch (key) {
    case Qt::Key_Left: return 0x1D;
    case Qt::Key_Up: return 0x1E;
    case Qt::Key_Right: return 0x1C;
    case Qt::Key_Down: return 0x1F;
    case Qt::Key_Insert: return 0x10;
    case Qt::Key_Delete: return 0x7F;
    default: return -1;
  }
}

// The single Shift-JIS byte a typed character stands for (ASCII and half-width
// katakana), or -1 for characters that take two bytes or none.
int SingleByteCharacter(const QString& text) {
  if (text.size() != 1) return -1;
  const char16_t c = text.at(0).unicode();
  if (c < 0x80) return c;
  if (c >= 0xFF61 && c <= 0xFF9F) return 0xA1 + (c - 0xFF61);
  return -1;
}

// X11 window coordinates are 16-bit; a saved position from a settings file may be anything.
int ScreenCoordinate(std::int32_t v) {
  return std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
}

long long MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

TCalcForm::TCalcForm(InstanceState& instance, FormOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      instance_(instance),
      options_(std::move(options)),
      trace_(options_.trace),
      source_(archive_),
      pictures_(archive_),
      loader_(source_, pictures_, *this, *this),
      calc_(*this) {
  // The form: borderless, 480 x 320, keys seen by the window itself, its own
  // pixels only (no system background, no scaling).
  setObjectName(QStringLiteral("CalcForm"));
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(12);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAttribute(Qt::WA_NoSystemBackground);
  resize(kInitialWidth, kInitialHeight);
  BuildMenus();

  // The archive reader, the skin tables and the pictures start empty as
  // members; the calculator starts cleared with an empty journal. Button
  // sounds (their random generator, debug log and wave-out player) join here
  // with the sound output.

  // Per-pixel alpha where the window system composites translucent windows;
  // a window shape cut from the base picture's alpha otherwise. (The Windows
  // build decides by OsVersionCode instead.)
  layered_ = platform::WindowSystemComposites();
  setAttribute(Qt::WA_TranslucentBackground, layered_);
  if (!layered_) setAttribute(Qt::WA_OpaquePaintEvent);
  if (trace_) {
    std::fprintf(stderr, "vistello: window mode %s\n", layered_ ? "layered" : "region");
    std::fflush(stderr);
  }

  if (!surface_.Resize(kInitialWidth, kInitialHeight)) {
    ShowMessage(skin::MessageKind::Error, "アプリケーションの初期化に失敗しました。(0)");
  } else {
    startUpOk_ = RunStartUp();
  }

  // At the first idle moment: a failed start-up ends the program.
  QTimer::singleShot(0, this, [this] {
    if (startUpOk_) return;
    close();
    QCoreApplication::quit();
  });
}

TCalcForm::~TCalcForm() {
  if (startUpOk_) {
    settings_.skin = loader_.CurrentSlot();
    RememberPosition();
    SaveSettings(places_, {journalEnabled_, init_.clearOnRunDefault}, settings_, calc_);
  }
  CloseArchive(archive_);
}

void TCalcForm::BuildMenus() {
  auto named = [](QAction* action, const char* name) {
    action->setObjectName(QLatin1String(name));
    return action;
  };
  auto separator = [&](QMenu* menu, const char* name) { return named(menu->addSeparator(), name); };

  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  AboutMI = named(MainPopupMenu->addAction(QStringLiteral("バージョン情報...(&A)")), "AboutMI");
  N6 = separator(MainPopupMenu, "N6");

  auto* skinMenu = new QMenu(QStringLiteral("スキン(&S)"), MainPopupMenu);
  skinMenu->setObjectName(QStringLiteral("SkinSelMenu"));
  SkinSelMI = named(MainPopupMenu->addMenu(skinMenu), "SkinSelMI");
  skinGroup_ = new QActionGroup(this);
  skinGroup_->setExclusive(true);
  static constexpr char kKeys[] = "0123456789ABCDEF";
  for (int i = 0; i < skin::kMaxSkins; ++i) {
    const QString caption = i < 10 ? QStringLiteral("Skin&%1").arg(i) : QStringLiteral("Skin%1(&%2)").arg(i).arg(QLatin1Char(kKeys[i]));
    QAction* item = skinMenu->addAction(caption);
    item->setObjectName(QStringLiteral("Skin%1").arg(QLatin1Char(kKeys[i])));
    item->setCheckable(true);
    item->setData(i);  // the skin slot
    skinGroup_->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { Skin0Click(item); });
    SkinItems[static_cast<std::size_t>(i)] = item;
  }
  SkinItems[0]->setChecked(true);

  auto* options = new QMenu(QStringLiteral("設定(&O)"), MainPopupMenu);
  options->setObjectName(QStringLiteral("OptionsMenu"));
  N2 = named(MainPopupMenu->addMenu(options), "N2");
  SndMuteMI = named(options->addAction(QStringLiteral("音声ミュート(&M)")), "SndMuteMI");
  SndMuteMI->setCheckable(true);
  connect(SndMuteMI, &QAction::triggered, this, &TCalcForm::SndMuteMIClick);
  ClearOnRunMI = named(options->addAction(QStringLiteral("起動時にクリアー(&S)")), "ClearOnRunMI");
  ClearOnRunMI->setCheckable(true);
  connect(ClearOnRunMI, &QAction::triggered, this, &TCalcForm::ClearOnRunMIClick);
  N4 = named(options->addAction(QStringLiteral("コピー時に内部表現でコピー(&C)")), "N4");
  N4->setVisible(false);
  N5 = named(options->addAction(QStringLiteral("常に最前面に表示(&F)")), "N5");
  N5->setVisible(false);

  N3 = separator(MainPopupMenu, "N3");
  CopyPP = named(MainPopupMenu->addAction(QStringLiteral("値をコピー(&C)")), "CopyPP");
  CopyPP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  journalMI = named(MainPopupMenu->addAction(QStringLiteral("ジャーナル(&J)")), "journalMI");
  journalMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  journalMI->setCheckable(true);
  journalMI->setVisible(false);
  N1 = separator(MainPopupMenu, "N1");
  QuitPP = named(MainPopupMenu->addAction(QStringLiteral("終了(&X)")), "QuitPP");
  QuitPP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  connect(AboutMI, &QAction::triggered, this, &TCalcForm::AboutMIClick);
  connect(CopyPP, &QAction::triggered, this, &TCalcForm::CopyPPClick);
  connect(journalMI, &QAction::triggered, this, &TCalcForm::journalMIClick);
  connect(QuitPP, &QAction::triggered, this, &TCalcForm::QuitPPClick);
  // The shortcuts work while the menu is closed, as the window's own.
  addActions({CopyPP, journalMI, QuitPP});

  DebugPopupMenu = new QMenu(this);
  DebugPopupMenu->setObjectName(QStringLiteral("DebugPopupMenu"));
}

// ---- start-up ----

bool TCalcForm::FailStartUp(skin::MessageKind kind, std::string_view text) {
  source_.Release();
  ShowMessage(kind, text);
  return false;
}

bool TCalcForm::RunStartUp() {
  // Priming the wave-out device with the silent wave (PlaySilentWave) comes
  // first, here, once the sound output exists; its failures are reported but
  // do not stop the start-up.

  // The program's own file first, then the archive file beside it.
  int status = source_.Open("");
  if (status != 0) status = source_.Open(kArchiveFileName);

  // Initialization data, its checks and the skin catalogue.
  skin::InitCheck check = skin::InitCheck::NoRecord;
  if (status == 0) check = skin::LoadInitData(source_, init_, catalogue_);
  if (check != skin::InitCheck::Ok) return FailStartUp(skin::InitCheckKind(check), skin::InitCheckMessage(check));
  journalEnabled_ = init_.journalEnabled;
  autoClear_ = init_.autoClear;
  loader_.SetInitData(&init_);
  for (int i = 0; i < skin::kMaxSkins; ++i) {
    QAction* item = SkinItems[static_cast<std::size_t>(i)];
    const bool inCatalogue = i < init_.skinCount && static_cast<std::size_t>(i) < catalogue_.size();
    item->setVisible(inCatalogue);
    if (inCatalogue) item->setText(FromUtf8(catalogue_[static_cast<std::size_t>(i)].caption));
  }

  // The about picture is not required.
  LoadAboutPicture();
  source_.Release();

  ProcessNamedLock lock(instance_.lock);
  bool created = false;
  const std::string program = platform::ProgramFile();
  if (!skin::RunInstanceGuard(init_, platform::FileNameOf(program), lock, *this, created)) return false;
  instance_.created = created;

  places_ = options_.settingsPlaces ? *options_.settingsPlaces : SettingsPlaces::ForThisProgram();
  const bool loaded = LoadSettings(places_, {journalEnabled_, init_.clearOnRunDefault}, settings_, calc_);

  // A skin that does not load leaves the window without one; start-up goes on.
  if (settings_.skin == -1) settings_.skin = 0;
  LoadSkinSlot(settings_.skin);

  RestoreCalculator(calc_, loaded, settings_.clearOnRun);
  RefreshOptionMarks();
  journalMI->setVisible(journalEnabled_);
  RestorePosition();
  calc_.BuildDisplay();
  return true;
}

void TCalcForm::LoadAboutPicture() {
  aboutImageMissing_ = false;
  const int type = FindType(archive_, skin::kTypeGraphic);
  const int entry = type < 0 ? -1 : FindEntry(archive_, type, init_.about.aboutImageId);
  if (entry < 0 || !skin::LoadGraphic(archive_, {type, entry}, aboutPicture_, true, false)) {
    aboutPicture_.Release();
    aboutImageMissing_ = true;
  }
}

bool TCalcForm::LoadSkinSlot(int slot) {
  const bool ok = loader_.LoadSkin(slot);
  // Also after a failed load: its button table is empty then.
  skin::FillSkinParams(loader_, skinParams_);
  return ok;
}

void TCalcForm::SkinSelected(int slot) {
  if (slot < 0 || slot >= skin::kMaxSkins) return;
  SkinItems[static_cast<std::size_t>(slot)]->setChecked(true);
  checkedSlot_ = slot;
}

void TCalcForm::ShowMessage(skin::MessageKind kind, std::string_view text) {
  if (trace_) {
    std::fprintf(stderr, "vistello: message %s: %.*s\n", kind == skin::MessageKind::Warning ? "warning" : "error",
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  platform::ErrorBeep();
  platform::ShowMessage(this, ToPlatform(kind), text);
}

// ---- layout, composition, presentation ----

Point TCalcForm::BaseTopLeft() const {
  const skin::SkinRect& base = loader_.Geometry().base;
  return {base.left, base.top};
}

void TCalcForm::ApplySkinLayout() {
  skin::FillSkinParams(loader_, skinParams_);
  DirectBmp& base = pictures_.Base();
  const int width = base.Width();
  const int height = base.Height();
  // A surface or back buffer that cannot be made stays empty and draws nothing.
  surface_.Resize(width, height);
  back_.Allocate(width, height, DirectBmp::kFormat32);
  windowWidth_ = width;
  windowHeight_ = height;
  setFixedSize(std::max(width, 1), std::max(height, 1));
  const Rect baseRect = ToRect(loader_.Geometry().base);
  FillAlpha(surface_.View(), ClientRect(), 0);
  CopyRect(surface_.View(), baseRect, base, baseRect);
  if (isVisible()) ApplyWindowMode(true);
}

void TCalcForm::ApplyWindowMode(bool /*restyle*/) {
  DirectBmp& view = surface_.View();
  if (layered_) {
    // Fully transparent pixels carry no colour. The translucent window takes
    // the surface as it stands: no window state to re-initialise here.
    DirectBmp& base = pictures_.Base();
    const Rect baseRect = ToRect(loader_.Geometry().base);
    ClearTransparentAll(base);
    FillAlpha(view, ClientRect(), 0);
    CopyRect(view, baseRect, base, baseRect);
  } else if (auto shape = WindowShape(view)) {
    setMask(*shape);
    region_ = std::move(shape);
  }
  Compose(ClientRect());
  RememberPosition();
  RestorePosition();
}

void TCalcForm::Compose(const Rect& rect) {
  const Scene scene{loader_.Geometry(), loader_.Buttons(), pictures_, calc_.State(), calc_.Digits()};
  ComposeRect(scene, back_, surface_.View(), rect);
  Present(rect);
}

void TCalcForm::Present(const Rect& rect) {
  if (!isVisible()) return;
  const Rect r = Intersect(rect, ClientRect());
  if (r.IsEmpty()) return;
  repaint(QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height())));
}

void TCalcForm::RememberPosition() {
  const QPoint p = pos();
  const Point saved = SavedPosition({p.x(), p.y()}, BaseTopLeft());
  settings_.formLeft = saved.x;
  settings_.formTop = saved.y;
}

void TCalcForm::RestorePosition() {
  const Point w = WindowPosition({settings_.formLeft, settings_.formTop}, BaseTopLeft());
  move(ScreenCoordinate(w.x), ScreenCoordinate(w.y));
}

void TCalcForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (startUpOk_) {
    ApplyWindowMode(true);
  } else {
    setFixedSize(0, 0);
  }
}

void TCalcForm::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage& image = surface_.Image();
  for (const QRect& r : event->region()) {
    const QRect inside = r & image.rect();
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image, inside);
    // Beyond the surface the window shows nothing.
    if (inside != r) {
      for (const QRect& outside : QRegion(r) - QRegion(inside)) painter.fillRect(outside, Qt::transparent);
    }
  }
  if (trace_ && !framePresented_) {
    framePresented_ = true;
    // Queued, so that it runs once this frame has been handed to the window system.
    QMetaObject::invokeMethod(this, &TCalcForm::TraceFirstFrame, Qt::QueuedConnection);
  }
}

void TCalcForm::TraceFirstFrame() {
  std::fprintf(stderr, "vistello: first frame %lld\n", MonotonicNanoseconds());
  std::fflush(stderr);
}

// ---- the engine's side ----

void TCalcForm::Beep(BeepKind /*kind*/) { platform::StandardBeep(); }

void TCalcForm::RepaintDisplay() { Compose(ToRect(loader_.Geometry().display)); }

void TCalcForm::PlayButtonSound(int /*code*/, int /*n*/) {
  // Button sounds arrive with the sound output; until then a press is silent.
}

// ---- keys and pointer ----

void TCalcForm::keyPressEvent(QKeyEvent* event) {
  int ch = -1;
  if (!(event->modifiers() & Qt::ControlModifier)) ch = SpecialKeyCharacter(event->key());
  if (ch < 0) ch = SingleByteCharacter(event->text());
  if (ch <= 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  FormKeyPress(ch);
}

void TCalcForm::FormKeyPress(int ch) {
  const int code = loader_.ButtonForKey(static_cast<std::uint8_t>(ch));
  if (code >= 0) calc_.PressButton(code);
}

bool TCalcForm::focusNextPrevChild(bool /*next*/) {
  // Tab is a key like any other here.
  return false;
}

void TCalcForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QPoint at = event->globalPosition().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
      DebugPopupMenu->popup(at);
    } else {
      MainPopupMenu->popup(at);
    }
    return;
  }
  // Presses on buttons and dragging the window come with the pointer handling.
  QWidget::mousePressEvent(event);
}

// ---- menu commands ----

void TCalcForm::RefreshOptionMarks() {
  SndMuteMI->setChecked(settings_.soundMute);
  ClearOnRunMI->setChecked(settings_.clearOnRun);
}

void TCalcForm::Skin0Click(QAction* item) {
  const int slot = item->data().toInt();
  if (!LoadSkinSlot(slot)) {
    // The radio mark moves only with a skin that loaded.
    SkinItems[static_cast<std::size_t>(std::clamp(checkedSlot_, 0, skin::kMaxSkins - 1))]->setChecked(true);
  }
  calc_.BuildDisplay();
  Compose(ClientRect());
}

void TCalcForm::SndMuteMIClick() {
  settings_.soundMute = !settings_.soundMute;
  RefreshOptionMarks();
}

void TCalcForm::ClearOnRunMIClick() {
  settings_.clearOnRun = !settings_.clearOnRun;
  RefreshOptionMarks();
}

void TCalcForm::CopyPPClick() {
  const std::string text = calc_.CopyText();
  QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TCalcForm::journalMIClick() {
  // The journal window arrives with its own form; until then the command shows nothing.
}

void TCalcForm::AboutMIClick() {
  // The about dialog arrives with its own form (it shows aboutPicture_ unless
  // aboutImageMissing_); until then the command shows nothing.
}

void TCalcForm::QuitPPClick() { close(); }

}  // namespace vistello::app
