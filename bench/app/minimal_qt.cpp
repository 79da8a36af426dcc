// The reference for the start-up benchmark: the least a Qt 6 program does to
// show a translucent frameless window with a picture of its own.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <time.h>

#include <cstdio>

namespace {

class Window final : public QWidget {
 public:
  // The window has no frame and is sized to the 200x120 image, so the picture covers its whole
  // client area.
  Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), image_(200, 120, QImage::Format_ARGB32_Premultiplied) {
    setAttribute(Qt::WA_TranslucentBackground);
    image_.fill(qRgba(192, 96, 32, 255));
    resize(image_.size());
    move(100, 50);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Source mode copies the image's pixels, alpha included, instead of blending them over the
    // translucent background.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
    if (!traced_) {
      traced_ = true;
      // Queued, so the clocks are read only when the event loop reaches this call after the paint;
      // traced_ limits it to the first paint.
      QMetaObject::invokeMethod(this, [] {
        timespec ts{}, cpu{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        // Both values are nanoseconds (seconds times 1e9 plus tv_nsec): monotonic time first, then
        // the process's CPU time.
        std::fprintf(stderr, "vistello: first frame %lld cpu %lld\n",
                     static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec,
                     static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
        std::fflush(stderr);
      }, Qt::QueuedConnection);
    }
  }

 private:
  QImage image_;
  bool traced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // xcb is forced only when the caller chose no platform, so an explicit QT_QPA_PLATFORM still
  // wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  Window w;
  w.show();
  return QApplication::exec();
}
