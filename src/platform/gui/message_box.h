#pragma once
// The program's two message boxes. Both carry the application's name
// (QCoreApplication::applicationName, set by TApplication) as their caption and are wide
// enough for a title bar to show it whole beside its buttons, have one OK button that
// shows the word alone, and keep every window of the program from input while they are
// open.

#include <QString>

class QWidget;

namespace lorvanta {

// The text the error box shows for an exception's message: the message, with "."
// appended when it is not empty and its last code unit is above that of "." (U+002E).
// Only codes count, so an ideographic full stop still receives one:
//   u"Disk full" -> u"Disk full."     u"Disk full." -> u"Disk full."
//   u"保存できません。" -> u"保存できません。."   u"(1)" -> u"(1)"   u"" -> u""
QString ErrorBoxText(const QString& Message);

// The error box for an exception that escaped a handler: ErrorBoxText(Message), the
// stop icon, owned by the active window. Returns when the user has dismissed it.
void ShowErrorBox(const QString& Message);

// A plain message: no icon, OK as the default button, dismissed alike by OK, Enter,
// Esc and the close button; owned by Owner and centred in the available area of the
// screen that holds Owner. Returns when the user has dismissed it.
void ShowMessage(QWidget& Owner, const QString& Text);

}  // namespace lorvanta
