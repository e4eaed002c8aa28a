#include "platform/gui/message_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace lorvanta {
namespace {

// The width a title bar needs to show Caption whole: the caption in the title font,
// bold as window managers commonly draw it, beside the window menu or icon and up to
// three buttons, each about as wide as the title bar is high, with the caption's
// margins taken as one more of them. Title bars are at most about twice as high as a
// line of their font. QMessageBox leaves only 50 pixels beside the caption, which under
// openbox showed the caption "lorvanta" as "l…".
int CaptionRoom(const QString& Caption) {
  QFont Font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  Font.setBold(true);
  const QFontMetrics Metrics(Font);
  constexpr int kTitleBarSquares = 5;
  return Metrics.horizontalAdvance(Caption) + kTitleBarSquares * 2 * Metrics.height();
}

// QMessageBox fixes its size to its contents whenever it lays itself out: when it is
// shown and at each layout request. The room for the caption is added each time after.
class CaptionedBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  bool event(QEvent* Event) override {
    const bool Handled = QMessageBox::event(Event);
    if (Event->type() == QEvent::LayoutRequest) KeepCaptionRoom();
    return Handled;
  }
  void showEvent(QShowEvent* Event) override {
    QMessageBox::showEvent(Event);
    KeepCaptionRoom();
  }

private:
  void KeepCaptionRoom() {
    const int Room = std::min(CaptionRoom(windowTitle()), screen()->availableGeometry().width());
    if (width() < Room) setFixedWidth(Room);
  }
};

// Centres itself once its size is known, just before it first appears, and again once
// the window manager's frame is known, which on X11 is only after the box is mapped.
class CentredOnScreenBox final : public CaptionedBox {
public:
  using CaptionedBox::CaptionedBox;

protected:
  void showEvent(QShowEvent* Event) override {
    CaptionedBox::showEvent(Event);
    Centre();
  }
  void paintEvent(QPaintEvent* Event) override {
    Centre();
    CaptionedBox::paintEvent(Event);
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
  // Styles that give dialog buttons icons would put one beside "OK"; a system message
  // box shows the word alone.
  Ok->setIcon(QIcon());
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
  CaptionedBox Box(QApplication::activeWindow());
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
