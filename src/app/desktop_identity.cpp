#include "app/desktop_identity.h"

#include <QApplication>
#include <QIcon>

#include "lorvanta_version.h"

namespace lorvanta {
namespace {

// The sizes the build renders the icon at: the hicolor theme's fixed sizes.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QIcon BuiltInIcon(const QString& Id) {
  QIcon Icon;
  for (const int Size : kIconSizes) {
    Icon.addFile(QStringLiteral(":/lorvanta/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Id), QSize(Size, Size));
  }
  return Icon;
}

}  // namespace

void SetDesktopIdentity() {
  const QString Id = QString::fromLatin1(kApplicationId);
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QGuiApplication::setDesktopFileName(Id);
  QApplication::setWindowIcon(QIcon::fromTheme(Id, BuiltInIcon(Id)));
}

}  // namespace lorvanta
