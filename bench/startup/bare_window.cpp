// The yardsticks for Lorvanta's start-up: an empty Qt Widgets window of the same outer
// size, 500 x 380 (bare_window), and the same window with one line of Japanese text in
// the design font (text_window), which adds what any text costs: fontconfig, FreeType
// and the Japanese font. The font is chosen as lorvanta chooses it: the installed one of
// the design font and IPAPGothic, alone.

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QWidget Window;
  Window.resize(498, 359);
#ifdef WITH_TEXT
  QLabel Text(QStringLiteral(u"Ref信号測定時の中心周波数 = MHz"), &Window);
  const QString Design = QStringLiteral(u"ＭＳ Ｐゴシック");
  QFont Font;
  Font.setFamily(QFontDatabase::isSmoothlyScalable(Design) ? Design : QStringLiteral(u"IPAPGothic"));
  Font.setPixelSize(19);
  Text.setFont(Font);
#endif
  Window.show();
  return App.exec();
}
