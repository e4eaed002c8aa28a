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

class TGroupBox final : public QGroupBox {
  Q_OBJECT

public:
  TGroupBox(const QString& Caption, QWidget* Parent) : QGroupBox(Caption, Parent) {}
  TAlign Align = TAlign::alNone;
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
class TButton final : public QPushButton {
  Q_OBJECT

public:
  TButton(const QString& Caption, QWidget* Parent);
  std::function<void()> OnClick;
};

}  // namespace lorvanta
