// Program entry: the main window (whose core runs the whole start-up while it
// is constructed), the message loop, the settings saved when the window
// closes, and the single-instance lock given up last.
#include <windows.h>
#include <shellapi.h>  // CommandLineToArgvW
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/InstanceLock.h"
#include "app/core/CommandLine.h"
#include "app/win32/CalcWindow.h"
#include "app/core/Texts.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/win32/Wide.h"

namespace {

void ReportFailure(const std::string& text) {
  const std::string line = vistello::app::Fill(vistello::app::Tr(vistello::app::TextId::StartUpFailedLine), {text}) + "\n";
  OutputDebugStringW(vistello::platform::win32::Widen(line).c_str());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ShowFatal(const char* text) {
  const std::wstring caption = vistello::platform::win32::Widen(vistello::app::Tr(vistello::app::TextId::ErrorCaption));
  const std::wstring body = vistello::platform::win32::Widen(text);
  MessageBoxW(nullptr, body.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// The arguments after the program's name, as UTF-8.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(vistello::platform::win32::Narrow(list[i]));
  LocalFree(list);
  return args;
}

// --help, --version and lines not understood are answered in a message box
// (a program without a console has no terminal to print to) and on the
// standard streams when they lead somewhere.
int Answer(const vistello::app::CommandLine& line) {
  const bool misuse = line.action == vistello::app::StartAction::Misuse;
  const std::string text =
      vistello::app::AnswerFor(line, vistello::platform::FileNameOf(vistello::platform::ProgramFile()), false);
  std::fputs(text.c_str(), misuse ? stderr : stdout);
  std::fflush(misuse ? stderr : stdout);
  const std::wstring body = vistello::platform::win32::Widen(text);
  MessageBoxW(nullptr, body.c_str(), L"Vistello", MB_OK | (misuse ? MB_ICONERROR : MB_ICONINFORMATION));
  return misuse ? vistello::app::kExitMisuse : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  const vistello::app::CommandLine line = vistello::app::ParseCommandLine(Arguments());
  if (line.action != vistello::app::StartAction::Run) return Answer(line);
  vistello::app::KeepPixelsUnscaled();
  // Screen readers get the window's accessible object through COM.
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  vistello::app::ProcessNamedLock lock;
  bool created = false;
  int status = 0;
  try {
    vistello::app::ShellOptions options;
    options.programFile = vistello::platform::ProgramFile();
    options.places = vistello::SettingsPlaces::ForThisProgram();
    options.userArchive = vistello::app::UserArchiveFor(line, vistello::platform::UserDataFolder());
    options.layered = vistello::app::SystemLayersWindows();
    options.trace = std::getenv("VISTELLO_TRACE") != nullptr;
    options.locale = vistello::platform::ReadLocaleEnvironment();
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
  if (com) CoUninitialize();
  return status;
}
