#include "platform/gui/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSessionManager>
#include <cerrno>

#include "platform/core/exception.h"
#include "platform/gui/message_box.h"

namespace lorvanta {
namespace {

// The command line Qt is handed: the program's name alone. Qt keeps references to the
// count and the vector for the application's lifetime.
int QtArgumentCount = 1;
char* QtArguments[] = {nullptr, nullptr};

int& QtArgumentCountFor(char* ProgramName) {
  QtArguments[0] = ProgramName;
  return QtArgumentCount;
}

// The program keeps nothing a new session could restore, and a logoff stores nothing.
void AnswerSessionSave(QSessionManager& Manager) { Manager.setRestartHint(QSessionManager::RestartNever); }

}  // namespace

void ReserveStandardDescriptors() {
  for (int Fd = STDIN_FILENO; Fd <= STDERR_FILENO; ++Fd) {
    if (::fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: Fd itself, as every lower one is open by now.
    const int Null = ::open("/dev/null", O_RDONLY);
    if (Null >= 0 && Null != Fd) {
      ::dup2(Null, Fd);
      ::close(Null);
    }
  }
}

QString ApplicationTitle(const QString& ExecutableFileName) {
  const QString Stem = ExecutableFileName.section(u'.', 0, 0);
  if (Stem.isEmpty()) return Stem;
  return Stem.front() + Stem.mid(1).toLower();
}

TApplication::TApplication(char* ProgramName, const LocaleSource& Locale)
    : QApplication(QtArgumentCountFor(ProgramName), QtArguments),
      locale_(Locale),
      format_settings_(BuildFormatSettings(Locale)) {
  setApplicationName(ApplicationTitle(QFileInfo(applicationFilePath()).fileName()));
  connect(this, &QGuiApplication::commitDataRequest, this, &AnswerSessionSave, Qt::DirectConnection);
  connect(this, &QGuiApplication::saveStateRequest, this, &AnswerSessionSave, Qt::DirectConnection);
}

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

bool TApplication::event(QEvent* Event) {
  if (Event->type() == QEvent::Quit) {
    exit(0);
    return true;
  }
  if (Event->type() == QEvent::LocaleChange) format_settings_ = BuildFormatSettings(locale_);
  return QApplication::event(Event);
}

TApplication& Application() { return *static_cast<TApplication*>(QCoreApplication::instance()); }

}  // namespace lorvanta
