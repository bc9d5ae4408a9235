// The yardstick of the window's first paint: the least Qt Widgets program that shows a window
// of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  return app.exec();
}
