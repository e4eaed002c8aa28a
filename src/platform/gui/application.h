#pragma once
// The application object: owns the process-wide number format settings, names the
// program after its executable and is the one place where every event handler runs.
//
//   ReserveStandardDescriptors();             // first thing in main
//   SystemLocaleSource Locale;
//   TApplication App(argv[0], Locale);        // title "lorvanta" for /usr/bin/lorvanta
//   ...
//   Application().RunHandler([&] { SaveReport(); });   // a throw shows the error box

#include <QApplication>
#include <QString>
#include <functional>

#include "platform/core/format_settings.h"
#include "platform/core/locale_settings.h"

namespace lorvanta {

// The title for an executable's file name: the name up to its first full stop, its
// first character as it is and every later one in lower case.
//   "Lorvanta.exe" -> "Lorvanta"   "LORVANTA.EXE" -> "Lorvanta"   "lorvanta" -> "lorvanta"
//   "my.tool.bin" -> "my"          ".hidden" -> ""
QString ApplicationTitle(const QString& ExecutableFileName);

// Gives each of the standard descriptors 0, 1 and 2 that is closed /dev/null, opened for
// reading only, so that nothing opened later (the X connection, a file) takes its
// number: a program started with its standard output closed then has no usable one, and
// a write to it fails instead of going into whatever took the descriptor. Call it before
// anything opens a file.
void ReserveStandardDescriptors();

class TApplication final : public QApplication {
  Q_OBJECT

public:
  // Builds the number format settings from Locale, which must outlive the application,
  // and takes its name (Qt's application name, hence the X11 class hint of its windows
  // and the caption of its message boxes) from the executable.
  // The program reads no command-line arguments, so Qt is handed ProgramName alone and
  // its own options (-reverse, -qwindowtitle, -style, ...) have no effect; the
  // environment variables Qt reads (QT_QPA_PLATFORM and the like) still do.
  // At logoff the program ends without a store: the session manager's requests to save
  // commit nothing and close no window, it is asked not to restart the program in a
  // new session, and its order to end (XSMP Die) ends the message loop without closing
  // the window, so the window's close handler does not run.
  TApplication(char* ProgramName, const LocaleSource& Locale);

  QString Title() const { return applicationName(); }
  const TFormatSettings& FormatSettings() const { return format_settings_; }

  // Runs one event handler. An exception that escapes it (one of our Exception tree or
  // any std::exception) ends the handler and is shown in the error box; the program goes
  // on. True when the handler ran to its end.
  bool RunHandler(const std::function<void()>& Handler) noexcept;

protected:
  // A change of the application's locale rebuilds the number format settings whole from
  // the locale, so the next calculation uses them. The change is QEvent::LocaleChange
  // arriving at the application object: Qt's platform plugins send it where the system
  // reports new regional settings. Linux desktops report none to running programs (the
  // locale comes from the environment the process started with), so there the
  // settings change only when something in the process sends that event.
  // A request to quit (QEvent::Quit) ends the message loop at once, without closing the
  // windows: the program itself quits only when its last window has closed, so any other
  // such request is the session manager's Die.
  bool event(QEvent* Event) override;

private:
  const LocaleSource& locale_;
  TFormatSettings format_settings_;
};

// The one application object of the process.
TApplication& Application();

}  // namespace lorvanta
