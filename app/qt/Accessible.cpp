/*
 * Exposes the calculator to screen readers through Qt's accessibility. The factory gives the
 * calculator window a WindowAccessible, whose children are the display and the present buttons.
 * These are PartAccessible objects, created on first use and reading text, state and geometry live
 * from the core. Named menu actions get a MenuItemAccessible, and the journal window a plain
 * window interface. InstallAccessibility also starts BridgeWatch, which polls for the
 * accessibility bridge's D-Bus object and wraps it in PropertyRequestGuard. AnnounceDisplay raises
 * text and value events on the display part.
 */
#include "app/qt/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <array>

#include "app/core/Accessibility.h"
#include "app/qt/CalcWindow.h"
#include "app/qt/JournalForm.h"

namespace vistello::app {
namespace {

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// One part of the window: a button (by code) or the display (code -1).
class PartAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface,
                             public QAccessibleValueInterface {
 public:
  // window_ is a QPointer, so it reads null once the window is destroyed; code -1 stands for the
  // display.
  PartAccessible(CalcWindow* window, int code) : window_(window), code_(code) {}

  // A button counts only while the loaded skin has it present; the display counts as long as the
  // window exists.
  bool isValid() const override { return window_ && (code_ < 0 || Entry().present); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    TCalcForm& core = window_->Core();
    if (code_ < 0) {
      // The display's name comes from the text table in the core's interface language.
      if (t == QAccessible::Name) return FromUtf8(std::string(Text(core.InterfaceLanguage(), TextId::DisplayName)));
      if (t == QAccessible::Value) return Shown();
      return {};
    }
    // A button offers only a name; its other texts stay empty.
    return t == QAccessible::Name ? FromUtf8(core.ButtonName(code_)) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  // The core's part rectangle is mapped to the screen as widget coordinates, since accessibility
  // rectangles are global.
  QRect rect() const override {
    if (!isValid()) return {};
    const Rect r = window_->Core().PartRect(code_);
    const QPoint topLeft = window_->mapToGlobal(QPoint(r.left, r.top));
    return {topLeft, QSize(static_cast<int>(r.Width()), static_cast<int>(r.Height()))};
  }
  QAccessible::Role role() const override { return code_ < 0 ? QAccessible::StaticText : QAccessible::Button; }
  // Pressed mirrors the skin button's state, so a held button reads as pressed.
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) s.invisible = true;
    if (code_ >= 0 && Entry().state == skin::ButtonState::Pressed) s.pressed = true;
    if (code_ < 0) s.readOnly = true;
    return s;
  }
  // Buttons offer the action interface; the display offers text and value.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && code_ >= 0) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface && code_ < 0) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ValueInterface && code_ < 0) return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }

  // The press: the same path as a click, sound included.
  QStringList actionNames() const override { return code_ >= 0 ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid() && code_ >= 0) window_->Core().ClickButton(code_);
  }
  // The bindings are the key names the loaded skin assigns to this button.
  QStringList keyBindingsForAction(const QString& name) const override {
    QStringList keys;
    if (name != pressAction() || !isValid() || code_ < 0) return keys;
    for (const std::string& key : ButtonKeyNames(window_->Core().Loader(), code_)) keys << FromUtf8(key);
    return keys;
  }

  // The display's text: the shown number, read only, no caret of its own.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // An end below 0 means the end of the text. For shown "12.5", text(1, -1) gives "2.5" and
  // text(3, 10) gives "5".
  QString text(int start, int end) const override {
    const QString shown = Shown();
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // The display has no attributes, so one empty run covers the whole text.
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = offset < 0 ? 0 : characterCount();
    return {};
  }

  // The display's value: the number on it, none while it shows none.
  QVariant currentValue() const override {
    if (!isValid() || code_ >= 0) return {};
    bool ok = false;
    // Parses the core's copy text; a text that does not parse as a number yields an empty value.
    const double v = QString::fromStdString(window_->Core().Calc().CopyText()).toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
  }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return {}; }
  QVariant minimumValue() const override { return {}; }
  QVariant minimumStepSize() const override { return {}; }

 private:
  // Indexes the skin's buttons by code, so callers check code_ >= 0 first.
  const skin::ButtonEntry& Entry() const {
    return window_->Core().Loader().Buttons()[static_cast<std::size_t>(code_)];
  }
  // Empty while the part is not valid.
  QString Shown() const { return isValid() ? FromUtf8(window_->Core().ShownNumber()) : QString(); }

  QPointer<CalcWindow> window_;
  int code_;
};

class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(CalcWindow* window) : QAccessibleWidget(window, QAccessible::Window), window_(window) {}
  // The parts were registered with QAccessible, so they are released through their unique ids.
  ~WindowAccessible() override {
    for (PartAccessible* part : parts_) {
      if (part) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
    }
  }

  // Present is rebuilt on each call, so the children follow the current skin's buttons.
  int childCount() const override { return static_cast<int>(Present().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<int> codes = Present();
    if (index < 0 || index >= static_cast<int>(codes.size())) return nullptr;
    return Part(codes[static_cast<std::size_t>(index)]);
  }
  // Part returns the cached object for a code, so pointer comparison finds the child.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<int> codes = Present();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (Part(codes[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
  // x and y are screen coordinates, matching the parts' global rectangles. The first hit in child
  // order wins, with the display first.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QStringLiteral("Vistello") : QAccessibleWidget::text(t);
  }
  QAccessibleInterface* Display() const { return Part(-1); }

 private:
  // The display first, then the present buttons in code order.
  std::vector<int> Present() const {
    std::vector<int> codes{-1};
    const auto& buttons = window_->Core().Loader().Buttons();
    for (int code = 0; code < kButtonCount; ++code) {
      if (buttons[static_cast<std::size_t>(code)].present) codes.push_back(code);
    }
    return codes;
  }
  // Index code + 1 puts the display (-1) at slot 0. Each part is created and registered once and
  // kept until this interface is destroyed; parts_ is mutable because this is called from const
  // members.
  PartAccessible* Part(int code) const {
    PartAccessible*& part = parts_[static_cast<std::size_t>(code + 1)];
    if (!part) {
      part = new PartAccessible(window_, code);
      QAccessible::registerAccessibleInterface(part);
    }
    return part;
  }

  CalcWindow* window_;
  mutable std::array<PartAccessible*, kButtonCount + 1> parts_{};
};

// An item of the popup menus: named by its caption without the access-key
// mark, with the access key (and the shortcut) as its key bindings.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit MenuItemAccessible(QAction* action) : action_(action) {}

  // An item is valid only while its action exists and a menu holds it.
  bool isValid() const override { return action_ && Owner(); }
  QObject* object() const override { return action_.data(); }
  QWindow* window() const override {
    QMenu* owner = Owner();
    return owner ? owner->windowHandle() : nullptr;
  }
  QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  // The only child is the submenu, if the item has one.
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* sub = child(0);
    return sub && sub->rect().contains(x, y) ? sub : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Owner()); }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && action_ && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu()) : nullptr;
  }
  int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* c) const override {
    return c && childCount() == 1 && c == child(0) ? 0 : -1;
  }
  // Name is the caption without the access-key mark. Accelerator is the shortcut when there is
  // one, and otherwise the access key.
  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    const std::string caption = action_->text().toStdString();
    switch (t) {
      case QAccessible::Name: return FromUtf8(CaptionName(caption));
      case QAccessible::Accelerator:
        return action_->shortcut().isEmpty() ? FromUtf8(CaptionAccessKey(caption))
                                             : action_->shortcut().toString(QKeySequence::NativeText);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  // The action's place in its menu, mapped to the screen.
  QRect rect() const override {
    QMenu* owner = Owner();
    if (!owner || !action_) return {};
    const QRect r = owner->actionGeometry(action_);
    return {owner->mapToGlobal(r.topLeft()), r.size()};
  }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  // Invisible when the action is hidden or its menu is not shown; focused when it is the menu's
  // active action.
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!action_) return s;
    QMenu* owner = Owner();
    s.invisible = !action_->isVisible() || !owner || !owner->isVisible();
    s.disabled = !action_->isEnabled();
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    s.focusable = !action_->isSeparator();
    s.focused = owner && owner->activeAction() == action_;
    s.hasPopup = action_->menu() != nullptr;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  // Separators and disabled items offer no action.
  QStringList actionNames() const override {
    return action_ && !action_->isSeparator() && action_->isEnabled() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    QMenu* owner = Owner();
    if (name != pressAction() || !owner || !action_ || action_->isSeparator()) return;
    if (action_->menu()) {
      owner->setActiveAction(action_);  // opens the submenu
      return;
    }
    // Held as a QPointer so that it reads null if the action is gone once the popups close.
    QPointer<QAction> action = action_;
    // As a click does: the menus close, then the command runs.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (action) action->activate(QAction::Trigger);
  }
  // GTK's order: the access key, a sequence from the top (none), the shortcut.
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name != pressAction() || !action_) return {};
    QStringList keys{FromUtf8(CaptionAccessKey(action_->text().toStdString()))};
    // For an item with a shortcut the list reads access key, empty string, shortcut; without one,
    // just the access key.
    if (!action_->shortcut().isEmpty()) keys << QString() << action_->shortcut().toString(QKeySequence::NativeText);
    return keys;
  }

 private:
  // Skips the menu whose own menuAction is this action, that is, the submenu the item opens, so
  // the menu the item sits in is returned.
  QMenu* Owner() const {
    if (!action_) return nullptr;
    for (QObject* o : action_->associatedObjects()) {
      if (auto* menu = qobject_cast<QMenu*>(o); menu && menu->menuAction() != action_) return menu;
    }
    return nullptr;
  }

  QPointer<QAction> action_;
};

// A top-level window of the program that is a window to screen readers too.
class ToolWindowAccessible final : public QAccessibleWidget {
 public:
  explicit ToolWindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
};

// Qt 6.4's bridge reads a second argument that a standard property request
// for all properties ("GetAll") does not carry, and crashes. The bridge's
// object on the bus is wrapped: such requests are answered here, all others
// go on to the bridge.
class PropertyRequestGuard final : public QDBusVirtualObject {
 public:
  // bridge_ reads null once the bridge is deleted; then introspection is empty and messages go
  // unhandled.
  explicit PropertyRequestGuard(QDBusVirtualObject* bridge) : bridge_(bridge) {}

  QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }
  // Of the properties interface, only GetAll with one argument is answered here. Get with two and
  // Set with three arguments go on to the bridge. Any other member or argument count, such as
  // GetAll with two, gets an InvalidArgs error. Messages for other interfaces pass through.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
      const QList<QVariant> args = message.arguments();
      const QString member = message.member();
      if (member == QLatin1String("GetAll") && args.size() == 1) {
        return connection.send(message.createReply(QVariant::fromValue(AllProperties(message.path(), args[0].toString(), connection))));
      }
      const qsizetype wanted = member == QLatin1String("Get") ? 2 : member == QLatin1String("Set") ? 3 : -1;
      if (wanted < 0 || args.size() != wanted) {
        return connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("unsupported property request")));
      }
    }
    return bridge_ && bridge_->handleMessage(message, connection);
  }

 private:
  static QAccessibleInterface* ForPath(const QString& path) {
    // The last path segment: "root" is the application, and a number such as 42 is the accessible
    // interface with that unique id.
    const QString id = path.section(QLatin1Char('/'), -1);
    if (id == QLatin1String("root")) return QAccessible::queryAccessibleInterface(qApp);
    bool ok = false;
    const uint n = id.toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(n) : nullptr;
  }
  // The inverse of ForPath; a missing or invalid interface gets the null path.
  static QString PathFor(QAccessibleInterface* iface) {
    if (!iface || !iface->isValid()) return QStringLiteral("/org/a11y/atspi/null");
    if (iface->role() == QAccessible::Application) return QStringLiteral("/org/a11y/atspi/accessible/root");
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
  }

  // Unknown paths and unknown interface names give an empty map.
  QVariantMap AllProperties(const QString& path, const QString& name, const QDBusConnection& connection) const {
    QVariantMap all;
    QAccessibleInterface* iface = ForPath(path);
    if (!iface || !iface->isValid()) return all;
    if (name == QLatin1String("org.a11y.atspi.Accessible")) {
      all.insert(QStringLiteral("Name"), iface->text(QAccessible::Name));
      all.insert(QStringLiteral("Description"), iface->text(QAccessible::Description));
      all.insert(QStringLiteral("ChildCount"), iface->childCount());
      all.insert(QStringLiteral("Locale"), QLocale().name());
      // The parent is a (bus name, object path) structure.
      QDBusArgument parent;
      parent.beginStructure();
      parent << connection.baseService() << QDBusObjectPath(PathFor(iface->parent()));
      parent.endStructure();
      all.insert(QStringLiteral("Parent"), QVariant::fromValue(parent));
    } else if (name == QLatin1String("org.a11y.atspi.Action")) {
      all.insert(QStringLiteral("NActions"), iface->actionInterface() ? iface->actionInterface()->actionNames().size() : 0);
    } else if (name == QLatin1String("org.a11y.atspi.Text") && iface->textInterface()) {
      all.insert(QStringLiteral("CharacterCount"), iface->textInterface()->characterCount());
      all.insert(QStringLiteral("CaretOffset"), iface->textInterface()->cursorPosition());
    } else if (name == QLatin1String("org.a11y.atspi.Value") && iface->valueInterface()) {
      QAccessibleValueInterface* v = iface->valueInterface();
      all.insert(QStringLiteral("CurrentValue"), v->currentValue().toDouble());
      all.insert(QStringLiteral("MinimumValue"), v->minimumValue().toDouble());
      all.insert(QStringLiteral("MaximumValue"), v->maximumValue().toDouble());
      all.insert(QStringLiteral("MinimumIncrement"), v->minimumStepSize().toDouble());
    } else if (name == QLatin1String("org.a11y.atspi.Application")) {
      all.insert(QStringLiteral("ToolkitName"), QStringLiteral("Qt"));
      all.insert(QStringLiteral("Version"), QString::fromLatin1(qVersion()));
    }
    // The component interface has no properties.
    return all;
  }

  QPointer<QDBusVirtualObject> bridge_;
};

constexpr char kBridgePath[] = "/org/a11y/atspi/accessible";
// Set once the bridge is wrapped and never cleared, so polling stops for the rest of the run.
bool guarded = false;

// Wraps the bridge's object once it is on the bus; false while it is not yet.
bool GuardBridge() {
  QDBusConnection bus(QStringLiteral("a11y"));
  // While this connection is not up, or nothing is registered at the path, the bridge is not on
  // the bus yet and polling goes on.
  if (!bus.isConnected()) return false;
  QObject* registered = bus.objectRegisteredAt(QString::fromLatin1(kBridgePath));
  auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
  if (!bridge) return false;
  // Already wrapped: repeated calls do not stack guards.
  if (dynamic_cast<PropertyRequestGuard*>(bridge)) return true;
  auto* guard = new PropertyRequestGuard(bridge);
  guard->setParent(bridge);  // goes with the bridge
  // The bridge is taken off the path and the guard registered with SubPath, so requests for the
  // objects below the path reach the guard too.
  bus.unregisterObject(QString::fromLatin1(kBridgePath), QDBusConnection::UnregisterTree);
  if (!bus.registerVirtualObject(QString::fromLatin1(kBridgePath), guard, QDBusConnection::SubPath)) {
    // Put the bridge back as it was.
    bus.registerVirtualObject(QString::fromLatin1(kBridgePath), bridge, QDBusConnection::SubPath);
    delete guard;
    return false;
  }
  return true;
}

}  // namespace

QAccessibleInterface* CalcWindowAccessible(const QString& /*className*/, QObject* object) {
  if (auto* window = qobject_cast<CalcWindow*>(object)) return new WindowAccessible(window);
  if (auto* journal = qobject_cast<TJournalForm*>(object)) return new ToolWindowAccessible(journal);
  if (auto* action = qobject_cast<QAction*>(object)) {
    // Only the items of our menus: their actions carry the model's names.
    if (!action->objectName().isEmpty()) return new MenuItemAccessible(action);
  }
  return nullptr;
}

namespace {

// The bridge puts its object on the bus as it becomes active, once the bus
// answered: look for it for a few seconds after each activation.
class BridgeWatch final : public QAccessible::ActivationObserver {
 public:
  // Each activation restarts the count. The timer is made once, parented to the application; 100
  // tries at 100 ms give about 10 seconds of polling.
  void accessibilityActiveChanged(bool active) override {
    if (!active || guarded) return;
    tries_ = 0;
    if (!timer_) {
      timer_ = new QTimer(qApp);
      timer_->setInterval(100);
      QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (GuardBridge()) guarded = true;
        if (guarded || ++tries_ >= 100) timer_->stop();
      });
    }
    // Also when the bridge is there already.
    QMetaObject::invokeMethod(timer_, [this] { timer_->start(); }, Qt::QueuedConnection);
  }

 private:
  QPointer<QTimer> timer_;
  int tries_ = 0;
};

}  // namespace

// Repeated calls do nothing. The observer only reports changes, so an already active state is
// passed to the watch here.
void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&CalcWindowAccessible);
  static BridgeWatch watch;
  QAccessible::installActivationObserver(&watch);
  if (QAccessible::isActive()) watch.accessibilityActiveChanged(true);
}

// True once the bridge's bus object has been wrapped.
bool AccessibilityBusGuarded() { return guarded; }

void AnnounceDisplay(CalcWindow* window, const QString& before, const QString& text) {
  if (!QAccessible::isActive() || !window) return;
  // The window's interface comes from the factory above; anything else ends the announcement.
  auto* iface = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(window));
  if (!iface) return;
  QAccessibleInterface* display = iface->Display();
  // Reports the whole text replaced from position 0, then the display's new value; the display
  // part always has a value interface.
  QAccessibleTextUpdateEvent changed(display, 0, before, text);
  QAccessible::updateAccessibility(&changed);
  QAccessibleValueChangeEvent value(display, display->valueInterface()->currentValue());
  QAccessible::updateAccessibility(&value);
}

}  // namespace vistello::app
