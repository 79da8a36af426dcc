// Screen readers see the skinned window as what it is: a window holding a
// push button for every button of the skin, named after what it does, with
// the keys that press it, and the display as text whose value is the number
// it shows; every change of that number is announced. Menu items read
// without their access-key marks, which come as key bindings instead.
#pragma once

#include <string_view>

class QAccessibleInterface;
class QObject;
class QString;

namespace vistello::app {

class CalcWindow;

// The accessibility factory for the program's windows and menu items.
QAccessibleInterface* CalcWindowAccessible(const QString& className, QObject* object);
// Installs the factory, and once the desktop's accessibility bus is reached,
// the answer to property requests the toolkit's bridge cannot take.
void InstallAccessibility();
// Tells screen readers that the display of `window` now shows `text`
// instead of `before`.
void AnnounceDisplay(CalcWindow* window, const QString& before, const QString& text);
// Whether the property requests on the accessibility bus are answered by the
// program (true once the bridge is up and wrapped).
bool AccessibilityBusGuarded();

}  // namespace vistello::app
