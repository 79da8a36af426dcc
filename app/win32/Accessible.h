// Screen readers on Windows see the main window's client area through
// Microsoft Active Accessibility: the display (its number as the value) and
// a push button for every button of the skin, with its keys, its place on
// the screen and "Press" as its default action.
#pragma once

#include <windows.h>

namespace vistello::app {

class TCalcForm;

// The client area's accessible object; one per window, reference counted as
// COM objects are. Detach when the window goes: clients holding it then get
// "disconnected" answers.
class ClientAccessible;

ClientAccessible* CreateClientAccessible(HWND window, TCalcForm& core);
void DetachClientAccessible(ClientAccessible* accessible);
void ReleaseClientAccessible(ClientAccessible* accessible);
// The answer to WM_GETOBJECT for the client area; 0 where the system has no
// accessibility component.
LRESULT AnswerGetObject(ClientAccessible* accessible, WPARAM wParam);
// Tells screen readers that the display's value changed.
void AnnounceDisplayChanged(HWND window);

}  // namespace vistello::app
