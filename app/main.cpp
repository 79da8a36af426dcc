// Program entry: the window system, the main window (which runs the whole
// start-up while it is constructed), the message loop, and the single-instance
// lock given up at the end.
#include <QApplication>
#include <QByteArray>
#include <exception>

#include "app/CalcForm.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "resutil/ResArchive.h"

int main(int /*argc*/, char** argv) {
  // The window keeps its own place on the screen, which Wayland does not let
  // a program choose: run through the X server (XWayland there). Skins are
  // drawn pixel for pixel, never scaled.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  const bool trace = qEnvironmentVariableIsSet("VISTELLO_TRACE");

  // The command line is not read: Qt sees only the program's name.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  vistello::SetProgramFile(vistello::platform::ProgramFile());

  vistello::app::InstanceState instance;
  try {
    vistello::app::FormOptions options;
    options.trace = trace;
    vistello::app::TCalcForm form(instance, options);
    if (form.StartUpOk()) form.show();
    QApplication::exec();
  } catch (const std::exception& e) {
    vistello::platform::ShowMessage(nullptr, vistello::platform::MessageKind::Error, e.what());
  } catch (...) {
    vistello::platform::ShowMessage(nullptr, vistello::platform::MessageKind::Error, "");
  }
  if (instance.created) instance.lock.Release();
  return 0;
}
