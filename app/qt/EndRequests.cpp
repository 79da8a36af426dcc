/*
 * Turns SIGTERM, SIGHUP and SIGINT into one onEnd call on the Qt event loop, and the session
 * manager's commit request into onCommit. The handler only writes the signal number as a byte into
 * a non-blocking pipe. A socket notifier on the read end calls Drain, which empties the pipe. The
 * pipe is global and made by the first instance. The destructor restores default handling.
 */
#include "app/qt/EndRequests.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace vistello::app {
namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int signal) {
  // write can change errno, which the interrupted code may be reading.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request.
  (void)!::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

EndRequests::EndRequests(std::function<void(int)> onEnd, std::function<void()> onCommit, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd)), onCommit_(std::move(onCommit)) {
  // The pipe is made only once. If that fails, no handler is installed and the signals keep their
  // default action.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "vistello: cannot watch for end signals; they end the program without saving\n");
  } else {
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndRequests::Drain);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) ::sigaction(s, &action, nullptr);
  }
#if QT_CONFIG(sessionmanager)
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    if (onCommit_) onCommit_();
  });
#endif
}

EndRequests::~EndRequests() {
  // Back to the default: a signal from now on ends the program at once.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
  notifier_.reset();
}

void EndRequests::Drain() {
  unsigned char bytes[16];
  int last = 0;
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n > 0) {
      // Only the newest byte is kept, so of several signals the last one wins.
      last = bytes[n - 1];
      continue;
    }
    // An interrupted read is retried; an empty pipe (EAGAIN) or an error ends the loop.
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // onEnd runs at most once per instance.
  if (last == 0 || requested_) return;
  requested_ = true;
  if (onEnd_) onEnd_(last);
}

}  // namespace vistello::app
