// What a screen reader hears of the main window: a frame named by its caption, and
// each field by its own label's text, with that label as the field's label relation
// and its unit as description.

#include <QAccessible>
#include <QSet>

#include "support.h"
#include "ui/main_form.h"

using namespace lorvanta;

class AccessibilityTest final : public QObject {
  Q_OBJECT

private slots:
  // QAccessible::Window is what AT-SPI calls a frame.
  void WindowIsAFrameNamedByItsCaption() {
    TMainForm Form;
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(&Form);
    QVERIFY(Accessible);
    QCOMPARE(Accessible->role(), QAccessible::Window);
    QCOMPARE(Accessible->text(QAccessible::Name), Form.windowTitle());
    QVERIFY(!Form.windowTitle().isEmpty());
  }

  void FieldIsNamedByItsLabel_data() {
    QTest::addColumn<QString>("Label");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Description");
    const auto Row = [](const char* Field, const char* Label, const char16_t* Name, const char* Description) {
      QTest::newRow(Field) << QString::fromLatin1(Label) << QString::fromUtf16(Name) << QString::fromLatin1(Description);
    };
    Row("RefOmega0Edit", "Label1", u"Ref信号測定時の中心周波数 = ", "MHz");
    Row("RefValueEdit", "Label2", u"Ref信号が中心から何ppmにでたか = ", "ppm");
    Row("RefShiftEdit", "Label4", u"Ref信号の化学シフト値 = ", "ppm");
    Row("ObsOmega0Edit", "Label6", u"測定時の中心周波数 = ", "MHz");
    Row("CenterPPMEdit", "Label9", u"測定中心の化学シフト値 = ", "ppm");
    Row("FnameEdit", "Label12", u"ファイル名 =", "");
  }
  void FieldIsNamedByItsLabel() {
    const QString Field = QString::fromLatin1(QTest::currentDataTag());
    QFETCH(QString, Label);
    QFETCH(QString, Name);
    QFETCH(QString, Description);
    TMainForm Form;
    auto* Edit = Form.findChild<TEdit*>(Field);
    auto* Caption = Form.findChild<TLabel*>(Label);
    QVERIFY(Edit && Caption);
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Edit);
    QVERIFY(Accessible);
    QCOMPARE(Accessible->text(QAccessible::Name), Name);
    QCOMPARE(Accessible->text(QAccessible::Description), Description);
    // Labelled by its label (Qt adds the group box as a second label).
    QList<QObject*> Labels;
    for (const auto& [Other, Relation] : Accessible->relations(QAccessible::Label)) Labels.append(Other->object());
    QVERIFY(Labels.contains(Caption));
    // The label's visible text stays its design text.
    QCOMPARE(Caption->text(), Name);
    QCOMPARE(Caption->buddy(), Edit);
  }

  // Six fields, six names, none of them the title of the group the field lies in.
  void NamesAreDistinctAndNoGroupTitle() {
    TMainForm Form;
    QSet<QString> Names;
    const QList<TEdit*> Fields = Form.findChildren<TEdit*>();
    QCOMPARE(Fields.size(), 6);
    for (TEdit* Field : Fields) {
      const QString Name = QAccessible::queryAccessibleInterface(Field)->text(QAccessible::Name);
      QVERIFY2(!Name.trimmed().isEmpty(), qPrintable(Field->objectName()));
      for (const TGroupBox* Group : Form.findChildren<TGroupBox*>()) {
        QVERIFY2(Name != Group->title(), qPrintable(Field->objectName() + ": " + Name));
      }
      Names.insert(Name);
    }
    QCOMPARE(Names.size(), 6);
  }
};

LORVANTA_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
