// A Qt window with nothing set: what a window carries when its program gives it no icon.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QWidget Window;
  Window.resize(200, 100);
  Window.show();
  return App.exec();
}
