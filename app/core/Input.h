// The keys and pointer events as the core takes them from a front end.
#pragma once

#include "app/core/Placement.h"

namespace vistello::app {

// Key codes as the core takes them: the Windows virtual-key numbers, which
// the Windows front end passes as they come and others map to. (The
// characters keys produce are the engine's KeyChar.)
enum VirtualKey : int {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B,
  kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkInsert = 45, kVkDelete = 46,
  kVkApps = 0x5D, kVkF10 = 0x79,  // the menu key; Shift+F10 does the same
  kVkOther = 0xFF,  // any key the core has no use for by itself
  // Letters and digits are their upper-case ASCII codes.
};

enum ShiftState : unsigned { kShiftNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

enum class MouseButton { Left, Right, Middle };
// Which pointer buttons are held, as a set.
enum ButtonsHeld : unsigned { kHeldNone = 0, kHeldLeft = 1, kHeldRight = 2, kHeldMiddle = 4 };

struct PointerEvent {
  Point window;  // window coordinates
  Point screen;  // screen coordinates
  unsigned held = kHeldNone;  // buttons down after this event
  unsigned shift = kShiftNone;
};

}  // namespace vistello::app
