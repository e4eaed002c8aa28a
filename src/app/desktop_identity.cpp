#include "app/desktop_identity.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

#include "lorvanta_version.h"

namespace lorvanta {
namespace {

// The renderings the build puts into the executable, one file for each of the hicolor
// theme's sizes; each file tells its size.
QIcon BuiltInIcon() {
  QIcon Icon;
  QDirIterator Renderings(QStringLiteral(":/lorvanta/hicolor"), QDir::Files, QDirIterator::Subdirectories);
  while (Renderings.hasNext()) Icon.addFile(Renderings.next());
  return Icon;
}

}  // namespace

void SetDesktopIdentity() {
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

void SetApplicationIcon() {
  const QIcon Themed = QIcon::fromTheme(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(Themed.isNull() || Themed.availableSizes().isEmpty() ? BuiltInIcon() : Themed);
}

}  // namespace lorvanta
