// Lorvanta: chemical-shift referencing for NMR spectroscopy, one window.

#include <QByteArray>

#include "app/desktop_identity.h"
#include "platform/core/fp_environment.h"
#include "platform/core/locale_settings.h"
#include "platform/files/code_page.h"
#include "platform/gui/application.h"
#include "ui/main_form.h"

int main(int, char** argv) {
  lorvanta::ReserveStandardDescriptors();
  lorvanta::SetCalculationFpEnvironment();
  lorvanta::ChooseAnsiCodePage();
  // The window is laid out in pixels and keeps them on any screen density.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  const lorvanta::SystemLocaleSource Locale;
  lorvanta::TApplication App(argv[0], Locale);
  lorvanta::SetDesktopIdentity();
  lorvanta::TMainForm MainForm;
  MainForm.show();
  lorvanta::SetApplicationIcon();
  return App.exec();
}
