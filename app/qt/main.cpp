// Program entry: the window system, the main window (whose core runs the
// whole start-up while it is constructed), the message loop, the settings
// saved when the window closes, and the single-instance lock given up last.
#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/qt/CalcWindow.h"
#include "app/InstanceLock.h"
#include "app/core/CommandLine.h"
#include "app/qt/Desktop.h"
#include "app/core/Texts.h"
#include "platform/Locale.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const vistello::app::CommandLine line = vistello::app::ParseCommandLine(args);
  if (!line.error.empty()) {
    std::fprintf(stderr, "vistello: %s\n%.*s", line.error.c_str(), static_cast<int>(vistello::app::kUsage.size()),
                 vistello::app::kUsage.data());
    return 2;
  }

  // The window keeps its own place on the screen, which Wayland does not let
  // a program choose: run through the X server (XWayland there). Skins are
  // drawn pixel for pixel, never scaled.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

  // The command line is the program's own: Qt sees only the program's name.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  // The window's class and name whatever the file is called (bin/vistello
  // installed); the desktop entry matches the class with StartupWMClass.
  QApplication::setApplicationName(QStringLiteral("Vistello"));
  QApplication::setDesktopFileName(QStringLiteral("org.vistello.Vistello"));
  const std::string programFile = vistello::platform::ProgramFile();

  vistello::app::ProcessNamedLock lock;
  bool created = false;
  int status = 0;
  try {
    vistello::app::ShellOptions options;
    options.programFile = programFile;
    options.places = vistello::SettingsPlaces::ForThisProgram();
    options.userArchive = vistello::app::UserArchiveFor(line, vistello::platform::UserDataFolder());
    options.layered = vistello::app::WindowSystemComposites();
    options.trace = qEnvironmentVariableIsSet("VISTELLO_TRACE");
    options.locale = vistello::platform::ReadLocaleEnvironment();
    vistello::app::CalcWindow window(lock, std::move(options));
    window.setWindowTitle(QApplication::applicationName());  // WM_NAME too, for older tools
    vistello::app::TCalcForm& core = window.Core();
    created = core.LockCreated();
    if (core.StartUpOk()) {
      window.show();
      QApplication::exec();
      core.Shutdown();
    } else {
      const std::string line = vistello::app::Fill(vistello::app::Tr(vistello::app::TextId::StartUpFailedLine),
                                                   {core.StartUpReport()});
      std::fprintf(stderr, "%s\n", line.c_str());
      status = 1;
    }
  } catch (const std::exception& e) {
    vistello::app::ShowMessage(nullptr, vistello::skin::MessageKind::Error, e.what());
    status = 1;
  } catch (...) {
    vistello::app::ShowMessage(nullptr, vistello::skin::MessageKind::Error, "");
    status = 1;
  }
  if (created) lock.Release();
  return status;
}
