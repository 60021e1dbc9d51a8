/*
 * Imitates a person's input by sending key events and clicks straight to widgets, so edits and
 * buttons react as they do to real input.
 */
#include "unattended/keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace keyboard {

namespace {

// Sends a press then a release synchronously, both with the same key, modifiers and text.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

}  // namespace

void typeInto(QLineEdit* edit, const QString& text)
{
    if (edit == nullptr)
        return;
    edit->setFocus();
    press(edit, Qt::Key_A, Qt::ControlModifier);
    press(edit, Qt::Key_Delete, Qt::NoModifier);
    // Each character goes in as event text under Key_unknown, which the edit inserts.
    for (const QChar character : text)
        press(edit, Qt::Key_unknown, Qt::NoModifier, QString(character));
}

void choose(QAbstractButton* button)
{
    // Skipping a checked toggle keeps the click from unchecking it.
    if (button != nullptr && !(button->isCheckable() && button->isChecked()))
        button->click();
}

}  // namespace keyboard
