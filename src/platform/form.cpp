/*
 * Pins a top-level window's outer size, frame included, while it is in its normal state. The
 * setters record the size, and KeepOuterSize fixes the client area to that size less the frame. It
 * does this again at each show, move and restore, since the frame is known only once the window is
 * framed. Maximized or full screen, the limits are lifted. Each resize restacks the top- and
 * bottom-aligned group boxes, and a close runs OnClose through the handler guard.
 */
#include "platform/form.h"

#include <QCloseEvent>

#include "platform/application.h"
#include "platform/controls.h"

namespace lorvanta {

TForm::TForm() : QWidget(nullptr, Qt::Window) {
  // The colour of a button face, which the child controls take over as their own.
  QPalette Face = palette();
  Face.setColor(QPalette::Window, Face.color(QPalette::Button));
  setPalette(Face);
}

void TForm::SetOuterHeight(int Height) {
  // Until an outer size is set, the other side comes from the current frame.
  outer_size_ = QSize(outer_size_.isValid() ? outer_size_.width() : frameGeometry().width(), Height);
  KeepOuterSize();
}

void TForm::SetOuterWidth(int Width) {
  outer_size_ = QSize(Width, outer_size_.isValid() ? outer_size_.height() : frameGeometry().height());
  KeepOuterSize();
}

void TForm::KeepOuterSize() {
  if (!outer_size_.isValid() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  // For example, an outer 400×300 with a frame adding 10×30 gives a client area of 390×270.
  const QSize Client = outer_size_ - (frameGeometry().size() - size());
  if (minimumSize() != Client || maximumSize() != Client) setFixedSize(Client);
}

bool TForm::event(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::WindowStateChange:
      if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      } else {
        KeepOuterSize();
      }
      break;
    // The window manager's frame shows up as a move of the client area.
    case QEvent::Move:
    case QEvent::Show:
      KeepOuterSize();
      break;
    default:
      break;
  }
  return QWidget::event(Event);
}

void TForm::closeEvent(QCloseEvent* Event) {
  if (!OnClose || Application().RunHandler(OnClose)) {
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TForm::resizeEvent(QResizeEvent* Event) {
  AlignChildren();
  QWidget::resizeEvent(Event);
}

void TForm::AlignChildren() {
  int Top = 0;
  int Bottom = height();
  // Boxes are taken in child order: alTop ones stack down from the top, and alBottom ones stack up
  // from the bottom.
  for (TGroupBox* Box : findChildren<TGroupBox*>(Qt::FindDirectChildrenOnly)) {
    if (Box->Align == TAlign::alTop) {
      Box->setGeometry(0, Top, width(), Box->height());
      Top += Box->height();
    } else if (Box->Align == TAlign::alBottom) {
      Bottom -= Box->height();
      Box->setGeometry(0, Bottom, width(), Box->height());
    }
  }
}

}  // namespace lorvanta
