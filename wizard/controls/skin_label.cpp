/*
 * Keeps the text and back colours in the palette, and each setter applies both again.
 */
#include "controls/skin_label.h"

CSkinLabel::CSkinLabel(QWidget* parent) : QLabel(parent) { applyPalette(); }

void CSkinLabel::setTextColour(const QColor& colour)
{
    textColour_ = colour;
    applyPalette();
}

void CSkinLabel::setBackColour(QRgb colour)
{
    backColour_ = colour;
    applyPalette();
}

void CSkinLabel::applyPalette()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, textColour_);
    // Only the low 24 bits count, so 0xFF000000, like 0, leaves the background unfilled.
    if ((backColour_ & 0xFFFFFFu) != 0) {
        p.setColor(QPalette::Window, QColor::fromRgb(backColour_));
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
    }
    setPalette(p);
}
