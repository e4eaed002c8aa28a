// The settings file seen from the real main window: FormCreate loads the five texts,
// a close request stores them, and a store that fails keeps the window open.
//
// Runs through run-copied.sh: the settings file is the test program's own, beside its
// copy in a folder of the test's, and permission bits count (not root).

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>

#include "support.h"
#include "ui/main_form.h"

using namespace lorvanta;
using lorvanta::test::BoxCatcher;

namespace {

// The settings path worked out another way: the test program has no extension.
QString SettingsFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".ini"); }

// Gives an empty array when the file cannot be opened, so a missing settings file compares equal
// to the empty Old of the folder-not-writable row.
QByteArray ReadSettings() {
  QFile File(SettingsFile());
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A failed check here returns only from this helper; Qt still records the failure against the
// running test function.
void WriteSettings(const QByteArray& Bytes) {
  QFile File(SettingsFile());
  QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(File.write(Bytes), Bytes.size());
}

// The order here is the order of kDefaults, of the data rows and of the indexes in SetFieldTexts:
// RefOmega0, RefValue, RefShift, ObsOmega0, then the output file name.
QStringList FieldTexts(const TMainForm& Form) {
  return {Form.RefOmega0Edit->text(), Form.RefValueEdit->text(), Form.RefShiftEdit->text(),
          Form.ObsOmega0Edit->text(), Form.FnameEdit->text()};
}

// Texts must hold at least five entries, taken by index in the same order FieldTexts reads them.
void SetFieldTexts(TMainForm& Form, const QStringList& Texts) {
  Form.RefOmega0Edit->setText(Texts[0]);
  Form.RefValueEdit->setText(Texts[1]);
  Form.RefShiftEdit->setText(Texts[2]);
  Form.ObsOmega0Edit->setText(Texts[3]);
  Form.FnameEdit->setText(Texts[4]);
}

// What the five fields show when the settings file or a key is missing; a row that stores only
// some keys gets these for the rest.
const QStringList kDefaults{"150.0", "0.0", "0.0", "150.0", "d:\\Shift.txt"};

enum class Restriction { ReadOnlyFile, FolderNotWritable };

// ReadOnlyFile switches the settings file between 0444 and 0644, FolderNotWritable the program's
// folder between 0555 and 0755. chmod fails on a missing file, so ReadOnlyFile is only used once
// the file exists.
void Restrict(Restriction What, bool On) {
  const QString Path = What == Restriction::ReadOnlyFile ? SettingsFile() : QCoreApplication::applicationDirPath();
  const mode_t Mode = What == Restriction::ReadOnlyFile ? (On ? 0444 : 0644) : (On ? 0555 : 0755);
  QCOMPARE(::chmod(QFile::encodeName(Path).constData(), Mode), 0);
}

}  // namespace

// Lets Restriction travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Restriction)

class FormSettingsTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    if (::geteuid() == 0) QSKIP("permission bits do not stop root; run through run-copied.sh");
  }

  // Gives the owner full rights on the folder again, in case an earlier test stopped while it was
  // 0555, and removes the settings file so each test starts with none.
  void init() {
    QFile::setPermissions(QCoreApplication::applicationDirPath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(SettingsFile());
  }

  void firstRunShowsTheDefaultsAndCreatesNoFile() {
    // Listed before the form exists, so any file its construction wrote would show up in the
    // comparison below.
    const QStringList Before = QDir(QCoreApplication::applicationDirPath()).entryList(QDir::Files);
    TMainForm Form;
    QCOMPARE(FieldTexts(Form), kDefaults);
    // CenterPPMEdit is not one of the stored texts and starts empty.
    QCOMPARE(Form.CenterPPMEdit->text(), QString());
    QCOMPARE(QDir(QCoreApplication::applicationDirPath()).entryList(QDir::Files), Before);
  }

  // "only the File section" shows the four missing Value keys falling back to kDefaults. "empty
  // value and letters" shows lower-case names matching, an empty value loading as empty rather
  // than as the default, and a non-number loading unchanged.
  void loadsTheStoredTexts_data() {
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<QStringList>("Texts");
    QTest::newRow("all five") << QByteArray("[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=77.0\r\n"
                                            "ObsOmega0=400.2\r\n[File]\r\nOutPutFile=/home/山田/shift.txt\r\n")
                              << QStringList{"400.13", "4.7", "77.0", "400.2", u"/home/山田/shift.txt"_qs};
    QTest::newRow("only the File section") << QByteArray("[File]\nOutPutFile=/data/x.txt\n")
                                           << QStringList{"150.0", "0.0", "0.0", "150.0", "/data/x.txt"};
    QTest::newRow("empty value and letters") << QByteArray("[value]\r\nrefvalue=\r\nObsOmega0=abc\r\n")
                                             << QStringList{"150.0", "", "0.0", "abc", "d:\\Shift.txt"};
  }

  void loadsTheStoredTexts() {
    QFETCH(QByteArray, File);
    QFETCH(QStringList, Texts);
    WriteSettings(File);
    TMainForm Form;
    QCOMPARE(FieldTexts(Form), Texts);
    // Loading must leave the file byte for byte as written.
    QCOMPARE(ReadSettings(), File);
  }

  void closeStoresTheFiveTextsAndCloses() {
    TMainForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    SetFieldTexts(Form, {"400.13", "4.7", "", "400.2", u"/home/山田/shift.txt"_qs});
    // CenterPPMEdit gets a text only to show it is not stored: the expected file has no key for
    // it.
    Form.CenterPPMEdit->setText("1295.5");

    QVERIFY(Form.close());

    QVERIFY(!Form.isVisible());
    // A new file gets CRLF line ends, the Value section before the File section, and an empty
    // RefShift stored as "RefShift=".
    QCOMPARE(ReadSettings(), QByteArray("[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=\r\n"
                                        "ObsOmega0=400.2\r\n[File]\r\nOutPutFile=/home/山田/shift.txt\r\n"));
    // A second form loads what the close stored.
    TMainForm Next;
    QCOMPARE(FieldTexts(Next), (QStringList{"400.13", "4.7", "", "400.2", u"/home/山田/shift.txt"_qs}));
  }

  void failedStoreKeepsTheWindowOpen_data() {
    QTest::addColumn<Restriction>("What");
    QTest::newRow("read-only file") << Restriction::ReadOnlyFile;
    QTest::newRow("folder not writable, no file yet") << Restriction::FolderNotWritable;
  }

  void failedStoreKeepsTheWindowOpen() {
    QFETCH(Restriction, What);
    // A folder that refuses a new file still lets an existing file be written.
    const bool FileExists = What == Restriction::ReadOnlyFile;
    // The comment line and the Other section are there to show they survive a store.
    const QByteArray Old = FileExists ? QByteArray("; kept\r\n[Value]\r\nRefOmega0=1\r\nRefValue=2\r\nRefShift=3\r\n"
                                                   "ObsOmega0=4\r\n[File]\r\nOutPutFile=5\r\n[Other]\r\nKey=kept\r\n")
                                      : QByteArray();
    if (FileExists) WriteSettings(Old);
    TMainForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    const QStringList New{"10", "20", "30", "40", "50"};
    SetFieldTexts(Form, New);
    // Restricted only after the form has loaded and the new texts are set, so only the store meets
    // the refusal.
    Restrict(What, true);

    // Every close request runs the whole store again, and fails again.
    for (int Attempt = 1; Attempt <= 2; ++Attempt) {
      // A fresh catcher each attempt, so a box from the first attempt cannot satisfy the second.
      BoxCatcher Catcher;
      QVERIFY(!Form.close());
      QVERIFY(Catcher.Box().has_value());
      // The message is the settings path followed by a fixed suffix.
      QCOMPARE(Catcher.Box()->Text, SettingsFile() + u" に書き込めません."_qs);
      QCOMPARE(Catcher.Box()->Title, Application().Title());
      QCOMPARE(Catcher.Box()->Icon, QMessageBox::Critical);
      QVERIFY(Form.isVisible());
      QCOMPARE(FieldTexts(Form), New);
      // Nothing was written: the old bytes remain, or, with no file before, ReadSettings still
      // gives an empty array.
      QCOMPARE(ReadSettings(), Old);
      // Hidden entries are listed too, so a leftover temporary whose name holds ".ini" would be
      // counted; only the settings file itself may remain.
      QCOMPARE(QDir(QCoreApplication::applicationDirPath()).entryList(QDir::Files | QDir::Hidden).filter(".ini"),
               FileExists ? QStringList{QFileInfo(SettingsFile()).fileName()} : QStringList());
    }

    // With the refusal lifted, the same form's close stores the new texts. Into an existing file
    // they go in place, keeping the comment and the Other section.
    Restrict(What, false);
    QVERIFY(Form.close());
    QVERIFY(!Form.isVisible());
    QCOMPARE(ReadSettings(), FileExists ? QByteArray("; kept\r\n[Value]\r\nRefOmega0=10\r\nRefValue=20\r\nRefShift=30\r\n"
                                                     "ObsOmega0=40\r\n[File]\r\nOutPutFile=50\r\n[Other]\r\nKey=kept\r\n")
                                        : QByteArray("[Value]\r\nRefOmega0=10\r\nRefValue=20\r\nRefShift=30\r\n"
                                                     "ObsOmega0=40\r\n[File]\r\nOutPutFile=50\r\n"));
  }

  // The file is writable but the folder takes no new file, and the store still succeeds. Keys
  // missing from Value are added after its last key, before Other, and the missing File section
  // goes at the end.
  void writableFileInAFolderThatRefusesNewFilesIsStoredAndTheWindowCloses() {
    const QByteArray Old("; kept\r\n[Value]\r\nRefOmega0=1\r\n[Other]\r\nKey=kept\r\n");
    WriteSettings(Old);
    TMainForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    SetFieldTexts(Form, {"10", "20", "30", "40", "50"});
    Restrict(Restriction::FolderNotWritable, true);

    const BoxCatcher Catcher;
    QVERIFY(Form.close());

    // Lifted before the checks, so a failing check, which returns from the test, does not leave
    // the folder read-only.
    Restrict(Restriction::FolderNotWritable, false);
    QVERIFY(!Catcher.Box().has_value());
    QVERIFY(!Form.isVisible());
    QCOMPARE(ReadSettings(), QByteArray("; kept\r\n[Value]\r\nRefOmega0=10\r\nRefValue=20\r\nRefShift=30\r\n"
                                        "ObsOmega0=40\r\n[Other]\r\nKey=kept\r\n[File]\r\nOutPutFile=50\r\n"));
    // Exactly one .ini name: no temporary file is left beside the settings file.
    QCOMPARE(QDir(QCoreApplication::applicationDirPath()).entryList(QDir::Files | QDir::Hidden).filter(".ini"),
             QStringList{QFileInfo(SettingsFile()).fileName()});
  }
};

LORVANTA_TEST_MAIN(FormSettingsTest)

#include "form_settings_test.moc"
