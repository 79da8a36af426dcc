// The pointer on the main window: a left press on a button follows that
// button until every button is up and runs it only when released over it; a
// left press off the buttons moves the window once the pointer has gone the
// platform's drag distance with the button held (a click there moves nothing,
// and a tap never leaves a window-system move waiting for a release that has
// already come); a right press opens the popup
// menu (with Ctrl the debug one); with a hover skin the button under the
// pointer shows its hover picture.
#pragma once

#include "app/core/Input.h"
#include "app/core/Placement.h"
#include "app/core/WindowPort.h"
#include "skin/SkinLoader.h"

namespace vistello::app {

// The buttons the pointer works on.
class ButtonPanel {
 public:
  virtual ~ButtonPanel() = default;
  // Shows button `code` in `state` (repaints it when it changed).
  virtual void SetButtonState(int code, skin::ButtonState state) = 0;
  // The button was clicked: the calculator presses it.
  virtual void PressButton(int code) = 0;
};

class PointerTracker {
 public:
  // `skin` gives the buttons' places and states; all three outlive the tracker.
  PointerTracker(WindowPort& port, const skin::SkinLoader& skin, ButtonPanel& panel)
      : port_(port), skin_(skin), panel_(panel) {}

  void Down(MouseButton button, const PointerEvent& e);
  void Move(const PointerEvent& e);
  void Up(MouseButton button, const PointerEvent& e);

  // Every hovered button back to normal; the hover check's timer stops.
  void ClearHover();

  // A press is in progress that holds the pointer (on a button, or a drag of our own).
  bool Busy() const { return mode_ == Mode::Pressing || mode_ == Mode::Dragging || mode_ == Mode::Pending; }

  // The present button at window point `p`, or -1.
  int HitButton(Point p) const;

 private:
  enum class Mode {
    Idle,      // no button held: hover only
    Pressing,  // a left press on button `code_`, followed until every button is up
    Pending,   // a left press off the buttons, the pointer not yet moved the drag distance
    Dragging,  // a left press off the buttons, the window following the pointer ourselves
    SystemMoving,  // handed to the window system's move, which ends it at the release
  };

  bool InButton(int code, Point p) const;
  void EndPress(Point last);
  void BeginMove(const PointerEvent& e);

  WindowPort& port_;
  const skin::SkinLoader& skin_;
  ButtonPanel& panel_;

  Mode mode_ = Mode::Idle;
  // Pressing: the button and the last window point seen.
  int code_ = -1;
  Point last_;
  // Dragging: where the pointer and the window were at the press.
  Point pointerStart_;
  Point windowStart_;
};

}  // namespace vistello::app
