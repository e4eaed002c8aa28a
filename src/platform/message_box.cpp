#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QPaintEvent>
#include <QShowEvent>

namespace lorvanta {
namespace {

// Centres itself once its size is known, just before it first appears, and again once
// the window manager's frame is known, which on X11 is only after the box is mapped.
class CentredOnScreenBox final : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* Event) override {
    QMessageBox::showEvent(Event);
    Centre();
  }
  void paintEvent(QPaintEvent* Event) override {
    Centre();
    QMessageBox::paintEvent(Event);
  }

private:
  void Centre() {
    QRect Frame = frameGeometry();
    if (Frame.size() == centred_size_) return;
    centred_size_ = Frame.size();
    Frame.moveCenter(parentWidget()->screen()->availableGeometry().center());
    move(Frame.topLeft());
  }
  QSize centred_size_;
};

void Prepare(QMessageBox& Box, const QString& Text) {
  Box.setWindowTitle(QCoreApplication::applicationName());
  Box.setText(Text);
  Box.setTextFormat(Qt::PlainText);
  QPushButton* Ok = Box.addButton(QMessageBox::Ok);
  Box.setDefaultButton(Ok);
  Box.setEscapeButton(Ok);
  Box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

QString ErrorBoxText(const QString& Message) {
  if (!Message.isEmpty() && Message.back().unicode() > u'.') return Message + u'.';
  return Message;
}

void ShowErrorBox(const QString& Message) {
  QMessageBox Box(QApplication::activeWindow());
  Prepare(Box, ErrorBoxText(Message));
  Box.setIcon(QMessageBox::Critical);
  Box.exec();
}

void ShowMessage(QWidget& Owner, const QString& Text) {
  CentredOnScreenBox Box(&Owner);
  Prepare(Box, Text);
  Box.setIcon(QMessageBox::NoIcon);
  Box.exec();
}

}  // namespace lorvanta
