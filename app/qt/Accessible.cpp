#include "app/qt/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <array>

#include "app/qt/CalcWindow.h"

namespace vistello::app {
namespace {

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// One part of the window: a button (by code) or the display (code -1).
class PartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PartAccessible(CalcWindow* window, int code) : window_(window), code_(code) {}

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
      if (t == QAccessible::Name) return FromUtf8(std::string(Text(core.InterfaceLanguage(), TextId::DisplayName)));
      if (t == QAccessible::Value) return FromUtf8(core.ShownNumber());
      return {};
    }
    return t == QAccessible::Name ? FromUtf8(core.ButtonName(code_)) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const Rect r = code_ < 0 ? Convert(window_->Core().Loader().Geometry().display) : Convert(Entry().rect);
    const QPoint topLeft = window_->mapToGlobal(QPoint(r.left, r.top));
    return {topLeft, QSize(static_cast<int>(r.Width()), static_cast<int>(r.Height()))};
  }
  QAccessible::Role role() const override { return code_ < 0 ? QAccessible::StaticText : QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) s.invisible = true;
    if (code_ >= 0 && Entry().state == skin::ButtonState::Pressed) s.pressed = true;
    if (code_ < 0) s.readOnly = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && code_ >= 0) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // The press: the same path as a click, sound included.
  QStringList actionNames() const override { return code_ >= 0 ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid() && code_ >= 0) window_->Core().ClickButton(code_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int Code() const { return code_; }

 private:
  static Rect Convert(const skin::SkinRect& r) { return {r.left, r.top, r.right, r.bottom}; }
  const skin::ButtonEntry& Entry() const {
    return window_->Core().Loader().Buttons()[static_cast<std::size_t>(code_)];
  }

  QPointer<CalcWindow> window_;
  int code_;
};

class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(CalcWindow* window) : QAccessibleWidget(window, QAccessible::Client), window_(window) {}
  ~WindowAccessible() override {
    for (PartAccessible* part : parts_) {
      if (part) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
    }
  }

  int childCount() const override { return static_cast<int>(Present().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<int> codes = Present();
    if (index < 0 || index >= static_cast<int>(codes.size())) return nullptr;
    return Part(codes[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<int> codes = Present();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (Part(codes[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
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

}  // namespace

QAccessibleInterface* CalcWindowAccessible(const QString& /*className*/, QObject* object) {
  if (auto* window = qobject_cast<CalcWindow*>(object)) return new WindowAccessible(window);
  return nullptr;
}

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&CalcWindowAccessible);
}

}  // namespace vistello::app
