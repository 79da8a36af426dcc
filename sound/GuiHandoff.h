// Running a piece of work on the GUI thread from another thread and waiting
// for it: how the feeder thread has blocks refilled where the player lives.
#pragma once

namespace vistello::sound {

class GuiHandoff {
 public:
  using Task = void (*)(void* context);
  virtual ~GuiHandoff() = default;
  // Runs task(context) on the GUI thread and returns once it has run. On the
  // GUI thread itself the task runs at once.
  virtual void RunOnGuiThread(Task task, void* context) = 0;
  // GUI thread only: runs now every task another thread is waiting on. Lets
  // the GUI thread wait for a thread that may be waiting for it.
  virtual void RunPending() = 0;
};

}  // namespace vistello::sound
