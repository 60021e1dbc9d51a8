#pragma once

#include <QString>

class QAbstractButton;
class QLineEdit;

// What a person does with the keyboard and the mouse, as key and click events, so that the
// controls react as they do to a person: typing limits, edit notifications, focus moves.
namespace keyboard {

// Empties the edit and types the text into it, character by character.
void typeInto(QLineEdit* edit, const QString& text);

// Clicks the button when it is not already checked.
void choose(QAbstractButton* button);

}  // namespace keyboard
