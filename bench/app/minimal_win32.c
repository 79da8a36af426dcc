/* The floor of bench/app/startup_wine.py: the least a Win32 program does to
   show a window with a picture of its own. A popup window like Vistello.exe's
   (no frame, a class of its own), shown, painted once, and a message loop.
   With VISTELLO_TRACE set it reports its first frame on stderr as the program
   does. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static BOOL traced;

static void TraceFirstFrame(void) {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  fprintf(stderr, "vistello: first frame %lld\n",
          frequency.QuadPart > 0 ? (long long)((double)count.QuadPart * 1e9 / (double)frequency.QuadPart) : 0LL);
  fflush(stderr);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      HBRUSH brush = CreateSolidBrush(RGB(192, 96, 32));
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(window, &ps);
      if (!traced && getenv("VISTELLO_TRACE")) {
        traced = TRUE;
        TraceFirstFrame();
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WNDCLASSW wc;
  HWND window;
  MSG msg;
  (void)previous;
  (void)commandLine;
  (void)show;
  ZeroMemory(&wc, sizeof wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  wc.lpszClassName = L"MinimalWin32";
  if (!RegisterClassW(&wc)) return 1;
  window = CreateWindowExW(0, L"MinimalWin32", L"minimal_win32", WS_POPUP, 100, 50, 200, 120, NULL, NULL, instance,
                           NULL);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
