#include "app/qt/Desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <QWindow>

#include "app/core/Texts.h"
#include "app/core/Zoom.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include "app/qt/X11Compositor.h"
#endif

namespace vistello::app {
namespace {

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The desktop has one bell; both beeps ring it.
void ErrorBeep() { QApplication::beep(); }
void StandardBeep() { QApplication::beep(); }

void ShowMessage(QWidget* parent, skin::MessageKind kind, std::string_view text) {
  // A dialog owned by a window that is not mapped yet is never shown by some
  // window managers: start-up messages stand alone.
  if (parent && !parent->isVisible()) parent = nullptr;
  const bool error = kind == skin::MessageKind::Error;
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning,
                  FromUtf8(Tr(error ? TextId::ErrorCaption : TextId::WarningCaption)), FromUtf8(text), QMessageBox::Ok,
                  parent);
  // From the catalogue, not Qt's translations: the button speaks the program's language.
  box.button(QMessageBox::Ok)->setText(FromUtf8(Tr(TextId::OkButton)));
  box.exec();
}

bool WindowSystemComposites() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
#if QT_CONFIG(xcb)
  if (platform == QLatin1String("xcb")) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) return CompositorRunning(x11->connection(), DefaultScreenNumber());
  }
#endif
  return false;
}

void FlushWindowSystem() {
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) xcb_flush(x11->connection());
  }
#endif
}

bool StartWindowMove(QWidget* window, int x, int y) {
  if (!window || !window->windowHandle()) return false;
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Qt's own request may name a pointer position newer than the press when
    // events queue up, and the window then jumps: name the press itself.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    // The window system counts in device pixels.
    const Point device = ToDevice({x, y}, window->devicePixelRatioF());
    return X11StartWindowMove(x11->connection(), DefaultScreenNumber(), static_cast<std::uint32_t>(window->winId()),
                              device.x, device.y);
  }
#endif
  return window->windowHandle()->startSystemMove();
}

void CancelWindowMove(QWidget* window) {
  if (!window || !window->windowHandle()) return;
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) X11CancelWindowMove(x11->connection(), DefaultScreenNumber(), static_cast<std::uint32_t>(window->winId()));
  }
#endif
}

void RaiseProcessWindows(long long pid) {
  if (pid <= 0 || pid > 0x7FFFFFFF) return;
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) X11RaiseProcessWindows(x11->connection(), DefaultScreenNumber(), static_cast<std::uint32_t>(pid));
  }
#endif
}

void WindowScreenPosition(const QWidget* window, int& x, int& y) {
  x = window->x();
  y = window->y();
#if QT_CONFIG(xcb)
  if (window->isVisible() && window->windowHandle() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Point device;
    if (x11 && x11->connection() &&
        X11WindowPosition(x11->connection(), DefaultScreenNumber(), static_cast<std::uint32_t>(window->winId()),
                          device.x, device.y)) {
      // The window system counts in device pixels, the program in Qt's.
      const Point logical = FromDevice(device, window->devicePixelRatioF());
      x = logical.x;
      y = logical.y;
    }
  }
#endif
}

}  // namespace vistello::app
