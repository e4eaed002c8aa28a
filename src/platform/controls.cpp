#include "platform/controls.h"

#include "platform/application.h"

namespace lorvanta {

bool TLabel::event(QEvent* Event) {
  if (Event->type() == QEvent::Polish || Event->type() == QEvent::FontChange) resize(sizeHint());
  return QLabel::event(Event);
}

TButton::TButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Application().RunHandler(OnClick);
  });
}

}  // namespace lorvanta
