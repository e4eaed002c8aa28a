#include "platform/controls.h"

#include "platform/application.h"

namespace lorvanta {

TButton::TButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Application().RunHandler(OnClick);
  });
}

}  // namespace lorvanta
