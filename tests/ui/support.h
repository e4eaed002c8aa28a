#pragma once
// What the widget tests share: an application object over a locale the test controls,
// and a watcher that records and dismisses the next application-modal message box.

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/core/locale_settings.h"
#include "platform/gui/application.h"

namespace lorvanta::test {

class FakeLocaleSource final : public LocaleSource {
public:
  std::optional<std::u16string> Decimal = u".";
  std::optional<std::u16string> Thousand = u",";
  std::optional<std::u16string> DecimalSeparator() const override { return Decimal; }
  std::optional<std::u16string> ThousandSeparator() const override { return Thousand; }
};

// The locale behind the test program's TApplication.
FakeLocaleSource& TestLocale();

// Sets the separators and tells the application its locale changed.
void ChangeLocale(std::optional<std::u16string> Decimal, std::optional<std::u16string> Thousand = u",");

struct ShownBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  bool ButtonIcons = false;  // some button shows an icon
  QString DefaultButton;
  Qt::WindowModality Modality = Qt::NonModal;
  QWidget* Owner = nullptr;
  QPoint Centre;  // of the box with its frame
  bool Dismissed = false;  // it went away the way the test asked
};

enum class Dismiss { ClickOk, PressEnter, PressEscape, CloseButton };

// Watches from its construction for up to five seconds. The first message box that is
// the application's active modal widget is recorded and dismissed as asked; a box that
// does not go away is closed by force, so no test waits on it.
class BoxCatcher final : public QObject {
public:
  explicit BoxCatcher(Dismiss How = Dismiss::ClickOk);
  const std::optional<ShownBox>& Box() const { return box_; }

private:
  void Poll();
  Dismiss how_;
  QTimer timer_;
  int polls_left_ = 500;
  QPointer<QMessageBox> seen_;
  bool dismissing_ = false;
  std::optional<ShownBox> box_;
};

// Runs the QTest object Tests inside a TApplication over TestLocale().
int RunTests(QObject& Tests, int argc, char** argv);

}  // namespace lorvanta::test

#define LORVANTA_TEST_MAIN(TestClass)                         \
  int main(int argc, char** argv) {                           \
    TestClass Tests;                                          \
    return lorvanta::test::RunTests(Tests, argc, argv);       \
  }
