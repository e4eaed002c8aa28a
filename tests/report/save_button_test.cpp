// The Save button on the real main window: the report as the fields stand, and every
// failure a user can meet shown in the error box, after which the button still works.
//
// Run twice: as root, and through run-copied.sh as a user for whom permission bits
// count; each run skips the cases that need the other.

#include <QMessageBox>
#include <QTest>

#include "report_expectations.h"
#include "save_failures.h"
#include "support.h"
#include "ui/main_form.h"

using namespace lorvanta;
using namespace lorvanta::testing;
using lorvanta::test::BoxCatcher;

namespace {

QStringList FieldTexts(const TMainForm& Form) {
  return {Form.RefOmega0Edit->text(), Form.RefValueEdit->text(), Form.RefShiftEdit->text(),
          Form.ObsOmega0Edit->text(), Form.CenterPPMEdit->text(), Form.FnameEdit->text()};
}

// The typical road up to the click: three reference texts, the measurement's carrier,
// Enter, and the report's path.
void Calculate(TMainForm& Form, const QString& ReportPath) {
  Form.RefOmega0Edit->setText(QStringLiteral("150.0"));
  Form.RefValueEdit->setText(QStringLiteral("37.8"));
  Form.RefShiftEdit->setText(QStringLiteral("0.0"));
  Form.ObsOmega0Edit->setText(QStringLiteral("150.2"));
  QTest::keyClick(Form.ObsOmega0Edit, Qt::Key_Return);
  QCOMPARE(Form.CenterPPMEdit->text(), QStringLiteral("1295.5"));
  QVERIFY(Form.SaveBTN->isEnabled());
  Form.FnameEdit->setText(ReportPath);
}

QString Q(const std::string& Utf8) { return QString::fromStdString(Utf8); }

}  // namespace

class SaveButtonTest : public QObject {
  Q_OBJECT

private slots:
  // Pressed by the mouse, or with the focus by Space, Return or the keypad's Enter.
  void reportHoldsTheFieldsAsTheyStandAndNothingIsShown_data() {
    QTest::addColumn<int>("Key");
    QTest::newRow("mouse") << 0;
    QTest::newRow("Space") << int{Qt::Key_Space};
    QTest::newRow("Return") << int{Qt::Key_Return};
    QTest::newRow("keypad Enter") << int{Qt::Key_Enter};
  }

  void reportHoldsTheFieldsAsTheyStandAndNothingIsShown() {
    QFETCH(int, Key);
    const TemporaryFolder Folder;
    TMainForm Form;
    Form.show();
    Calculate(Form, Q(Folder / "Shift.txt"));
    // Edited after the calculation: written as they now stand, beside the old result.
    Form.RefValueEdit->setText(QStringLiteral("40.0"));
    Form.ObsOmega0Edit->setText(QString());
    const QStringList Before = FieldTexts(Form);

    const BoxCatcher Catcher;
    if (Key == 0) {
      QTest::mouseClick(Form.SaveBTN, Qt::LeftButton);
    } else {
      Form.SaveBTN->setFocus(Qt::TabFocusReason);
      const Qt::KeyboardModifiers Modifiers = Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
      QTest::keyClick(Form.SaveBTN, static_cast<Qt::Key>(Key), Modifiers);
    }

    QVERIFY(!Catcher.Box().has_value());
    QCOMPARE(ReadWholeFile(Folder / "Shift.txt"),
             ExpectedReport(Labels932, {"150.0", "40.0", "0.0", "", "1295.5"}));
    QCOMPARE(FieldTexts(Form), Before);
    QVERIFY(Form.SaveBTN->isEnabled());
  }

  void failureIsShownAndTheNextPressStartsOver_data() {
    QTest::addColumn<int>("Index");
    for (std::size_t Index = 0; Index < SaveFailures().size(); ++Index)
      QTest::newRow(SaveFailures()[Index].Name) << static_cast<int>(Index);
  }

  void failureIsShownAndTheNextPressStartsOver() {
    QFETCH(int, Index);
    const SaveFailure& Failure = SaveFailures()[static_cast<std::size_t>(Index)];
    const TemporaryFolder Folder;
    const ScopedCurrentDirectory InFolder(Folder.Path());
    const SaveSituation Situation = Failure.Make(Folder);
    if (!Situation.Unavailable.empty()) QSKIP(Situation.Unavailable.c_str());
    TMainForm Form;
    Form.show();
    Calculate(Form, QString::fromStdU16String(Situation.Path));
    const QStringList Before = FieldTexts(Form);
    const auto FilesBefore = Snapshot(Situation.WatchedFolder);

    std::optional<lorvanta::test::ShownBox> Box;
    {
      const auto Entered = Situation.Enter();
      const BoxCatcher Catcher;
      QTest::mouseClick(Form.SaveBTN, Qt::LeftButton);
      Box = Catcher.Box();
    }

    QVERIFY(Box.has_value());
    // Every message of the table ends above ".", so the box appends one.
    QCOMPARE(Box->Text, QString::fromStdU16String(Failure.Message + u"."));
    QCOMPARE(Box->Icon, QMessageBox::Critical);
    QVERIFY(Snapshot(Situation.WatchedFolder) == FilesBefore);
    QCOMPARE(FieldTexts(Form), Before);
    QVERIFY(Form.SaveBTN->isEnabled());

    Form.FnameEdit->setText(Q(Folder / "again.txt"));
    const BoxCatcher Again;
    QTest::mouseClick(Form.SaveBTN, Qt::LeftButton);
    QVERIFY(!Again.Box().has_value());
    QCOMPARE(ReadWholeFile(Folder / "again.txt"), ExpectedReport(Labels932, TypicalValues));
  }
};

LORVANTA_TEST_MAIN(SaveButtonTest)
#include "save_button_test.moc"
