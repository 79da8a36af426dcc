// Prints 1 when the window system composites translucent windows, else 0.
#include <QGuiApplication>

#include <cstdio>

#include "app/qt/Desktop.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  std::printf("%d\n", vistello::app::WindowSystemComposites() ? 1 : 0);
  return 0;
}
