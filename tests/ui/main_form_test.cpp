// The main window on real widgets: its controls against the form design, what each
// field lets through, the calculation on Enter and its message box.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "files/settings_file.h"
#include "support.h"
#include "ui/main_form.h"

using namespace lorvanta;
using lorvanta::test::BoxCatcher;
using lorvanta::test::Dismiss;

namespace {

// One keystroke as the window system delivers it.
struct Stroke {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  QString Text;
};
using Strokes = QList<Stroke>;

// Printable characters, one keystroke each.
Strokes Typed(const QString& Text) {
  Strokes Result;
  for (const QChar C : Text) {
    // Qt's key code for an ASCII letter is its upper-case code point, so 'e' gives Qt::Key_E, and
    // '-' (0x2D) gives Qt::Key_Minus. A character from 0x80 up, such as a full-width digit, gets
    // Qt::Key_unknown and reaches the field only through its text.
    const auto Key = C.unicode() < 0x80 ? static_cast<Qt::Key>(C.toUpper().unicode()) : Qt::Key_unknown;
    Result.append({Key, Qt::NoModifier, QString(C)});
  }
  return Result;
}
// A stroke with empty text. Send fills in the control character the window system would attach.
// Stroke lists join with + into sequences.
Strokes Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { return {{K, Modifiers, QString()}}; }
Strokes Ctrl(Qt::Key K) { return Key(K, Qt::ControlModifier); }

// The text QTest would give the key: what the window system sends with it.
void Send(QWidget* Target, const Stroke& S) {
  QString Text = S.Text;
  // With no text given, Send supplies the control character for the key: Backspace carries 8,
  // Return and Enter carry 13, Delete carries 127.
  if (Text.isEmpty() && S.Key == Qt::Key_Backspace) Text = QChar(8);
  if (Text.isEmpty() && (S.Key == Qt::Key_Return || S.Key == Qt::Key_Enter)) Text = QChar(13);
  if (Text.isEmpty() && S.Key == Qt::Key_Delete) Text = QChar(127);
  // A Ctrl+letter chord carries the letter's control code. Ctrl+H gives 0x48 - 0x41 + 1 = 8, the
  // same code as Backspace, and Ctrl+V gives 22.
  if (Text.isEmpty() && S.Key >= Qt::Key_A && S.Key <= Qt::Key_Z && (S.Modifiers & Qt::ControlModifier)) {
    Text = QChar(S.Key - Qt::Key_A + 1);
  }
  // Press and release carry the same key, modifiers and text. sendEvent delivers each one
  // synchronously, so the field has handled both before Send returns.
  QKeyEvent Press(QEvent::KeyPress, S.Key, S.Modifiers, Text);
  QApplication::sendEvent(Target, &Press);
  QKeyEvent Release(QEvent::KeyRelease, S.Key, S.Modifiers, Text);
  QApplication::sendEvent(Target, &Release);
}

// A group box's frame as the window draws it, in the box's own coordinates, found in a
// picture of the box by where it differs from the background above the frame's top line.
// The caption is looked for in the rows down to 12 below that line, where the controls
// do not reach into its columns.
struct DrawnFrame {
  int TopLine = -1;     // the frame's top line, first row
  QRect Inside;         // what the four lines enclose
  // Equals the picture width when the top line runs unbroken from the left edge.
  int CaptionGap = -1;  // where the top line breaks for the caption
  // Stays -1 when no dark pixel lies right of the gap. InkTop and InkBottom then stay -1 as well.
  int CaptionInk = -1;  // the caption's first column of ink
  int InkTop = -1;      // the caption's rows of ink
  int InkBottom = -1;
};

DrawnFrame FindFrame(const QImage& Picture) {
  const int W = Picture.width();
  const int H = Picture.height();
  // Right of every control and of the caption: only the frame's lines cross this column.
  const int ClearColumn = W - 6;
  // The background is sampled at row 0 of the clear column, above the top line. Every "drawn" test
  // compares a pixel's grey level against it.
  const int Background = qGray(Picture.pixel(ClearColumn, 0));
  // A faint tint over the inside, as some styles lay one, is not a line.
  auto Drawn = [&](int X, int Y) { return qAbs(qGray(Picture.pixel(X, Y)) - Background) > 8; };
  DrawnFrame Frame;
  // Walks down the clear column to the first drawn row. If no row is drawn, TopLine ends up as H.
  int Y = 0;
  while (Y < H && !Drawn(ClearColumn, Y)) ++Y;
  Frame.TopLine = Y;
  while (Y < H && Drawn(ClearColumn, Y)) ++Y;
  // After the line's rows are skipped, this is the first row below them. A line two rows thick
  // starting at row 8 gives InsideTop 10.
  const int InsideTop = Y;
  // Walks up from the last row, past the bottom line's rows, to the last clear row above them.
  int Bottom = H - 1;
  while (Bottom > InsideTop && Drawn(ClearColumn, Bottom)) --Bottom;
  // The first row inside is clear of controls and of the caption at both ends.
  int Left = 0;
  while (Left < W && Drawn(Left, InsideTop)) ++Left;
  // Left and Right stop at the first undrawn pixel inward from each edge along the first inside
  // row, which lies just inside the side lines.
  int Right = W - 1;
  while (Right > Left && Drawn(Right, InsideTop)) --Right;
  Frame.Inside = QRect(QPoint(Left, InsideTop), QPoint(Right, Bottom));
  // The left corner and the start of the top line are drawn. The first undrawn pixel along that
  // row is therefore the break left open for the caption.
  int X = 0;
  while (X < W && Drawn(X, Frame.TopLine)) ++X;
  Frame.CaptionGap = X;
  // Ink: clearly darker than the background, as text is and the light line is not.
  const int Dark = Background - 64;
  const int CaptionRows = std::min(H, InsideTop + 12);
  // Scans columns rightward from the gap. The first column holding any ink pixel in the caption
  // rows becomes CaptionInk, and the outer loop then stops.
  for (int Column = Frame.CaptionGap; Column < W && Frame.CaptionInk < 0; ++Column) {
    for (int Row = 0; Row < CaptionRows; ++Row) {
      if (qGray(Picture.pixel(Column, Row)) < Dark) Frame.CaptionInk = Column;
    }
  }
  // Within the 12 columns starting at the first ink, the first and last rows holding ink give the
  // caption's vertical extent.
  for (int Row = 0; Row < CaptionRows && Frame.CaptionInk >= 0; ++Row) {
    for (int Column = Frame.CaptionInk; Column < std::min(W, Frame.CaptionInk + 12); ++Column) {
      if (qGray(Picture.pixel(Column, Row)) >= Dark) continue;
      if (Frame.InkTop < 0) Frame.InkTop = Row;
      Frame.InkBottom = Row;
    }
  }
  return Frame;
}

}  // namespace

// Registers both types with Qt's meta-type system, so they can serve as QTest data columns and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Strokes)
Q_DECLARE_METATYPE(Dismiss)

class MainFormTest final : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainForm> Form;

  // Finds the field by object name, searching the whole widget tree, and yields null when no field
  // has that name.
  TEdit* Field(const QString& Name) const { return Form->findChild<TEdit*>(Name); }
  // The four calculation inputs in order a, b, c, f, as the "1e309 as …" rows name them.
  void SetInputs(const QString& A, const QString& B, const QString& C, const QString& F) {
    Form->RefOmega0Edit->setText(A);
    Form->RefValueEdit->setText(B);
    Form->RefShiftEdit->setText(C);
    Form->ObsOmega0Edit->setText(F);
  }
  // Enter in ObsOmega0Edit; the message box it may open is recorded and dismissed.
  std::optional<test::ShownBox> PressEnterInObsOmega0Edit(Dismiss How = Dismiss::ClickOk) {
    // The catcher is set up before the keystroke, so a box that the Enter handler opens while Send
    // runs is recorded and dismissed the way How asks.
    BoxCatcher Catcher(How);
    Send(Form->ObsOmega0Edit, Key(Qt::Key_Return).front());
    // An empty result means the Enter opened no box.
    return Catcher.Box();
  }

private slots:
  void init() {
    // Each test function, and each data row, gets a fresh form. Showing it and waiting for
    // exposure gives grab, focus and geometry a mapped window to work on.
    Form = std::make_unique<TMainForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }
  void cleanup() {
    Form.reset();
    // Puts the separators back to '.' and ','. Without this, the locale change in
    // LocaleChangeTakesEffectOnNextCalculation would carry over into later tests.
    test::ChangeLocale(u".", u",");
  }

  // No settings file beside the test program: the window starts as on a first run, with
  // the settings' defaults in place of the design texts 37.8 and 150.2.
  void initTestCase() { QFile::remove(QString::fromStdString(SettingsPath())); }

  void Controls_data() {
    QTest::addColumn<QString>("Class");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QRect>("Place");
    QTest::addColumn<QString>("Text");
    auto Row = [](const char* Name, const char* Class, const char* Parent, QRect Place, const char16_t* Text) {
      QTest::newRow(Name) << QString::fromLatin1(Class) << QString::fromLatin1(Parent) << Place
                          << QString::fromUtf16(Text);
    };
    // The 485 width here and the whole rectangle of GroupBox3 below are replaced in Controls by
    // values taken from the client size.
    Row("GroupBox1", "lorvanta::TGroupBox", "MainForm", {0, 0, 485, 137}, u" Reference信号の情報 ");
    Row("Label1", "lorvanta::TLabel", "GroupBox1", {16, 32, 259, 19}, u"Ref信号測定時の中心周波数 = ");
    Row("Label2", "lorvanta::TLabel", "GroupBox1", {16, 64, 302, 19}, u"Ref信号が中心から何ppmにでたか = ");
    Row("Label3", "lorvanta::TLabel", "GroupBox1", {432, 68, 32, 19}, u"ppm");
    Row("Label4", "lorvanta::TLabel", "GroupBox1", {16, 96, 208, 19}, u"Ref信号の化学シフト値 = ");
    Row("Label5", "lorvanta::TLabel", "GroupBox1", {352, 104, 32, 19}, u"ppm");
    Row("Label7", "lorvanta::TLabel", "GroupBox1", {424, 34, 35, 19}, u"MHz");
    Row("RefOmega0Edit", "lorvanta::TEdit", "GroupBox1", {272, 28, 145, 27}, u"150.0");
    Row("RefValueEdit", "lorvanta::TEdit", "GroupBox1", {320, 60, 105, 27}, u"0.0");
    Row("RefShiftEdit", "lorvanta::TEdit", "GroupBox1", {224, 96, 121, 27}, u"0.0");
    Row("GroupBox2", "lorvanta::TGroupBox", "MainForm", {0, 137, 492, 136}, u" 測定の情報 ");
    Row("Label6", "lorvanta::TLabel", "GroupBox2", {16, 32, 193, 19}, u"測定時の中心周波数 = ");
    Row("Label8", "lorvanta::TLabel", "GroupBox2", {360, 40, 35, 19}, u"MHz");
    Row("Label9", "lorvanta::TLabel", "GroupBox2", {16, 96, 218, 19}, u"測定中心の化学シフト値 = ");
    Row("Label10", "lorvanta::TLabel", "GroupBox2", {360, 96, 32, 19}, u"ppm");
    Row("Label11", "lorvanta::TLabel", "GroupBox2", {296, 64, 98, 16}, u"RTNで計算！");
    Row("ObsOmega0Edit", "lorvanta::TEdit", "GroupBox2", {208, 30, 145, 27}, u"150.0");
    Row("CenterPPMEdit", "lorvanta::TEdit", "GroupBox2", {232, 94, 121, 27}, u"");
    Row("GroupBox3", "lorvanta::TGroupBox", "MainForm", {0, 279, 485, 58}, u"テキスト出力");
    Row("Label12", "lorvanta::TLabel", "GroupBox3", {16, 24, 98, 19}, u"ファイル名 =");
    Row("FnameEdit", "lorvanta::TEdit", "GroupBox3", {120, 20, 274, 27}, u"d:\\Shift.txt");
    Row("SaveBTN", "lorvanta::TButton", "GroupBox3", {400, 16, 75, 39}, u"Save");
  }
  void Controls() {
    QFETCH(QString, Class);
    QFETCH(QString, Parent);
    QFETCH(QRect, Place);
    QFETCH(QString, Text);
    const QString Name = QString::fromLatin1(QTest::currentDataTag());
    QWidget* Control = Form->findChild<QWidget*>(Name);
    QVERIFY(Control);
    // className reports the namespace-qualified name, hence the "lorvanta::" prefix in the rows.
    QCOMPARE(QString::fromLatin1(Control->metaObject()->className()), Class);
    QCOMPARE(Control->parentWidget()->objectName(), Parent);
    // GroupBox1 spans the client width from the top, GroupBox3 from the bottom.
    const QSize Client = Form->size();
    // GroupBox1 keeps its design position and height but takes the full client width. GroupBox3 is
    // pinned 58 high against the client's bottom: with a client 337 high, that places it at y 279,
    // its design value.
    if (Name == u"GroupBox1") Place.setWidth(Client.width());
    if (Name == u"GroupBox3") Place = QRect(0, Client.height() - 58, Client.width(), 58);
    if (auto* Label = qobject_cast<QLabel*>(Control)) {
      // A label takes the size of its text: the substitute font's Japanese letters
      // match the design font's widths, its Latin ones are a little wider.
      QCOMPARE(Control->pos(), Place.topLeft());
      QCOMPARE(Label->size(), Label->sizeHint());
    } else {
      QCOMPARE(Control->geometry(), Place);
    }
    // Each control fills Shown from whichever of the four Qt bases it derives from. A control of
    // any other kind would leave Shown empty and fail the comparison.
    QString Shown;
    if (auto* Box = qobject_cast<QGroupBox*>(Control)) Shown = Box->title();
    if (auto* Label = qobject_cast<QLabel*>(Control)) Shown = Label->text();
    if (auto* Edit = qobject_cast<QLineEdit*>(Control)) Shown = Edit->text();
    if (auto* Button = qobject_cast<QPushButton*>(Control)) Shown = Button->text();
    QCOMPARE(Shown, Text);
  }

  void Window() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Lorvanta (Ver. 2) 20230224"));
    // frameGeometry includes the window's decorations, so 500×380 is the outer size, not the
    // client size.
    QCOMPARE(Form->frameGeometry().size(), QSize(500, 380));
    // The border cannot be dragged: the window manager is offered only this client size
    // and multiples of an increment past the largest window.
    const QWindow* Native = Form->windowHandle();
    // Minimum and base size equal the client size. Because the increment overshoots the maximum,
    // the only size the window manager can offer by dragging is the current one.
    QCOMPARE(Native->minimumSize(), Form->size());
    QCOMPARE(Native->baseSize(), Form->size());
    QVERIFY(Form->width() + Native->sizeIncrement().width() > Native->maximumWidth());
    QVERIFY(Form->height() + Native->sizeIncrement().height() > Native->maximumHeight());
    // The title bar still offers maximize and minimize; MaximizeWidensTheAlignedGroupsOnly
    // exercises maximizing.
    QVERIFY(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The 22 controls and nothing else: no menu, toolbar or status bar.
    QCOMPARE(Form->findChildren<QWidget*>().size(), 22);
    // Save stays disabled and the result field empty until a calculation succeeds, as
    // EnterCalculates then checks.
    QVERIFY(!Form->SaveBTN->isEnabled());
    QVERIFY(Form->CenterPPMEdit->text().isEmpty());
  }

  void Fonts_data() {
    QTest::addColumn<int>("PixelSize");
    QTest::addColumn<bool>("Bold");
    QTest::addColumn<bool>("Red");
    QTest::newRow("MainForm") << 12 << false << false;
    for (const char* Name : {"GroupBox1", "GroupBox2", "GroupBox3", "Label1", "Label6", "Label12", "RefOmega0Edit",
                             "CenterPPMEdit", "FnameEdit", "SaveBTN"}) {
      QTest::newRow(Name) << 19 << false << false;
    }
    // Label11 alone is smaller, bold and red.
    QTest::newRow("Label11") << 16 << true << true;
  }
  void Fonts() {
    QFETCH(int, PixelSize);
    QFETCH(bool, Bold);
    QFETCH(bool, Red);
    const QString Name = QString::fromLatin1(QTest::currentDataTag());
    QWidget* Control = Name == u"MainForm" ? Form.get() : Form->findChild<QWidget*>(Name);
    QVERIFY(Control);
    // QFontInfo reports the font actually resolved, not the one requested, so the family check
    // sees any substitute.
    const QFontInfo Font(Control->font());
    QCOMPARE(Font.pixelSize(), PixelSize);
    QCOMPARE(Font.bold(), Bold);
    // The design font where it is installed, else its metric twin with Japanese glyphs.
    QVERIFY2(Font.family() == QStringLiteral(u"ＭＳ Ｐゴシック") || Font.family() == QStringLiteral(u"IPAPGothic"),
             qPrintable(Font.family()));
    // Compares the active foreground colour exactly against Qt::red.
    const QColor Shown = Control->palette().color(QPalette::Active, Control->foregroundRole());
    QCOMPARE(Shown == QColor(Qt::red), Red);
  }

  void TabOrder() {
    // The form must be the active window before Tab presses move focus between its children.
    QApplication::setActiveWindow(Form.get());
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    // Starts at RefOmega0Edit and records eight focus owners, pressing Tab after each one. With
    // six fields, eight steps are enough to show the wrap-around.
    auto Walk = [this] {
      QStringList Visited;
      Form->RefOmega0Edit->setFocus();
      for (int I = 0; I < 8; ++I) {
        Visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      return Visited.join(u' ');
    };
    // Save is skipped while disabled, so Tab from FnameEdit wraps straight back to RefOmega0Edit.
    QCOMPARE(Walk(), QStringLiteral("RefOmega0Edit RefValueEdit RefShiftEdit ObsOmega0Edit CenterPPMEdit FnameEdit "
                                    "RefOmega0Edit RefValueEdit"));
    // Once enabled, Save joins the cycle after FnameEdit.
    Form->SaveBTN->setEnabled(true);
    QCOMPARE(Walk(), QStringLiteral("RefOmega0Edit RefValueEdit RefShiftEdit ObsOmega0Edit CenterPPMEdit FnameEdit "
                                    "SaveBTN RefOmega0Edit"));
  }

  void Keystrokes_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Before");
    QTest::addColumn<Strokes>("Keys");
    QTest::addColumn<QString>("After");
    for (const char* Reference : {"RefOmega0Edit", "RefValueEdit", "RefShiftEdit"}) {
      const QString F = QString::fromLatin1(Reference);
      // Each row's tag takes the form "field: case", and its first column holds the field's name.
      auto Row = [&](const char* What) -> QTestData& { return QTest::addRow("%s: %s", Reference, What) << F; };
      Row("digits, separator and minus") << "" << Typed("-150.0") << "-150.0";
      // None of these characters is taken, and a Tab sent straight to the field inserts nothing
      // either.
      Row("comma, letters, plus, blank, tab") << "1" << Typed(",eE+ x") + Key(Qt::Key_Tab) << "1";
      Row("full-width digits") << "1" << Typed(u"１２"_qs) << "1";
      Row("backspace") << "150.0" << Key(Qt::Key_Backspace) << "150.";
      Row("Enter is discarded") << "150.0" << Key(Qt::Key_Return) + Key(Qt::Key_Enter, Qt::KeypadModifier) << "150.0";
      Row("Ctrl+V pastes nothing") << "150.0" << Ctrl(Qt::Key_V) << "150.0";
      // Shift+Home selects all five characters from the cursor at the end; Ctrl+X still leaves
      // them in place.
      Row("Ctrl+X cuts nothing") << "150.0" << Key(Qt::Key_Home, Qt::ShiftModifier) + Ctrl(Qt::Key_X) << "150.0";
      // Ctrl+A selects nothing here: the "1" typed afterwards goes in at the end, after the cursor
      // left there by setText, instead of replacing the text.
      Row("Ctrl+A and Esc do nothing") << "150.0" << Ctrl(Qt::Key_A) + Key(Qt::Key_Escape) + Typed("1") << "150.01";
      // Traced: Home puts the cursor at 0; Delete drops the '1', leaving "50.0"; Right then '9'
      // gives "590.0"; End then Left puts the cursor before the last '0', and '7' gives "590.70".
      Row("Delete and arrows keep working") << "150.0"
          << Key(Qt::Key_Home) + Key(Qt::Key_Delete) + Key(Qt::Key_Right) + Typed("9") + Key(Qt::Key_End) +
                 Key(Qt::Key_Left) + Typed("7")
          << "590.70";
    }
    auto Row = [](const char* What, const char* Field) -> QTestData& { return QTest::addRow("%s: %s", Field, What) << QString::fromLatin1(Field); };
    Row("digits and separator", "ObsOmega0Edit") << "" << Typed("150.2") << "150.2";
    // Unlike the reference fields, the measurement carrier takes no minus sign.
    Row("minus is discarded", "ObsOmega0Edit") << "150.2" << Typed("-") << "150.2";
    Row("comma, letters, plus, blank", "ObsOmega0Edit") << "1" << Typed(",eE+ x") << "1";
    Row("full-width digits", "ObsOmega0Edit") << "1" << Typed(u"１２"_qs) << "1";
    Row("backspace", "ObsOmega0Edit") << "150.2" << Key(Qt::Key_Backspace) << "150.";
    Row("Ctrl+V pastes nothing", "ObsOmega0Edit") << "150.2" << Ctrl(Qt::Key_V) << "150.2";
    // Two Lefts put the cursor before the '.', so Delete removes the separator: "150.2" becomes
    // "1502".
    Row("Delete and arrows keep working", "ObsOmega0Edit") << "150.2" << Key(Qt::Key_Left) + Key(Qt::Key_Left) + Key(Qt::Key_Delete) << "1502";
    // The result field drops typed characters, Backspace, paste and Enter, yet Delete still
    // removes the character after the cursor.
    Row("digits are discarded", "CenterPPMEdit") << "1295.5" << Typed("12.-") << "1295.5";
    Row("backspace deletes nothing", "CenterPPMEdit") << "1295.5" << Key(Qt::Key_Backspace) << "1295.5";
    Row("Ctrl+V pastes nothing", "CenterPPMEdit") << "1295.5" << Ctrl(Qt::Key_V) << "1295.5";
    Row("Enter is discarded", "CenterPPMEdit") << "1295.5" << Key(Qt::Key_Return) << "1295.5";
    Row("Delete keeps working", "CenterPPMEdit") << "1295.5" << Key(Qt::Key_Home) + Key(Qt::Key_Delete) << "295.5";
    Row("anything may be typed", "FnameEdit") << "" << Typed(u"a,b e+-１"_qs) << u"a,b e+-１"_qs;
    // Appends the "clipboard" text placed there at the start of Keystrokes.
    Row("Ctrl+V pastes", "FnameEdit") << "x" << Ctrl(Qt::Key_V) << "xclipboard";
    // Only in the file-name field does Ctrl+A select everything, so "y" replaces the whole text.
    Row("Ctrl+A selects all", "FnameEdit") << "d:\\Shift.txt" << Ctrl(Qt::Key_A) + Typed("y") << "y";
  }
  void Keystrokes() {
    QFETCH(QString, Field);
    QFETCH(QString, Before);
    QFETCH(Strokes, Keys);
    QFETCH(QString, After);
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    TEdit* Edit = this->Field(Field);
    // setText leaves the cursor at the end, which the rows' traces start from.
    Edit->setText(Before);
    Edit->setFocus();
    BoxCatcher Catcher;
    for (const Stroke& S : Keys) Send(Edit, S);
    QCOMPARE(Edit->text(), After);
    QVERIFY2(!Catcher.Box(), "no keystroke here calculates");
    // The result field stays empty on a fresh form. The exception is the result field's own rows,
    // where it holds After. Together these show that no keystroke set a result.
    QVERIFY(Form->CenterPPMEdit->text() == (Field == u"CenterPPMEdit" ? After : QString()));
  }

  // Ctrl+H types 8, which the filters let through as Backspace: it deletes as the
  // Backspace key does, except in the result field, whose filter drops it.
  void CtrlHDeletesAsBackspace_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Before");
    QTest::addColumn<Strokes>("Keys");
    QTest::addColumn<QString>("After");
    for (const char* Field : {"RefOmega0Edit", "RefValueEdit", "RefShiftEdit", "ObsOmega0Edit", "FnameEdit"}) {
      const QString F = QString::fromLatin1(Field);
      // Deletes the character before the cursor at the end, as Backspace does.
      QTest::addRow("%s: at the end", Field) << F << "150.0" << Ctrl(Qt::Key_H) << "150.";
      // Two Lefts put the cursor after "150"; each Ctrl+H then removes one character before it:
      // "15.0", then "1.0".
      QTest::addRow("%s: twice, mid-text", Field) << F << "150.0"
          << Key(Qt::Key_Left) + Key(Qt::Key_Left) + Ctrl(Qt::Key_H) + Ctrl(Qt::Key_H) << "1.0";
      // Left, then Shift+Home, selects "150."; Ctrl+H deletes the whole selection and leaves "0".
      QTest::addRow("%s: a selection", Field) << F << "150.0"
          << Key(Qt::Key_Left) + Key(Qt::Key_Home, Qt::ShiftModifier) + Ctrl(Qt::Key_H) << "0";
      QTest::addRow("%s: at the start", Field) << F << "150.0" << Key(Qt::Key_Home) + Ctrl(Qt::Key_H) << "150.0";
    }
    // The result field drops code 8 as it drops Backspace itself.
    QTest::newRow("CenterPPMEdit: dropped") << "CenterPPMEdit" << "1295.5" << Ctrl(Qt::Key_H) << "1295.5";
  }
  void CtrlHDeletesAsBackspace() {
    QFETCH(QString, Field);
    QFETCH(QString, Before);
    QFETCH(Strokes, Keys);
    QFETCH(QString, After);
    TEdit* Edit = this->Field(Field);
    Edit->setText(Before);
    Edit->setFocus();
    for (const Stroke& S : Keys) Send(Edit, S);
    QCOMPARE(Edit->text(), After);
  }

  // The layout puts controls from 16 pixels below a group's top, so the frame's top line
  // must run above them; no line of a frame may cross a control.
  void GroupFramesClearTheirControls() {
    for (TGroupBox* Box : {Form->GroupBox1, Form->GroupBox2, Form->GroupBox3}) {
      // The box's geometry is relative to the form, so grabbing that part of the form yields a
      // picture in the box's own coordinates. Those are the coordinates of its children's
      // geometry.
      const DrawnFrame Frame = FindFrame(Form->grab(Box->geometry()).toImage());
      const QString Where = Box->objectName();
      // A TopLine of 0 would mean Background was sampled on the line itself, and an invalid Inside
      // would mean the scan found no enclosed area.
      QVERIFY2(Frame.TopLine > 0 && Frame.Inside.isValid(), qPrintable(Where));
      for (QWidget* Control : Box->findChildren<QWidget*>()) {
        // The control's whole rectangle must lie within what the four lines enclose.
        QVERIFY2(Frame.Inside.contains(Control->geometry()),
                 qPrintable(QStringLiteral("%1 (%2,%3 %4x%5) crosses the frame of %6, inside %7,%8 to %9,%10")
                                .arg(Control->objectName()).arg(Control->x()).arg(Control->y())
                                .arg(Control->width()).arg(Control->height()).arg(Where)
                                .arg(Frame.Inside.left()).arg(Frame.Inside.top())
                                .arg(Frame.Inside.right()).arg(Frame.Inside.bottom())));
      }
    }
  }

  // Each caption sits in a break of its frame's top line, which runs through the
  // caption's middle; the three stand at one inset, whatever blanks their texts carry.
  void GroupCaptionsSitOnTheTopLine() {
    QList<DrawnFrame> Frames;
    for (TGroupBox* Box : {Form->GroupBox1, Form->GroupBox2, Form->GroupBox3}) {
      const QImage Picture = Form->grab(Box->geometry()).toImage();
      const DrawnFrame Frame = FindFrame(Picture);
      const QString Where = Box->objectName();
      QVERIFY2(Frame.CaptionGap < Picture.width() && Frame.CaptionInk >= 0,
               qPrintable(Where + QStringLiteral(": no break in the top line for the caption")));
      // The line must run a little way inside the left edge before it breaks, and there must be
      // blank space between the break and the first ink.
      QVERIFY2(Frame.CaptionGap > Frame.Inside.left() && Frame.CaptionGap < Frame.CaptionInk, qPrintable(Where));
      // The top line must pass strictly between the caption's highest and lowest ink rows.
      QVERIFY2(Frame.InkTop < Frame.TopLine && Frame.TopLine < Frame.InkBottom,
               qPrintable(QStringLiteral("%1: top line at %2, caption from %3 to %4")
                              .arg(Where).arg(Frame.TopLine).arg(Frame.InkTop).arg(Frame.InkBottom)));
      Frames.append(Frame);
    }
    for (const DrawnFrame& Frame : Frames) {
      // The breaks must start at exactly the same column in all three frames.
      QCOMPARE(Frame.CaptionGap, Frames.front().CaptionGap);
      // The first letters' side bearings differ by a pixel or so.
      QVERIFY2(qAbs(Frame.CaptionInk - Frames.front().CaptionInk) <= 2,
               qPrintable(QStringLiteral("captions begin at %1 and %2").arg(Frames.front().CaptionInk).arg(Frame.CaptionInk)));
    }
  }

  void CtrlCCopiesNothing() {
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    // The cursor sits at the end of the design text, so Shift+Home selects all of it. Send
    // delivers keystrokes whether or not the field has focus.
    Send(Form->RefOmega0Edit, Key(Qt::Key_Home, Qt::ShiftModifier).front());
    QCOMPARE(Form->RefOmega0Edit->selectedText(), QStringLiteral("150.0"));
    Send(Form->RefOmega0Edit, Ctrl(Qt::Key_C).front());
    // Ctrl+C in a reference field leaves the clipboard as it was, while in FnameEdit it copies the
    // selection.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard"));
    Send(Form->FnameEdit, Key(Qt::Key_Home, Qt::ShiftModifier).front());
    Send(Form->FnameEdit, Ctrl(Qt::Key_C).front());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("d:\\Shift.txt"));
  }

  void ContextMenuPasteIsNotFiltered() {
    QApplication::clipboard()->setText(QStringLiteral("1e309"));
    Form->RefOmega0Edit->clear();
    // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
    const std::unique_ptr<QMenu> Menu(Form->RefOmega0Edit->createStandardContextMenu());
    QAction* Paste = nullptr;
    for (QAction* Action : Menu->actions()) {
      // The paste action is found by its text in Qt's standard menu.
      if (Action->text().startsWith(QStringLiteral("&Paste"))) Paste = Action;
    }
    QVERIFY(Paste);
    Paste->trigger();
    // The menu's paste bypasses the key filtering, so text those filters would drop arrives whole.
    QCOMPARE(Form->RefOmega0Edit->text(), QStringLiteral("1e309"));
  }

  void InputMethodCommit_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Commit");
    QTest::addColumn<QString>("After");
    // A commit of full-width digits and separator is dropped entirely.
    QTest::newRow("full-width digits, reference") << "RefOmega0Edit" << u"１５０．０"_qs << "";
    QTest::newRow("full-width digits, measurement") << "ObsOmega0Edit" << u"１５０"_qs << "";
    // Each character of the commit is judged on its own: '1', '-' and '3' stay, while the
    // full-width '２' and 'ｅ' are dropped.
    QTest::newRow("mixed, each unit filtered") << "RefShiftEdit" << u"1２-3ｅ"_qs << "1-3";
    QTest::newRow("ASCII digits pass") << "RefValueEdit" << "37.8" << "37.8";
    QTest::newRow("file name takes anything") << "FnameEdit" << u"ｄ：１"_qs << u"ｄ：１"_qs;
  }
  void InputMethodCommit() {
    QFETCH(QString, Field);
    QFETCH(QString, Commit);
    QFETCH(QString, After);
    TEdit* Edit = this->Field(Field);
    Edit->clear();
    Edit->setFocus();
    // The event carries only a commit string, with no preedit text, as an input method sends once
    // composition ends.
    QInputMethodEvent Event;
    Event.setCommitString(Commit);
    QApplication::sendEvent(Edit, &Event);
    QCOMPARE(Edit->text(), After);
  }

  void EnterCalculates_data() {
    QTest::addColumn<QStringList>("Inputs");
    QTest::addColumn<QString>("Result");  // null: "Wrong Input?"
    auto Row = [](const char* Name, QStringList Inputs, QString Result) { QTest::newRow(Name) << Inputs << Result; };
    Row("first-run defaults", {"150.0", "0.0", "0.0", "150.0"}, "0");
    Row("the typical road", {"150.0", "37.8", "0.0", "150.2"}, "1295.5");
    Row("measurement at the reference carrier", {"150.0", "37.8", "0.0", "150.0"}, "-37.799");
    Row("shifted reference", {"100.0", "-1.5", "2.0", "100.0005"}, "8.5");
    // The row name states that 1e-400 counts as zero; that gives the result "-1E06" rather than a
    // failure.
    Row("tiny measurement carrier is zero", {"150.0", "0.0", "0.0", "1e-400"}, "-1E06");
    Row("empty measurement carrier", {"150.0", "37.8", "0.0", ""}, QString());
    // From here on, each row makes the calculation fail: a shift of -10^6, a zero or underflowing
    // reference carrier, a comma under a dot locale, and 1e309 in each of the four inputs.
    Row("reference shift -10^6", {"150.0", "37.8", "-1000000", "150.2"}, QString());
    Row("zero reference carrier", {"0", "37.8", "0.0", "150.2"}, QString());
    Row("tiny reference carrier", {"1e-400", "0.0", "0.0", "150.0"}, QString());
    Row("comma under a dot locale", {"150,0", "37.8", "0.0", "150.2"}, QString());
    Row("1e309 as a", {"1e309", "0.0", "0.0", "150.0"}, QString());
    Row("1e309 as b", {"150.0", "1e309", "0.0", "150.0"}, QString());
    Row("1e309 as c", {"150.0", "0.0", "1e309", "150.0"}, QString());
    Row("1e309 as f", {"150.0", "0.0", "0.0", "1e309"}, QString());
  }
  void EnterCalculates() {
    QFETCH(QStringList, Inputs);
    QFETCH(QString, Result);
    SetInputs(Inputs[0], Inputs[1], Inputs[2], Inputs[3]);
    // The seeded text makes it visible when a failure leaves the earlier result untouched.
    Form->CenterPPMEdit->setText(QStringLiteral("earlier"));
    const std::optional<test::ShownBox> Box = PressEnterInObsOmega0Edit();
    // Enter never alters the measurement carrier's own text.
    QCOMPARE(Form->ObsOmega0Edit->text(), Inputs[3]);
    if (!Result.isNull()) {
      // On success no box may appear; if one does, its text goes into the failure message.
      QVERIFY2(!Box, qPrintable(Box ? Box->Text : QString()));
      QCOMPARE(Form->CenterPPMEdit->text(), Result);
      QVERIFY(Form->SaveBTN->isEnabled());
      return;
    }
    QVERIFY(Box);
    QCOMPARE(Box->Text, QStringLiteral("Wrong Input?"));
    QCOMPARE(Form->CenterPPMEdit->text(), QStringLiteral("earlier"));
    QVERIFY(!Form->SaveBTN->isEnabled());
  }

  // A failure after a success keeps both the earlier result and the enabled Save button.
  void FailureAfterSuccessKeepsResult() {
    SetInputs("150.0", "37.8", "0.0", "150.2");
    QVERIFY(!PressEnterInObsOmega0Edit());
    QCOMPARE(Form->CenterPPMEdit->text(), QStringLiteral("1295.5"));
    Form->ObsOmega0Edit->clear();
    QVERIFY(PressEnterInObsOmega0Edit());
    QCOMPARE(Form->CenterPPMEdit->text(), QStringLiteral("1295.5"));
    QVERIFY(Form->SaveBTN->isEnabled());
  }

  void WrongInputBox_data() {
    // The box must go away by each of the four routes, through OK, Enter, Esc and the title-bar
    // close button.
    QTest::addColumn<Dismiss>("How");
    QTest::newRow("OK") << Dismiss::ClickOk;
    QTest::newRow("Enter") << Dismiss::PressEnter;
    QTest::newRow("Esc") << Dismiss::PressEscape;
    QTest::newRow("close button") << Dismiss::CloseButton;
  }
  void WrongInputBox() {
    QFETCH(Dismiss, How);
    Form->ObsOmega0Edit->clear();
    const std::optional<test::ShownBox> Box = PressEnterInObsOmega0Edit(How);
    QVERIFY(Box);
    QVERIFY(Box->Dismissed);
    QCOMPARE(Box->Title, Application().Title());
    QCOMPARE(Box->Text, QStringLiteral("Wrong Input?"));
    QCOMPARE(Box->Icon, QMessageBox::NoIcon);
    QCOMPARE(Box->Buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(Box->DefaultButton, QStringLiteral("OK"));
    QCOMPARE(Box->Modality, Qt::ApplicationModal);
    QCOMPARE(Box->Owner, Form.get());
    // The box must sit centred on the screen's available area, not on the form, within two pixels
    // by Manhattan distance.
    const QPoint Centre = Form->screen()->availableGeometry().center();
    QVERIFY2((Box->Centre - Centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre %1,%2; area centre %3,%4")
                            .arg(Box->Centre.x()).arg(Box->Centre.y()).arg(Centre.x()).arg(Centre.y())));
    // After dismissal, no modal widget may remain.
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The locale's separator is read again when the locale changes, without a restart.
  void LocaleChangeTakesEffectOnNextCalculation() {
    SetInputs("150.0", "37.8", "0.0", "150.2");
    QVERIFY(!PressEnterInObsOmega0Edit());
    // After the switch to a comma separator, inputs written with dots fail, and comma inputs
    // calculate with a comma in the result.
    test::ChangeLocale(u",");
    QCOMPARE(Application().FormatSettings().DecimalSeparator, u',');
    // Clearing the result first shows that the failing Enter left it empty.
    Form->CenterPPMEdit->clear();
    QVERIFY(PressEnterInObsOmega0Edit());
    QVERIFY(Form->CenterPPMEdit->text().isEmpty());
    SetInputs("150,0", "37,8", "0,0", "150,2");
    QVERIFY(!PressEnterInObsOmega0Edit());
    QCOMPARE(Form->CenterPPMEdit->text(), QStringLiteral("1295,5"));
  }

  void MaximizeWidensTheAlignedGroupsOnly() {
    // The window manager resizes asynchronously, so QTRY waits for the width to pass the normal
    // 500.
    Form->showMaximized();
    QTRY_VERIFY(Form->width() > 500);
    const QSize Client = Form->size();
    // Only GroupBox1 and GroupBox3 follow the client width. GroupBox3 also stays against the
    // bottom, and GroupBox2 keeps its design rectangle.
    QCOMPARE(Form->GroupBox1->geometry(), QRect(0, 0, Client.width(), 137));
    QCOMPARE(Form->GroupBox2->geometry(), QRect(0, 137, 492, 136));
    QCOMPARE(Form->GroupBox3->geometry(), QRect(0, Client.height() - 58, Client.width(), 58));
    Form->showNormal();
    // Restoring the window must bring back the fixed 500×380 outer size.
    QTRY_COMPARE(Form->frameGeometry().size(), QSize(500, 380));
  }
};

LORVANTA_TEST_MAIN(MainFormTest)
#include "main_form_test.moc"
