#pragma once
// A one-line edit field whose typed characters pass a key-press handler first.
//
// A keystroke that produces a character hands it to OnKeyPress as one UTF-16 code unit,
// by reference; the handler keeps it, replaces it, or sets it to 0, and then the field
// ignores the keystroke entirely. Which keystrokes produce characters (TypedCharacters):
//   printable keys  -> their text, one call per code unit
//   Backspace 8, Enter 13 (main and keypad), Esc 27
//   Ctrl+A..Ctrl+Z  -> 1..26 (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24), Ctrl+Backspace 127, Ctrl+Enter 10
// Arrows, Home, End, Delete, Tab, function keys, modifiers and Alt combinations produce
// none: they never reach the handler and keep their editing function. So a handler that
// drops 22 stops Ctrl+V from pasting, while Paste on the context menu still pastes.
// A kept 8 deletes as the Backspace key does, whichever key typed it: Ctrl+H in "150.0"
// leaves "150.", with or without a handler, and so does a 1 that a handler turns into 8.
// Text committed by an input method passes the handler one code unit at a time.

#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;

namespace lorvanta {

// The characters a keystroke produces; empty for a key that produces none.
QString TypedCharacters(const QKeyEvent& Event);

class TEdit final : public QLineEdit {
  Q_OBJECT

public:
  // The text is set once the field has its parent's font: QLineEdit lays out the text it
  // is built with in the application font, which for the design texts meant shaping
  // them in a fallback face first.
  TEdit(const QString& Text, QWidget* Parent) : QLineEdit(Parent) { setText(Text); }
  std::function<void(TEdit& Sender, char16_t& Key)> OnKeyPress;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;

private:
  // Typed through OnKeyPress, unit by unit: the units kept, or nullopt when the
  // handler raised (its error box has then been shown).
  std::optional<QString> Filtered(const QString& Typed);
  // Edits as typing Units would: each 8 as Backspace, the others inserted as text.
  void Type(const QString& Units);
};

}  // namespace lorvanta
