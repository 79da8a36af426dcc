/*
 * Other threads hand tasks to the constructing thread by linking a Call record from their own
 * stack into a queue kept under one mutex, then sleeping until its finished flag is set. The GUI
 * thread drains that queue in RunPending, running each task unlocked, and PumpUntil alternates
 * draining with one-millisecond waits on arrived_.
 */
#include "sound/LoopHandoff.h"

namespace vistello::sound {

LoopHandoff::LoopHandoff() : gui_(std::this_thread::get_id()) {}

void LoopHandoff::RunOnGuiThread(Task task, void* context) {
  if (std::this_thread::get_id() == gui_) {
    task(context);
    std::lock_guard lock(mutex_);
    ++tasksRun_;
    return;
  }
  Call call{task, context};
  std::unique_lock lock(mutex_);
  (tail_ ? tail_->next : head_) = &call;
  tail_ = &call;
  arrived_.notify_all();
  // The Call stays on this stack until finished is set under the lock.
  finished_.wait(lock, [&call] { return call.finished; });
}

void LoopHandoff::RunPending() {
  std::unique_lock lock(mutex_);
  while (head_) {
    Call* call = head_;
    head_ = call->next;
    if (!head_) tail_ = nullptr;
    // Unlocked while the task runs, so other threads can queue meanwhile.
    lock.unlock();
    call->task(call->context);
    lock.lock();
    call->finished = true;
    ++tasksRun_;
    finished_.notify_all();
  }
}

bool LoopHandoff::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    RunPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // What `done` watches may change without a task arriving: look again soon.
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(1), [this] { return head_ != nullptr; });
  }
}

long LoopHandoff::TasksRun() const {
  std::lock_guard lock(mutex_);
  return tasksRun_;
}

int LoopHandoff::Waiting() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Call* c = head_; c; c = c->next) ++n;
  return n;
}

}  // namespace vistello::sound
