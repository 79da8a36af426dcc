// Program entry: the main window (whose core runs the whole start-up while it
// is constructed), the message loop, the settings saved when the window
// closes, and the single-instance lock given up last.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/InstanceLock.h"
#include "app/core/CommandLine.h"
#include "app/win32/CalcWindow.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/win32/Wide.h"

namespace {

void ReportFailure(const std::string& text) {
  const std::string line = "vistello: start-up failed: " + text + "\n";
  OutputDebugStringW(vistello::platform::win32::Widen(line).c_str());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ShowFatal(const char* text) {
  const std::wstring caption = vistello::platform::win32::Widen(vistello::skin::text::kErrorCaption);
  const std::wstring body = vistello::platform::win32::Widen(text);
  MessageBoxW(nullptr, body.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// --help, --version and arguments not understood are answered in a message
// box (a program without a console has no terminal to print to); the status
// to end with, or -1 to run.
int AnswerCommandLine() {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(vistello::platform::win32::Narrow(wide[i]));
    LocalFree(wide);
  }
  const vistello::app::CommandLine line = vistello::app::ParseCommandLine(args);
  if (line.action == vistello::app::StartAction::Run) return -1;
  std::string text;
  if (line.action == vistello::app::StartAction::Version) {
    text = vistello::app::VersionText();
  } else {
    const std::string program = vistello::platform::ProgramFile();
    vistello::app::UsageFacts facts;
    facts.programName = vistello::platform::FileNameOf(program);
    facts.settingsName = vistello::SettingsFileName(program);
    facts.archiveName = vistello::skin::kArchiveFileName;
    facts.documentsDir = vistello::platform::DocumentsFolder();
    facts.x11 = false;
    text = vistello::app::UsageText(facts);
    if (line.action == vistello::app::StartAction::Misuse) text = vistello::app::MisuseText(line) + "\n" + text;
  }
  const bool misuse = line.action == vistello::app::StartAction::Misuse;
  std::fputs(text.c_str(), misuse ? stderr : stdout);
  const std::wstring body = vistello::platform::win32::Widen(text);
  MessageBoxW(nullptr, body.c_str(), L"Vistello", MB_OK | (misuse ? MB_ICONERROR : MB_ICONINFORMATION));
  return misuse ? vistello::app::kExitMisuse : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  if (const int answered = AnswerCommandLine(); answered >= 0) return answered;
  vistello::app::KeepPixelsUnscaled();
  vistello::app::ProcessNamedLock lock;
  bool created = false;
  int status = 0;
  try {
    vistello::app::ShellOptions options;
    options.programFile = vistello::platform::ProgramFile();
    options.places = vistello::SettingsPlaces::ForThisProgram();
    options.layered = vistello::app::SystemLayersWindows();
    options.trace = std::getenv("VISTELLO_TRACE") != nullptr;
    vistello::app::CalcWindow window(instance, lock, std::move(options));
    vistello::app::TCalcForm& core = window.Core();
    created = core.LockCreated();
    if (core.StartUpOk()) {
      window.Show();
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      core.Shutdown();
    } else {
      ReportFailure(core.StartUpReport());
      status = 1;
    }
  } catch (const std::exception& e) {
    ShowFatal(e.what());
    status = 1;
  } catch (...) {
    ShowFatal("");
    status = 1;
  }
  if (created) lock.Release();
  return status;
}
