// The GUI-thread hand-off of the Qt program: a blocking queued call onto an
// object living in the GUI thread.
#pragma once

#include <memory>

#include "sound/GuiHandoff.h"

class QObject;

namespace vistello::app {

class QtGuiHandoff final : public sound::GuiHandoff {
 public:
  // Create on the GUI thread, after the application object.
  QtGuiHandoff();
  ~QtGuiHandoff() override;
  QtGuiHandoff(const QtGuiHandoff&) = delete;
  QtGuiHandoff& operator=(const QtGuiHandoff&) = delete;

  void RunOnGuiThread(Task task, void* context) override;
  // Delivers the calls queued for the GUI thread now, without the event loop.
  void RunPending() override;

 private:
  std::unique_ptr<QObject> receiver_;
};

}  // namespace vistello::app
