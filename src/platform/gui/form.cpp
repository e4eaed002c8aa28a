#include "platform/gui/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QWindow>

#include "platform/gui/application.h"
#include "platform/gui/controls.h"

namespace lorvanta {
namespace {

// X window sizes are 16-bit signed numbers.
constexpr int kLargestWindowSize = 32767;

// A screen reader announces an application's top-level window as a frame (AT-SPI's
// role for QAccessible::Window); Qt gives a plain QWidget the role of a client area,
// which AT-SPI calls a filler. Qt asks the factories for each class of a widget from the
// most derived one up, so every form, the main window included, is answered here.
QAccessibleInterface* FormAccessible(const QString& ClassName, QObject* Object) {
  if (ClassName != QLatin1String(TForm::staticMetaObject.className())) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Window);
}

}  // namespace

TForm::TForm() : QWidget(nullptr, Qt::Window) {
  [[maybe_unused]] static const bool FactoryInstalled = (QAccessible::installFactory(&FormAccessible), true);
  // The colour of a button face, which the child controls take over as their own.
  QPalette Face = palette();
  Face.setColor(QPalette::Window, Face.color(QPalette::Button));
  setPalette(Face);
  // Taskbars name a window by its icon text: the application's title, not the caption.
  setWindowIconText(Application().Title());
}

void TForm::SetOuterHeight(int Height) {
  outer_size_ = QSize(outer_size_.isValid() ? outer_size_.width() : frameGeometry().width(), Height);
  KeepOuterSize();
}

void TForm::SetOuterWidth(int Width) {
  outer_size_ = QSize(Width, outer_size_.isValid() ? outer_size_.height() : frameGeometry().height());
  KeepOuterSize();
}

void TForm::KeepOuterSize() {
  if (!outer_size_.isValid() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  const QSize Client = outer_size_ - (frameGeometry().size() - size());
  // Equal minimum and maximum sizes would keep the border still, but window managers then
  // take away maximize too. Instead the sizes the window manager may choose in the normal
  // state are the base size plus whole increments, within the minimum and maximum: with an
  // increment as large as the largest X window, only the base size is left. A maximized
  // window ignores the increments and fills the work area.
  setMinimumSize(Client);
  setMaximumSize(kLargestWindowSize, kLargestWindowSize);
  setBaseSize(Client);
  setSizeIncrement(kLargestWindowSize, kLargestWindowSize);
  if (size() != Client) resize(Client);
  // QWidget hands its base size and increment to a native window created after they were
  // set only with the next change of a size constraint.
  if (QWindow* Native = windowHandle()) {
    Native->setBaseSize(Client);
    Native->setSizeIncrement(sizeIncrement());
  }
}

bool TForm::event(QEvent* Event) {
  switch (Event->type()) {
    // A restore, or the window manager's frame, which shows up as a move of the client area.
    case QEvent::WindowStateChange:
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
