#include "platform/gui/controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include "platform/gui/application.h"

namespace lorvanta {

void TGroupBox::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  const QFontMetrics Metrics = fontMetrics();
  const int LineTop = Metrics.height() / 2 - 1;
  qDrawShadeRect(&Painter, 0, LineTop, width(), height() - LineTop, palette(), true, 1, 0);
  const QString Caption = title().trimmed();
  if (Caption.isEmpty()) return;
  const int Pad = Metrics.horizontalAdvance(QLatin1Char(' '));
  const QRect Text(kCaptionInset + Pad, 0, Metrics.horizontalAdvance(Caption), Metrics.height());
  Painter.fillRect(Text.adjusted(-Pad, 0, Pad, 0), palette().brush(backgroundRole()));
  style()->drawItemText(&Painter, Text, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), Caption,
                        QPalette::WindowText);
}

// QLabel drops its cached size hint while it handles the font change, so the size is
// taken only afterwards: taken before, it is the old font's.
bool TLabel::event(QEvent* Event) {
  const bool Handled = QLabel::event(Event);
  if (Event->type() == QEvent::Polish || Event->type() == QEvent::FontChange) resize(sizeHint());
  return Handled;
}

TButton::TButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Application().RunHandler(OnClick);
  });
}

// Enter clicks at once, as it does on a dialog's default button; Space keeps
// QPushButton's press and release.
void TButton::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QPushButton::keyPressEvent(Event);
}

}  // namespace lorvanta
