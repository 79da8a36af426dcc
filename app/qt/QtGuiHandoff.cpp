#include "app/qt/QtGuiHandoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace vistello::app {

QtGuiHandoff::QtGuiHandoff() : receiver_(std::make_unique<QObject>()) {}

QtGuiHandoff::~QtGuiHandoff() = default;

void QtGuiHandoff::RunOnGuiThread(Task task, void* context) {
  // A blocking queued call to one's own thread would wait for ever.
  if (QThread::currentThread() == receiver_->thread()) {
    task(context);
    return;
  }
  QMetaObject::invokeMethod(
      receiver_.get(), [task, context] { task(context); }, Qt::BlockingQueuedConnection);
}

void QtGuiHandoff::RunPending() { QCoreApplication::sendPostedEvents(receiver_.get(), QEvent::MetaCall); }

}  // namespace vistello::app
