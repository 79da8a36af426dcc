// Program entry: the window system, the main window (whose core runs the
// whole start-up while it is constructed), the message loop, the settings
// saved however the program is asked to end, and the single-instance lock
// given up last.
#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/InstanceLock.h"
#include "app/core/CommandLine.h"
#include "app/qt/CalcWindow.h"
#include "app/qt/Desktop.h"
#include "app/core/Texts.h"
#include "app/qt/EndRequests.h"
#include "app/qt/X11Compositor.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Paths.h"

namespace {

// The core while its window runs, for a display that goes away: the window
// system library then ends the process from inside the event loop.
vistello::app::TCalcForm* g_running = nullptr;

void SaveAtExit() {
  if (g_running) g_running->Shutdown(vistello::app::TCalcForm::Ending::LostDisplay);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vistello::app::CommandLine line = vistello::app::ParseCommandLine(args);
  // --help, --version and lines not understood are answered without a display.
  if (line.action != vistello::app::StartAction::Run) {
    const std::string answer = vistello::app::AnswerFor(
        line, argc > 0 && argv[0] ? vistello::platform::FileNameOf(argv[0]) : std::string(), true);
    std::fputs(answer.c_str(), line.action == vistello::app::StartAction::Misuse ? stderr : stdout);
    return line.action == vistello::app::StartAction::Misuse ? vistello::app::kExitMisuse : 0;
  }

  // The window keeps its own place on the screen, which Wayland does not let
  // a program choose: run through the X server (XWayland there). Skins are
  // drawn pixel for pixel, never scaled.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Qt aborts, with a core file, when it finds no display: one line and status 1 instead.
  if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
    if (const std::optional<std::string> display = vistello::app::UnreachableX11Display()) {
      const std::string said = display->empty()
                                   ? std::string(vistello::app::Tr(vistello::app::TextId::ReportNoDisplaySet))
                                   : vistello::app::Fill(vistello::app::Tr(vistello::app::TextId::ReportNoDisplay), {*display});
      std::fprintf(stderr, "%s\n", said.c_str());
      return 1;
    }
  }

  // The command line is the program's own: Qt sees only the program's name.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  // The window's class and name whatever the file is called (bin/vistello
  // installed); the desktop entry matches the class with StartupWMClass.
  QApplication::setApplicationName(QStringLiteral("Vistello"));
  QApplication::setDesktopFileName(QStringLiteral("org.vistello.Vistello"));
  const std::string programFile = vistello::platform::ProgramFile();

  vistello::app::CalcWindow* window = nullptr;
  // TERM, HUP, INT and the session's end: saved as on a normal quit, then the
  // loops (a modal dialog's too) end and the program returns 0.
  vistello::app::EndRequests ends(
      [&window](int /*signal*/) {
        if (window) {
          window->Core().Shutdown(vistello::app::TCalcForm::Ending::Session);
          window->StopSound();
        }
        QCoreApplication::exit(0);
      },
      [&window] {
        if (window) window->Core().SaveNow(vistello::app::TCalcForm::Ending::Session);
      });
  std::atexit(SaveAtExit);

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
    vistello::app::CalcWindow calcWindow(lock, std::move(options));
    window = &calcWindow;
    calcWindow.setWindowTitle(QApplication::applicationName());  // WM_NAME too, for older tools
    vistello::app::TCalcForm& core = calcWindow.Core();
    created = core.LockCreated();
    if (ends.Requested()) {
      // Asked to end while the start-up was still running.
      core.Shutdown(vistello::app::TCalcForm::Ending::Session);
    } else if (core.StartUpOk()) {
      calcWindow.show();
      g_running = &core;
      QApplication::exec();
      g_running = nullptr;
      core.Shutdown(ends.Requested() ? vistello::app::TCalcForm::Ending::Session : vistello::app::TCalcForm::Ending::Quit);
    } else {
      const std::string line = vistello::app::Fill(vistello::app::Tr(vistello::app::TextId::StartUpFailedLine),
                                                   {core.StartUpReport()});
      std::fprintf(stderr, "%s\n", line.c_str());
      status = 1;
    }
    window = nullptr;
  } catch (const std::exception& e) {
    window = nullptr;
    g_running = nullptr;
    vistello::app::ShowMessage(nullptr, vistello::skin::MessageKind::Error, e.what());
    status = 1;
  } catch (...) {
    window = nullptr;
    g_running = nullptr;
    vistello::app::ShowMessage(nullptr, vistello::skin::MessageKind::Error, "");
    status = 1;
  }
  if (created) lock.Release();
  return status;
}
