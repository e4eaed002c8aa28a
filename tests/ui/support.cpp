/*
 * Helpers shared by the UI tests: one process-wide fake locale, which the application is built on
 * and ChangeLocale rewrites. A catcher whose timer records and then dismisses the next modal
 * message box. The entry point that sets the floating-point environment and builds the application
 * before it runs a test object.
 */
#include "support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "platform/core/fp_environment.h"

namespace lorvanta::test {

FakeLocaleSource& TestLocale() {
  // A function-local static, so the application and ChangeLocale share one object that lives until
  // the process exits.
  static FakeLocaleSource Locale;
  return Locale;
}

void ChangeLocale(std::optional<std::u16string> Decimal, std::optional<std::u16string> Thousand) {
  TestLocale().Decimal = std::move(Decimal);
  TestLocale().Thousand = std::move(Thousand);
  QEvent Change(QEvent::LocaleChange);
  // sendEvent delivers synchronously, so the application has handled the change by the time this
  // returns.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &Change);
}

BoxCatcher::BoxCatcher(Dismiss How) : how_(How) {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &BoxCatcher::Poll);
  timer_.start();
}

void BoxCatcher::Poll() {
  // Polling is bounded; once the count runs out, the timer stops whether or not a box appeared.
  if (--polls_left_ < 0) {
    timer_.stop();
    return;
  }
  if (dismissing_) {
    // Still open after the dismissal was sent: record the fault and close it by force.
    if (seen_ && seen_->isVisible()) {
      box_->Dismissed = false;
      seen_->done(0);
    }
    timer_.stop();
    return;
  }
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!Box || !Box->isVisible()) return;
  seen_ = Box;
  dismissing_ = true;
  ShownBox Shown;
  Shown.Title = Box->windowTitle();
  Shown.Text = Box->text();
  Shown.Icon = Box->icon();
  for (QAbstractButton* Button : Box->buttons()) {
    Shown.Buttons << Button->text();
    Shown.ButtonIcons = Shown.ButtonIcons || !Button->icon().isNull();
  }
  if (Box->defaultButton()) Shown.DefaultButton = Box->defaultButton()->text();
  Shown.Modality = Box->windowModality();
  Shown.Owner = Box->parentWidget();
  Shown.Centre = Box->frameGeometry().center();
  Shown.Dismissed = true;
  // Recorded as it was shown, before any dismissal closes the box.
  box_ = Shown;
  switch (how_) {
    case Dismiss::ClickOk:
      if (QAbstractButton* Ok = Box->button(QMessageBox::Ok)) Ok->click();
      break;
    case Dismiss::PressEnter:
      QTest::keyClick(Box, Qt::Key_Return);
      break;
    case Dismiss::PressEscape:
      QTest::keyClick(Box, Qt::Key_Escape);
      break;
    case Dismiss::CloseButton:
      Box->close();
      break;
  }
}

int RunTests(QObject& Tests, int argc, char** argv) {
  SetCalculationFpEnvironment();
  TApplication App(argv[0], TestLocale());
  return QTest::qExec(&Tests, argc, argv);
}

}  // namespace lorvanta::test
