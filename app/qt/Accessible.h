// Screen readers see the skinned window as what it is: a push button for
// every button of the skin, named after what it does, and the display as text
// whose value is the number it shows.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vistello::app {

// The accessibility factory for the main window; installed once by the program.
QAccessibleInterface* CalcWindowAccessible(const QString& className, QObject* object);
void InstallAccessibility();

}  // namespace vistello::app
