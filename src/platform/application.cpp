/*
 * Sets up the Qt application: its name comes from the executable's file name, its format settings
 * from the locale source, and it shows a handler's exception as an error box.
 */
#include "platform/application.h"

#include <QFileInfo>

#include "platform/exception.h"
#include "platform/message_box.h"

namespace lorvanta {

// Keeps the part before the first full stop and lowercases all but its first character:
// "LORVANTA.bin" gives "Lorvanta"; a name that starts with a full stop gives an empty title.
QString ApplicationTitle(const QString& ExecutableFileName) {
  const QString Stem = ExecutableFileName.section(u'.', 0, 0);
  if (Stem.isEmpty()) return Stem;
  return Stem.front() + Stem.mid(1).toLower();
}

TApplication::TApplication(int& argc, char** argv, const LocaleSource& Locale)
    : QApplication(argc, argv), locale_(Locale), format_settings_(BuildFormatSettings(Locale)) {
  setApplicationName(ApplicationTitle(QFileInfo(applicationFilePath()).fileName()));
}

// Only these two exception kinds are caught; any other leaving a noexcept function ends the
// program.
bool TApplication::RunHandler(const std::function<void()>& Handler) noexcept {
  try {
    Handler();
    return true;
  } catch (const Exception& Error) {
    ShowErrorBox(QString::fromStdU16String(Error.Message()));
  } catch (const std::exception& Error) {
    ShowErrorBox(QString::fromUtf8(Error.what()));
  }
  return false;
}

// Rebuilding here keeps the format settings in step with a locale change while the program runs.
bool TApplication::event(QEvent* Event) {
  if (Event->type() == QEvent::LocaleChange) format_settings_ = BuildFormatSettings(locale_);
  return QApplication::event(Event);
}

TApplication& Application() { return *static_cast<TApplication*>(QCoreApplication::instance()); }

}  // namespace lorvanta
