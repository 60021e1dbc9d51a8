#pragma once

#include <QImage>
#include <QString>

#include "content_model.h"

// The pictures of the wizard: page backgrounds, button faces, label pictures and the program's
// own bitmaps, drawn from the style, the layout and one language's texts.
class Artwork {
public:
    Artwork(const Style& style, const Layout& layout) : style_(style), layout_(layout) {}

    QImage pageBackground(const Language& language, const QString& key) const;
    QImage buttonFace(const QString& caption, QSize size, bool hover) const;
    QImage labelPicture(const std::vector<QString>& rows) const;
    QImage hintPicture(const QString& text) const;
    QImage connectionChooser(const Language& language) const;  // bitmap resource 175

    // The program's bitmaps by resource number: 128 icon, 167 action link, 168/169 notice icon and
    // its shape, 185-188 radio faces (normal, pressed, disabled, shape), 200/201 failure mark and
    // its shape.
    QImage programBitmap(int id) const;

private:
    void drawIllustration(class QPainter& painter, const QString& name, const QRect& area) const;
    QFont font(int pixelSize, bool bold = false) const;

    Style style_;
    Layout layout_;
};
