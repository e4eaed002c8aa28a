// Prints the X clipboard's text, for end-to-end tests that read back what a field holds.

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication App(argc, argv);
  std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
  return 0;
}
