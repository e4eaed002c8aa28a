/*
 * Routes each character from a keystroke or an input method's commit through OnKeyPress before
 * QLineEdit sees it. TypedCharacters maps a key event to its characters, and Filtered hands them
 * to the handler one unit at a time under the application's guard. If the handler changed nothing
 * and no Backspace code is among them, the original event goes to QLineEdit. Otherwise Type
 * replays the kept units as synthetic key presses.
 */
#include "platform/gui/edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "platform/gui/application.h"

namespace lorvanta {
namespace {

constexpr QChar kBackspace(8);

}  // namespace

QString TypedCharacters(const QKeyEvent& Event) {
  const Qt::KeyboardModifiers Modifiers = Event.modifiers();
  if (Modifiers & (Qt::AltModifier | Qt::MetaModifier)) return {};
  const int Key = Event.key();
  if (Modifiers & Qt::ControlModifier) {
    // Ctrl+A gives 1 and Ctrl+Z gives 26, because the key codes of A to Z are consecutive.
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return QChar(Key - Qt::Key_A + 1);
    if (Key == Qt::Key_Backspace) return QChar(127);
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) return QChar(10);
    return {};
  }
  switch (Key) {
    case Qt::Key_Backspace:
      return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QChar(13);
    case Qt::Key_Escape:
      return QChar(27);
    default:
      break;
  }
  // Tab, Delete and the like come with control codes as text but make no character.
  const QString Text = Event.text();
  for (const QChar C : Text) {
    if (C.unicode() < 0x20 || C.unicode() == 0x7F) return {};
  }
  return Text;
}

std::optional<QString> TEdit::Filtered(const QString& Typed) {
  QString Kept;
  for (const QChar Unit : Typed) {
    char16_t Key = Unit.unicode();
    // A handler that raises drops the whole keystroke, not just this unit.
    if (!Application().RunHandler([&] { OnKeyPress(*this, Key); })) return std::nullopt;
    if (Key != 0) Kept += QChar(Key);
  }
  return Kept;
}

void TEdit::keyPressEvent(QKeyEvent* Event) {
  const QString Typed = TypedCharacters(*Event);
  const std::optional<QString> Kept = OnKeyPress && !Typed.isEmpty() ? Filtered(Typed) : Typed;
  // An 8 is replayed even when it is kept unchanged, so Ctrl+H, whose event carries no Backspace
  // key, still deletes.
  if (Kept == Typed && !Typed.contains(kBackspace)) {
    QLineEdit::keyPressEvent(Event);
    return;
  }
  Event->accept();
  if (Kept) Type(*Kept);
}

void TEdit::Type(const QString& Units) {
  QString Run;
  auto InsertRun = [&] {
    if (Run.isEmpty()) return;
    // Runs of ordinary units go in as one text event, so QLineEdit inserts them as if they were
    // typed.
    QKeyEvent Text(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Run);
    QLineEdit::keyPressEvent(&Text);
    Run.clear();
  };
  for (const QChar Unit : Units) {
    if (Unit != kBackspace) {
      Run += Unit;
      continue;
    }
    InsertRun();
    QKeyEvent Backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(Unit));
    QLineEdit::keyPressEvent(&Backspace);
  }
  InsertRun();
}

void TEdit::inputMethodEvent(QInputMethodEvent* Event) {
  const QString Typed = Event->commitString();
  if (!OnKeyPress || Typed.isEmpty()) {
    QLineEdit::inputMethodEvent(Event);
    return;
  }
  const std::optional<QString> Kept = Filtered(Typed);
  if (Kept == Typed) {
    QLineEdit::inputMethodEvent(Event);
    return;
  }
  QInputMethodEvent Replaced(Event->preeditString(), Event->attributes());
  Replaced.setCommitString(Kept.value_or(QString()), Event->replacementStart(), Event->replacementLength());
  QLineEdit::inputMethodEvent(&Replaced);
}

}  // namespace lorvanta
