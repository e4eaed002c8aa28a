#pragma once
// The plain controls of a form: group box, label and push button.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace lorvanta {

// How a control follows its form's client area: alTop keeps its height and spans the
// width from the top down, alBottom the same from the bottom up; alNone stays put.
enum class TAlign { alNone, alTop, alBottom };

// A frame around a group of controls with its caption set into the frame's top line, so
// the controls may start just below the caption's middle. The etched line, two pixels
// in the palette's dark and light colours, runs with its upper pixel at the middle of
// the caption's line height, rounded down, less one: 9 for a line height of 20. The
// caption stands in a gap of that line that starts kCaptionInset pixels in from the
// frame's left edge and is padded by the width of one blank on either side. Blanks at
// the ends of the caption's text are those pads, not added to them, so
// " Reference信号の情報 " and "テキスト出力" both begin one blank after the inset.
class TGroupBox final : public QGroupBox {
  Q_OBJECT

public:
  static constexpr int kCaptionInset = 8;

  TGroupBox(const QString& Caption, QWidget* Parent) : QGroupBox(Caption, Parent) {}
  TAlign Align = TAlign::alNone;

protected:
  void paintEvent(QPaintEvent* Event) override;
};

// A caption drawn from its top left corner, sized to its text in its font, so that a
// substitute font with wider letters never cuts the caption off.
class TLabel final : public QLabel {
  Q_OBJECT

public:
  TLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

protected:
  bool event(QEvent* Event) override;
};

// A push button whose click runs OnClick through the application's handler guard.
// With the focus it is pressed by Enter (Return or the keypad's Enter) as by Space,
// as the platform's buttons are; Qt's QPushButton takes Enter only in a dialog.
class TButton final : public QPushButton {
  Q_OBJECT

public:
  TButton(const QString& Caption, QWidget* Parent);
  std::function<void()> OnClick;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

}  // namespace lorvanta
