// A GUI-thread hand-off without a GUI toolkit: the thread that creates it is
// the GUI thread and runs the tasks other threads hand it whenever it pumps.
// Tests, tools and benchmarks use it in place of the program's event loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "sound/GuiHandoff.h"

namespace vistello::sound {

class LoopHandoff final : public GuiHandoff {
 public:
  LoopHandoff();
  LoopHandoff(const LoopHandoff&) = delete;
  LoopHandoff& operator=(const LoopHandoff&) = delete;

  void RunOnGuiThread(Task task, void* context) override;
  void RunPending() override;

  // GUI thread: runs handed tasks as they come until `done()` holds or
  // `limit` has passed; returns done().
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // Tasks handed so far (each counted once it has run).
  long TasksRun() const;
  // Threads waiting now for their task to run.
  int Waiting() const;

 private:
  // Lives on the waiting thread's stack: handing a task allocates nothing.
  struct Call {
    Task task;
    void* context;
    bool finished = false;
    Call* next = nullptr;
  };

  std::thread::id gui_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable finished_;
  Call* head_ = nullptr;
  Call* tail_ = nullptr;
  long tasksRun_ = 0;
};

}  // namespace vistello::sound
