// The desktop asking the program to end: the signals TERM, HUP and INT, and
// the session manager. A signal handler only writes to a pipe; the request
// reaches `onEnd` through the event loop.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vistello::app {

class EndRequests final : public QObject {
  Q_OBJECT

 public:
  // `onEnd` gets the signal number. `onCommit` runs when the session manager
  // asks the program to keep its data before the session ends.
  EndRequests(std::function<void(int)> onEnd, std::function<void()> onCommit, QObject* parent = nullptr);
  ~EndRequests() override;
  EndRequests(const EndRequests&) = delete;
  EndRequests& operator=(const EndRequests&) = delete;

  // An end was asked for (also before the event loop ran).
  bool Requested() const { return requested_; }

 private:
  void Drain();

  std::function<void(int)> onEnd_;
  std::function<void()> onCommit_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool requested_ = false;
};

}  // namespace vistello::app
