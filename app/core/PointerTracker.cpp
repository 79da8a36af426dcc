#include "app/core/PointerTracker.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/core/Compose.h"
#include "engine/ButtonCodes.h"

namespace vistello::app {

using skin::ButtonState;

int PointerTracker::HitButton(Point p) const {
  for (int code = 0; code < kButtonCount; ++code) {
    const skin::ButtonEntry& b = skin_.Buttons()[static_cast<std::size_t>(code)];
    if (b.present && RectContains(ToRect(b.rect), p)) return code;
  }
  return -1;
}

bool PointerTracker::InButton(int code, Point p) const {
  return RectContains(ToRect(skin_.Buttons()[static_cast<std::size_t>(code)].rect), p);
}

void PointerTracker::ClearHover() {
  for (int code = 0; code < kButtonCount; ++code) {
    const skin::ButtonEntry& b = skin_.Buttons()[static_cast<std::size_t>(code)];
    if (b.present && b.state == ButtonState::Hover) panel_.SetButtonState(code, ButtonState::Normal);
  }
  port_.StopTimer(TimerId::DisplayUpdate);
}

void PointerTracker::Down(MouseButton button, const PointerEvent& e) {
  // The window system's move ended with its release, which it kept to itself.
  if (mode_ == Mode::SystemMoving) mode_ = Mode::Idle;
  if (mode_ != Mode::Idle) return;  // the other button of a press in progress
  switch (button) {
    case MouseButton::Right:
      port_.PopupMenu((e.shift & kCtrl) ? MenuId::Debug : MenuId::Main, e.screen);
      return;
    case MouseButton::Middle:
      return;
    case MouseButton::Left:
      break;
  }
  const int code = HitButton(e.window);
  if (code < 0) {
    // Nothing moves until the pointer does, with the button still down.
    mode_ = Mode::Pending;
    pointerStart_ = e.screen;
    windowStart_ = port_.Position();
    port_.GrabPointer(true);
    return;
  }
  mode_ = Mode::Pressing;
  code_ = code;
  last_ = e.window;
  port_.GrabPointer(true);
  panel_.SetButtonState(code, ButtonState::Pressed);
}

void PointerTracker::BeginMove(const PointerEvent& e) {
  port_.GrabPointer(false);
  // Measured from the press: the window keeps its place under the pointer.
  if (port_.StartSystemMove(pointerStart_)) {
    mode_ = Mode::SystemMoving;
    return;
  }
  // No interactive move from the window system: follow the pointer ourselves.
  mode_ = Mode::Dragging;
  port_.GrabPointer(true);
  Move(e);
}

void PointerTracker::Move(const PointerEvent& e) {
  switch (mode_) {
    case Mode::Pending: {
      if ((e.held & kHeldLeft) == 0) {
        // The release went elsewhere: the click is over.
        mode_ = Mode::Idle;
        port_.GrabPointer(false);
        return;
      }
      const std::int64_t distance = std::abs(std::int64_t{e.screen.x} - pointerStart_.x) +
                                    std::abs(std::int64_t{e.screen.y} - pointerStart_.y);
      if (distance >= std::max(port_.DragDistance(), 1)) BeginMove(e);
      return;
    }
    case Mode::SystemMoving:
      if ((e.held & kHeldLeft) == 0) mode_ = Mode::Idle;
      return;
    case Mode::Dragging:
      port_.Move({windowStart_.x + (e.screen.x - pointerStart_.x), windowStart_.y + (e.screen.y - pointerStart_.y)});
      return;
    case Mode::Pressing: {
      if (e.window == last_) return;
      last_ = e.window;
      const ButtonState wanted = InButton(code_, e.window) ? ButtonState::Pressed : ButtonState::Normal;
      if (skin_.Buttons()[static_cast<std::size_t>(code_)].state != wanted) panel_.SetButtonState(code_, wanted);
      return;
    }
    case Mode::Idle:
      break;
  }
  const skin::SkinGeometry& g = skin_.Geometry();
  if (!g.Hover()) return;
  if (!RectContains(ToRect(g.buttonArea), e.window)) {
    ClearHover();
    return;
  }
  const int slots = std::clamp(g.slotCount, 0, kButtonCount);
  for (int code = 0; code < slots; ++code) {
    const skin::ButtonEntry& b = skin_.Buttons()[static_cast<std::size_t>(code)];
    if (!b.present) continue;
    if (RectContains(ToRect(b.rect), e.window)) {
      if (b.state != ButtonState::Hover) panel_.SetButtonState(code, ButtonState::Hover);
      port_.StartTimer(TimerId::DisplayUpdate, kDisplayUpdateInterval);
    } else if (b.state != ButtonState::Normal) {
      panel_.SetButtonState(code, ButtonState::Normal);
    }
  }
}

void PointerTracker::Up(MouseButton /*button*/, const PointerEvent& e) {
  // A press is followed while either the left or the right button is held.
  if ((e.held & (kHeldLeft | kHeldRight)) != 0) {
    if (mode_ != Mode::Idle) Move(e);
    return;
  }
  switch (mode_) {
    case Mode::Pending:
      // A click on the face: nothing moves.
      mode_ = Mode::Idle;
      port_.GrabPointer(false);
      return;
    case Mode::SystemMoving:
      // The release reached us, so the window system may not have seen it: its move must not outlive the button.
      mode_ = Mode::Idle;
      port_.CancelSystemMove();
      return;
    case Mode::Dragging:
      Move(e);
      mode_ = Mode::Idle;
      port_.GrabPointer(false);
      return;
    case Mode::Pressing:
      EndPress(e.window);
      return;
    case Mode::Idle:
      return;
  }
}

void PointerTracker::EndPress(Point last) {
  const int code = code_;
  mode_ = Mode::Idle;
  code_ = -1;
  port_.GrabPointer(false);
  panel_.SetButtonState(code, ButtonState::Normal);
  if (InButton(code, last)) panel_.PressButton(code);
}

}  // namespace vistello::app
