// The platform stand-ins: the application's title and error box, the number format
// settings from the locale, which keystrokes make characters, and the close request.

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWindow>
#include <stdexcept>

#include "platform/core/exception.h"
#include "platform/gui/controls.h"
#include "platform/gui/edit.h"
#include "platform/gui/form.h"
#include "platform/gui/message_box.h"
#include "support.h"

using namespace lorvanta;
using lorvanta::test::BoxCatcher;

namespace {

using Source = std::optional<std::u16string>;

// Calls a function with the process environment changed, and puts it back.
class ScopedEnvironment {
public:
  // Both the old value and whether the variable existed are taken before qputenv overwrites it,
  // because qgetenv returns an empty array for a set-but-empty variable and for an unset one
  // alike; had_ tells the destructor which of the two to bring back.
  ScopedEnvironment(const char* Name, const QByteArray& Value) : name_(Name), old_(qgetenv(Name)), had_(qEnvironmentVariableIsSet(Name)) {
    qputenv(Name, Value);
  }
  // Runs when the object leaves scope, so a failing QCOMPARE that returns early still leaves the
  // environment as it was.
  ~ScopedEnvironment() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

}  // namespace

// Registers the optional string with Qt's meta-type system, which QTest::addColumn and QFETCH need
// to hold it in a data row.
Q_DECLARE_METATYPE(Source)

class PlatformTest final : public QObject {
  Q_OBJECT

  // The sizes along one axis that WM_NORMAL_HINTS leave a window manager in the normal
  // state: the base size plus whole increments, within the minimum and maximum. Without
  // an increment every size counts; without a base size the minimum stands in for it.
  static QList<int> NormalSizes(int Base, int Increment, int Minimum, int Maximum) {
    // A non-positive increment becomes a step of 1, so every size in range is listed; the 64-bit
    // loop variable keeps Size += Step from overflowing when Maximum is near the top of int.
    const qint64 Step = Increment > 0 ? Increment : 1;
    QList<int> Sizes;
    // Counting starts at the base and skips sizes below the minimum: base 100, increment 50,
    // minimum 120, maximum 250 gives 150, 200 and 250.
    for (qint64 Size = Base > 0 ? Base : Minimum; Size <= Maximum; Size += Step) {
      if (Size >= Minimum) Sizes.append(static_cast<int>(Size));
    }
    return Sizes;
  }
  static void CheckOneNormalSize(const TForm& Window, QSize Outer) {
    // Outer is the frame size, while the hints, width() and height() concern the client area, so
    // the two are checked separately.
    QCOMPARE(Window.frameGeometry().size(), Outer);
    const QWindow* Native = Window.windowHandle();
    const QSize Base = Native->baseSize();
    const QSize Increment = Native->sizeIncrement();
    const QSize Minimum = Native->minimumSize();
    const QSize Maximum = Native->maximumSize();
    // Each axis must yield exactly one size, the window's own; with the maximum at 32767, the next
    // increment past that size must already lie beyond 32767.
    QCOMPARE(NormalSizes(Base.width(), Increment.width(), Minimum.width(), Maximum.width()),
             QList<int>{Window.width()});
    QCOMPARE(NormalSizes(Base.height(), Increment.height(), Minimum.height(), Maximum.height()),
             QList<int>{Window.height()});
    // Maximize stays possible: the window may grow to the largest X window.
    QCOMPARE(Maximum, QSize(32767, 32767));
  }

private slots:
  // The rows show the rule: the name is cut before its first full stop and every character after
  // the first is lowered, so LORVANTA.EXE becomes Lorvanta, and .hidden, with nothing before the
  // stop, becomes empty.
  void ApplicationTitle_data() {
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<QString>("Title");
    QTest::newRow("Windows name") << "Lorvanta.exe" << "Lorvanta";
    QTest::newRow("upper case") << "LORVANTA.EXE" << "Lorvanta";
    QTest::newRow("Linux name") << "lorvanta" << "lorvanta";
    QTest::newRow("first full stop ends it") << "my.Tool.bin" << "my";
    QTest::newRow("non-ASCII is lowered too") << u"ÄBÇ.exe"_qs << u"Äbç"_qs;
    QTest::newRow("nothing before the stop") << ".hidden" << "";
  }
  void ApplicationTitle() {
    QFETCH(QString, FileName);
    QFETCH(QString, Title);
    QCOMPARE(lorvanta::ApplicationTitle(FileName), Title);
  }

  // Expects the title, taken from the binary's name that TApplication receives as argv[0] in
  // RunTests, to be Qt's application name too.
  void ApplicationNameIsTheTitle() {
    QCOMPARE(Application().Title(), QStringLiteral("platform_test"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("platform_test"));
  }

  // A full stop is appended only when the last code unit lies above '.' (U+002E): '/' at U+002F
  // and the ideographic stop U+3002 get one, while ')', ',' and '-', all below it, do not; an
  // empty message stays empty.
  void ErrorBoxText_data() {
    QTest::addColumn<QString>("Message");
    QTest::addColumn<QString>("Text");
    QTest::newRow("letter") << "Disk full" << "Disk full.";
    QTest::newRow("full stop") << "Disk full." << "Disk full.";
    QTest::newRow("ideographic full stop") << u"保存できません。"_qs << u"保存できません。."_qs;
    QTest::newRow("closing parenthesis, below the stop") << "(1)" << "(1)";
    QTest::newRow("comma, below the stop") << "a," << "a,";
    QTest::newRow("slash, just above the stop") << "d:/" << "d:/.";
    QTest::newRow("hyphen, just below the stop") << "a-" << "a-";
    QTest::newRow("empty") << "" << "";
  }
  void ErrorBoxText() {
    QFETCH(QString, Message);
    QFETCH(QString, Text);
    QCOMPARE(lorvanta::ErrorBoxText(Message), Text);
  }

  // A source of one or two code units yields its first unit, three or more or none at all yield
  // the defaults '.' and ',', and an empty one yields NUL. U+1D7CE is the surrogate pair D835
  // DFCE, two units, so its high surrogate is taken.
  void FormatSettings_data() {
    QTest::addColumn<Source>("Decimal");
    QTest::addColumn<Source>("Thousand");
    QTest::addColumn<char16_t>("DecimalSeparator");
    QTest::addColumn<char16_t>("ThousandSeparator");
    QTest::newRow("one character") << Source(u".") << Source(u",") << u'.' << u',';
    QTest::newRow("the other way round") << Source(u",") << Source(u".") << u',' << u'.';
    QTest::newRow("two characters: the first") << Source(u",.") << Source(u"\u00A0x") << u',' << u'\u00A0';
    QTest::newRow("three characters: the default") << Source(u"abc") << Source(u"xyz") << u'.' << u',';
    QTest::newRow("none to be had: the default") << Source() << Source() << u'.' << u',';
    QTest::newRow("empty: NUL") << Source(u"") << Source(u"") << u'\0' << u'\0';
    QTest::newRow("beyond the BMP: first code unit") << Source(u"\U0001D7CE") << Source(u" ") << u'\xD835' << u' ';
  }
  void FormatSettings() {
    QFETCH(Source, Decimal);
    QFETCH(Source, Thousand);
    QFETCH(char16_t, DecimalSeparator);
    QFETCH(char16_t, ThousandSeparator);
    // A local source rather than the shared one from TestLocale, so BuildFormatSettings is checked
    // on its own without touching the running application's record.
    test::FakeLocaleSource Locale;
    Locale.Decimal = Decimal;
    Locale.Thousand = Thousand;
    const TFormatSettings Settings = BuildFormatSettings(Locale);
    QCOMPARE(Settings.DecimalSeparator, DecimalSeparator);
    QCOMPARE(Settings.ThousandSeparator, ThousandSeparator);
  }

  // ChangeLocale rewrites the shared test locale and sends a LocaleChange event; the record must
  // already be rebuilt when the call returns. The second change puts back '.' and ',' so later
  // tests start from those.
  void LocaleChangeRebuildsTheRecord() {
    test::ChangeLocale(u",", u".");
    QCOMPARE(Application().FormatSettings().DecimalSeparator, u',');
    QCOMPARE(Application().FormatSettings().ThousandSeparator, u'.');
    test::ChangeLocale(u".", u",");
    QCOMPARE(Application().FormatSettings().DecimalSeparator, u'.');
  }

  // The C library's locale, from the environment of the moment. LOCALE_DIR, when set,
  // holds locales compiled for the test (de_DE.UTF-8 with a decimal comma).
  void SystemLocale_data() {
    // Source() means the C library gave no separators, which is what a locale that is not
    // installed must produce; the C locales have '.' and an empty thousands separator.
    QTest::addColumn<QByteArray>("Locale");
    QTest::addColumn<Source>("Decimal");
    QTest::addColumn<Source>("Thousand");
    QTest::newRow("C") << QByteArray("C") << Source(u".") << Source(u"");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << Source(u".") << Source(u"");
    QTest::newRow("not installed") << QByteArray("xx_YY.UTF-8") << Source() << Source();
    QTest::newRow("de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << Source(u",") << Source(u".");
  }
  void SystemLocale() {
    QFETCH(QByteArray, Locale);
    QFETCH(Source, Decimal);
    QFETCH(Source, Thousand);
    const QByteArray Compiled = qgetenv("LOCALE_DIR");
    // Only the de_ row needs the compiled locale and is skipped when LOCALE_DIR lacks it; the C
    // rows and the missing locale run anyway.
    if (Locale.startsWith("de_") && !QFileInfo::exists(QString::fromLocal8Bit(Compiled + "/" + Locale))) {
      QSKIP("no compiled test locale in LOCALE_DIR");
    }
    // LOCPATH tells glibc where to look for compiled locales. Both variables are set before the
    // source is queried, and the guards restore them in reverse order when the function ends.
    const ScopedEnvironment Path("LOCPATH", Compiled);
    const ScopedEnvironment All("LC_ALL", Locale);
    // From here on, the name Source means this object, not the optional string type.
    const SystemLocaleSource Source;
    QCOMPARE(Source.DecimalSeparator(), Decimal);
    QCOMPARE(Source.ThousandSeparator(), Thousand);
  }

  // The rows show the rules: printable text passes through, Backspace and Enter give \b and \r
  // even without text, and Ctrl with a letter gives that letter's control code from the key, not
  // the text (C is letter 3, so 0x03). Ctrl+Backspace gives 0x7f and Ctrl+Enter \n, while
  // Ctrl+digit, Alt, Tab, Delete, arrows, function keys and modifiers give nothing.
  void TypedCharacters_data() {
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Modifiers");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Typed");
    const int None = Qt::NoModifier;
    const int Ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << int(Qt::Key_1) << None << "1" << "1";
    QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "A";
    QTest::newRow("full-width digit") << int(Qt::Key_unknown) << None << u"１"_qs << u"１"_qs;
    QTest::newRow("two units at once") << int(Qt::Key_unknown) << None << u"\U0001F600"_qs << u"\U0001F600"_qs;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << None << "\b" << "\b";
    QTest::newRow("Backspace without text") << int(Qt::Key_Backspace) << None << "" << "\b";
    QTest::newRow("Enter") << int(Qt::Key_Return) << None << "\r" << "\r";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "\r";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << None << "\x1b" << "\x1b";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Ctrl << "\x01" << "\x01";
    QTest::newRow("Ctrl+C, text as QTest gives it") << int(Qt::Key_C) << Ctrl << "c" << "\x03";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Ctrl << "\x16" << "\x16";
    QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier) << "\x16" << "\x16";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Ctrl << "\x18" << "\x18";
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << Ctrl << "\x1a" << "\x1a";
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << Ctrl << "" << "\x7f";
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Ctrl << "" << "\n";
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << Ctrl << "1" << "";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << "";
    QTest::newRow("Tab") << int(Qt::Key_Tab) << None << "\t" << "";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << None << "\x7f" << "";
    QTest::newRow("Left") << int(Qt::Key_Left) << None << "" << "";
    QTest::newRow("Home") << int(Qt::Key_Home) << None << "" << "";
    QTest::newRow("F1") << int(Qt::Key_F1) << None << "" << "";
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << "";
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << "";
  }
  void TypedCharacters() {
    QFETCH(int, Key);
    QFETCH(int, Modifiers);
    QFETCH(QString, Text);
    QFETCH(QString, Typed);
    // The event is built by hand and never sent, so only the mapping in TypedCharacters is
    // exercised.
    const QKeyEvent Event(QEvent::KeyPress, Key, Qt::KeyboardModifiers(Modifiers), Text);
    QCOMPARE(lorvanta::TypedCharacters(Event), Typed);
  }

  // An exception that escapes a handler ends that handler only: the error box shows it
  // and the controls go on working.
  void EscapingExceptionReachesErrorBox_data() {
    // Kind picks what Raise throws: 0 an Exception, 1 an EInOutError with code 28, 2 a
    // std::runtime_error. Each must reach the box under the same full-stop rule as ErrorBoxText.
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QString>("Message");
    QTest::addColumn<QString>("Text");
    QTest::newRow("Exception") << 0 << u"ファイル d:\\x を作成できません"_qs << u"ファイル d:\\x を作成できません."_qs;
    QTest::newRow("Exception, ideographic stop") << 0 << u"保存できません。"_qs << u"保存できません。."_qs;
    QTest::newRow("EInOutError, full stop") << 1 << "Disk full." << "Disk full.";
    QTest::newRow("std::runtime_error") << 2 << "bad thing" << "bad thing.";
    QTest::newRow("empty message") << 0 << "" << "";
  }
  void EscapingExceptionReachesErrorBox() {
    QFETCH(int, Kind);
    QFETCH(QString, Message);
    QFETCH(QString, Text);
    auto Raise = [&] {
      if (Kind == 0) throw Exception(Message.toStdU16String());
      if (Kind == 1) throw EInOutError(Message.toStdU16String(), 28);
      throw std::runtime_error(Message.toStdString());
    };
    TForm Window;
    auto* Edit = new TEdit(QStringLiteral("12"), &Window);
    auto* Button = new TButton(QStringLiteral("Go"), &Window);
    Button->move(0, 40);
    // Shown, activated and focused first so that the edit takes the keystrokes as it would from a
    // user.
    Window.show();
    QApplication::setActiveWindow(&Window);
    QVERIFY(QTest::qWaitForWindowActive(&Window));
    Edit->setFocus();

    int Typed = 0;
    Edit->OnKeyPress = [&](TEdit&, char16_t& Key) {
      ++Typed;
      if (Key == u'x') Raise();
    };
    {
      // The catcher exists before the keystroke because a modal box shown from the handler stays
      // open until the catcher's timer records and dismisses it. Its scope ends before the next
      // keystroke.
      BoxCatcher Catcher;
      QTest::keyClicks(Edit, QStringLiteral("x"));
      QVERIFY(Catcher.Box());
      QCOMPARE(Catcher.Box()->Text, Text);
      QCOMPARE(Catcher.Box()->Title, Application().Title());
      QCOMPARE(Catcher.Box()->Icon, QMessageBox::Critical);
      QCOMPARE(Catcher.Box()->Buttons, QStringList{QStringLiteral("OK")});
      QCOMPARE(Catcher.Box()->Modality, Qt::ApplicationModal);
      QCOMPARE(Catcher.Box()->Owner, &Window);
    }
    QCOMPARE(Edit->text(), QStringLiteral("12"));  // the keystroke that raised is dropped
    QTest::keyClicks(Edit, QStringLiteral("3"));
    QCOMPARE(Edit->text(), QStringLiteral("123"));
    QCOMPARE(Typed, 2);

    int Clicks = 0;
    Button->OnClick = [&] {
      // Only the first click raises, so the second must run the handler again and show no box; a
      // fresh catcher records any box that does appear.
      if (++Clicks == 1) Raise();
    };
    {
      BoxCatcher Catcher;
      QTest::mouseClick(Button, Qt::LeftButton);
      QVERIFY(Catcher.Box());
      QCOMPARE(Catcher.Box()->Text, Text);
    }
    BoxCatcher None;
    QTest::mouseClick(Button, Qt::LeftButton);
    QCOMPARE(Clicks, 2);
    QVERIFY(!None.Box());
  }

  // The border is fixed when the window's own size is the only normal size its hints
  // leave, shown and again after a maximize and restore. The hints must be on the native
  // window, which is what reaches the window manager.
  void FixedBorderLeavesOneNormalSize_data() {
    QTest::addColumn<QSize>("Outer");
    QTest::addColumn<bool>("Framed");
    QTest::newRow("main window") << QSize(500, 380) << true;
    QTest::newRow("smaller than designed") << QSize(240, 160) << true;
    // No frame to learn: the hints set before the window was shown must reach it.
    QTest::newRow("no frame") << QSize(500, 380) << false;
  }
  void FixedBorderLeavesOneNormalSize() {
    QFETCH(QSize, Outer);
    QFETCH(bool, Framed);
    TForm Window;
    if (!Framed) Window.setWindowFlag(Qt::FramelessWindowHint);
    // The client size starts away from every Outer, so the outer setters must really change it;
    // they take frame sizes, not client sizes.
    Window.resize(485, 337);
    Window.SetOuterHeight(Outer.height());
    Window.SetOuterWidth(Outer.width());
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    CheckOneNormalSize(Window, Outer);
    // A QCOMPARE inside a helper returns only from the helper, so a failure there is caught here
    // to stop before maximizing.
    if (QTest::currentTestFailed()) return;
    Window.showMaximized();
    // QTRY waits for the window manager; growing beyond Outer shows that the 32767 maximum still
    // lets the window maximize.
    QTRY_VERIFY(Window.width() > Outer.width());
    Window.showNormal();
    // After the restore, the frame must come back to the fixed size and the hints must again allow
    // only that size.
    QTRY_COMPARE(Window.frameGeometry().size(), Outer);
    CheckOneNormalSize(Window, Outer);
  }

  // A label sizes itself to its text in its current font, also when the font grows after
  // the window is shown; measured in the old font, "MHz" would be cut off.
  void LabelFollowsItsFont() {
    QWidget Window;
    Window.resize(400, 200);
    auto* Label = new TLabel(QStringLiteral(u"基準シフト値 ppm"), &Window);
    QFont Small = Label->font();
    Small.setPixelSize(12);
    Label->setFont(Small);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    const QSize Before = Label->size();
    QCOMPARE(Before, Label->sizeHint());
    QFont Large = Small;
    Large.setPixelSize(24);
    Label->setFont(Large);
    // Checked straight after setFont, with no event processing, so the label must resize at once
    // when its font changes.
    QCOMPARE(Label->size(), Label->sizeHint());
    QVERIFY(Label->width() > Before.width());
    QVERIFY(Label->height() > Before.height());
  }

  // A kept 8 deletes as the Backspace key does, whichever key typed it; other kept
  // units are inserted.
  void KeptBackspaceDeletes_data() {
    // The edit starts as 150 with the cursor at its end: a deletion leaves 15, and an inserted 2
    // gives 1502.
    QTest::addColumn<int>("Handler");  // 0 none, 1 keeps every unit, 2 turns 1 into 8
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Modifiers");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("After");
    const int None = Qt::NoModifier;
    const int Ctrl = Qt::ControlModifier;
    // Ctrl+H carries the text \b and deletes even with no OnKeyPress attached.
    QTest::newRow("Ctrl+H, no handler") << 0 << int(Qt::Key_H) << Ctrl << "\b" << "15";
    QTest::newRow("Ctrl+H, kept") << 1 << int(Qt::Key_H) << Ctrl << "\b" << "15";
    QTest::newRow("Ctrl+Shift+H, kept") << 1 << int(Qt::Key_H) << int(Qt::ControlModifier | Qt::ShiftModifier) << "\b" << "15";
    QTest::newRow("Backspace, kept") << 1 << int(Qt::Key_Backspace) << None << "\b" << "15";
    // The handler turns the unit 1 into 8, so a digit key deletes; a 2 is left alone and inserted.
    QTest::newRow("1 made 8") << 2 << int(Qt::Key_1) << None << "1" << "15";
    QTest::newRow("2 kept") << 2 << int(Qt::Key_2) << None << "2" << "1502";
  }
  void KeptBackspaceDeletes() {
    QFETCH(int, Handler);
    QFETCH(int, Key);
    QFETCH(int, Modifiers);
    QFETCH(QString, Text);
    QFETCH(QString, After);
    QWidget Window;
    TEdit Edit(QStringLiteral("150"), &Window);
    if (Handler == 1) Edit.OnKeyPress = [](TEdit&, char16_t&) {};
    if (Handler == 2) Edit.OnKeyPress = [](TEdit&, char16_t& Unit) { if (Unit == u'1') Unit = 8; };
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::KeyboardModifiers(Modifiers), Text);
    // Sent straight to the edit and handled synchronously without showing the window, so the text
    // can be compared right after.
    QApplication::sendEvent(&Edit, &Press);
    QCOMPARE(Edit.text(), After);
  }

  // The OK button shows the word alone, also under a style that gives dialog buttons
  // icons, as the desktop's platform themes on X11 do.
  void MessageBoxOkHasNoIcon_data() {
    QTest::addColumn<bool>("ErrorBox");
    QTest::newRow("error box") << true;
    QTest::newRow("plain message") << false;
  }
  void MessageBoxOkHasNoIcon() {
    QFETCH(bool, ErrorBox);
    class ButtonIconStyle final : public QProxyStyle {
    public:
      using QProxyStyle::QProxyStyle;
      int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                    QStyleHintReturn* Return) const override {
        if (Hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
      }
    };
    const QString Before = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconStyle(QStyleFactory::create(Before)));
    QWidget Owner;
    Owner.show();
    QApplication::setActiveWindow(&Owner);
    std::optional<test::ShownBox> Box;
    {
      BoxCatcher Catcher;
      if (ErrorBox) {
        // ShowErrorBox takes no owner, while ShowMessage gets Owner, which is shown and active.
        ShowErrorBox(QStringLiteral("I/O エラー 105"));
      } else {
        ShowMessage(Owner, QStringLiteral("Wrong Input?"));
      }
      Box = Catcher.Box();
    }
    // Without our removal the style's hint does give the button an icon.
    QMessageBox Plain;
    // A control: a plain QMessageBox under the same style does get an OK icon, or else the test
    // would prove nothing. It is measured before the style is put back.
    const bool StyleGivesIcons = !Plain.addButton(QMessageBox::Ok)->icon().isNull();
    // The style is restored before any QVERIFY can return, so the icon style never reaches later
    // tests.
    QApplication::setStyle(QStyleFactory::create(Before));
    QVERIFY(StyleGivesIcons);
    QVERIFY(Box);
    QCOMPARE(Box->Buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!Box->ButtonIcons);
  }

  // A close request runs OnClose; when it raises, the error box shows and the window stays.
  void CloseRequestRunsOnClose() {
    TForm Window;
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    bool Fail = true;
    int Runs = 0;
    Window.OnClose = [&] {
      ++Runs;
      // In the box this message gets a full stop, by the same rule as ErrorBoxText.
      if (Fail) throw EIniFileException(u"設定を保存できません");
    };
    {
      BoxCatcher Catcher;
      // close() returns false because the request was refused after OnClose raised.
      QVERIFY(!Window.close());
      QVERIFY(Catcher.Box());
      QCOMPARE(Catcher.Box()->Text, QStringLiteral(u"設定を保存できません."));
    }
    QVERIFY(Window.isVisible());
    Fail = false;
    QVERIFY(Window.close());
    QVERIFY(!Window.isVisible());
    QCOMPARE(Runs, 2);
  }
};

LORVANTA_TEST_MAIN(PlatformTest)
#include "platform_test.moc"
