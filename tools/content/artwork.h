#pragma once

#include <QImage>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

#include "content_model.h"

// Where a picture puts one of its texts: the box the layout gives it and the box its letters
// take in the font they are drawn in, so that a check can tell a text that does not fit.
struct TextPlacement {
    QString picture;  // the picture's key: "PAGE08", "BTN_NEXT", "IPLABEL"
    QString part;     // "title", "text", "item 2", "caption 1", "row 3", ...
    QString text;
    QRect box;        // in the picture's (for pages: the frame's) coordinates
    QRect needed;
    QFont font;
    bool wraps = false;
};

// The pictures of the wizard: page backgrounds, button faces, label pictures and the program's
// own bitmaps, drawn from the style, the layout and one language's texts in that language's fonts.
class Artwork {
public:
    Artwork(const Style& style, const Layout& layout, const QString& languageCode = QStringLiteral("US"))
        : style_(style), layout_(layout), families_(style.families(languageCode))
    {
    }

    // Every text drawn from now on is also told to placements (none: not recorded).
    void recordTexts(std::vector<TextPlacement>* placements) { placements_ = placements; }
    // The smallest letters a button face may shrink its caption to: the dialogs' own 9 points.
    static constexpr int kSmallestButtonPixels = 12;

    QImage pageBackground(const Language& language, const QString& key) const;
    QImage buttonFace(const QString& key, const QString& caption, QSize size, bool hover) const;
    QImage labelPicture(const QString& key, const std::vector<QString>& rows) const;
    QImage hintPicture(const QString& key, const QString& text) const;
    QImage connectionChooser(const Language& language) const;  // bitmap resource 175

    // The program's bitmaps by resource number: 128 icon, 167 action link, 168/169 notice icon and
    // its shape, 185-188 radio faces (normal, pressed, disabled, shape), 200/201 failure mark and
    // its shape.
    QImage programBitmap(int id) const;

private:
    void drawIllustration(class QPainter& painter, const QString& name, const QRect& area) const;
    QFont font(int pixelSize, bool bold = false) const;
    void record(const QString& picture, const QString& part, const QString& text, const QRect& box, const QRect& needed,
                const QFont& font, bool wraps) const;

    Style style_;
    Layout layout_;
    QStringList families_;
    std::vector<TextPlacement>* placements_ = nullptr;
};
