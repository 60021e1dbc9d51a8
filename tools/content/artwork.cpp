/*
 * Renders the wizard's pictures into QImages from one Style, one Layout and the font families of
 * one language, all fixed at construction. A page background is built in layers, each painted over
 * the last: header band, title, wrapped instructions, an optional bullet list and illustration,
 * radio and field captions, and the button bar. Button faces, label pictures, hint pictures and
 * the program bitmaps are drawn on their own at their own sizes. Every text goes through record,
 * which appends its layout box and the box its letters need once recordTexts has been given a
 * vector, so a later check can compare the two.
 */
#include "artwork.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>

namespace {

// Left inset in pixels of the header label, the title, the instructions and the list; full-width
// text spans the frame width minus twice this.
constexpr int kMargin = 32;

// Draws paragraphs of wrapped text into the rectangle; returns the rectangle the lines take.
QRect drawParagraphs(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& colour)
{
    // Each paragraph is first measured in a box 10000 pixels tall, so the wrapped height is never
    // cut short, and then drawn into a box exactly that tall; the area's own height is never
    // checked.
    painter.setFont(font);
    painter.setPen(colour);
    int y = area.top();
    QRect used;
    const QFontMetrics metrics(font);
    for (const QString& paragraph : text.split('\n')) {
        const QRect bounds = metrics.boundingRect(QRect(area.left(), y, area.width(), 10000),
                                                  Qt::TextWordWrap | Qt::AlignLeft, paragraph);
        painter.drawText(QRect(area.left(), y, area.width(), bounds.height()), Qt::TextWordWrap | Qt::AlignLeft,
                         paragraph);
        // QRect::united with the initially null rectangle returns the other rectangle, so the
        // first paragraph starts the union.
        used = used.united(bounds);
        // Paragraphs are separated by a third of the line height: an 18-pixel line gives a 6-pixel
        // gap.
        y += bounds.height() + metrics.height() / 3;
    }
    return used;
}

}  // namespace

// QFont::setFamilies tries the families in order, so the language's own fonts come before the main
// font that Style::families appends last.
QFont Artwork::font(int pixelSize, bool bold) const
{
    QFont f;
    f.setFamilies(families_);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void Artwork::record(const QString& picture, const QString& part, const QString& text, const QRect& box,
                     const QRect& needed, const QFont& font, bool wraps) const
{
    // Without a vector from recordTexts this does nothing; the vector is only pointed to, so it
    // must outlive any drawing that records into it.
    if (placements_ != nullptr)
        placements_->push_back({picture, part, text, box, needed, font, wraps});
}

QImage Artwork::pageBackground(const Language& language, const QString& key) const
{
    // The background is the whole frame, opaque RGB32, starting white; the layers below then paint
    // over it in order.
    QImage image(layout_.frame, QImage::Format_RGB32);
    image.fill(style_.white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Header band: the brand colour fading to its dark shade, with a thin accent line below.
    QLinearGradient header(layout_.header.topLeft(), layout_.header.topRight());
    header.setColorAt(0, style_.brand);
    header.setColorAt(1, style_.brandDark);
    p.fillRect(layout_.header, header);
    // A 3-pixel accent line starts on the first row below the header band, across the full frame
    // width.
    p.fillRect(QRect(0, layout_.header.bottom() + 1, layout_.frame.width(), 3), style_.accent);
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(font(12, true));
    p.drawText(QRect(kMargin, 10, 400, 18), Qt::AlignLeft | Qt::AlignVCenter, "TARVEX  TRX-510");

    const auto page = language.pages.find(key);
    // A key missing from the language still yields a background: the empty PageText gives a blank
    // title, no text and no list or picture.
    const PageText text = page != language.pages.end() ? page->second : PageText{};
    p.setPen(style_.white);
    p.setFont(font(26, true));
    const QRect titleBox(kMargin, 28, layout_.frame.width() - 2 * kMargin, 44);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, text.title);
    // The title is recorded as non-wrapping, and its needed box is measured with the same box and
    // flags it was drawn with.
    record(key, "title", text.title, titleBox, p.fontMetrics().boundingRect(titleBox, Qt::AlignLeft | Qt::AlignVCenter, text.title),
           p.font(), false);

    // Instructions under the header; pages without controls also get their list and picture.
    const bool illustrated = !text.illustration.isEmpty();
    // An illustrated page keeps its text to 380 pixels so it ends at 32 + 380 = 412, left of the
    // picture drawn from x 440.
    const int textWidth = illustrated ? 380 : layout_.frame.width() - 2 * kMargin;
    const QRect instructions(kMargin, layout_.instructions.top(), textWidth,
                             layout_.buttonBar.top() - layout_.instructions.top() - 16);
    const QRect usedBox = drawParagraphs(p, instructions, text.text, font(15), style_.text);
    record(key, "text", text.text, instructions, usedBox, font(15), true);
    // Height the paragraphs actually took: with the area's top at 100 and the used bottom at 159
    // this is 60, and the list then starts at y 166.
    const int used = usedBox.bottom() + 1 - instructions.top();
    if (!text.items.empty()) {
        int y = instructions.top() + used + 6;
        int number = 0;
        p.setFont(font(15));
        const QFontMetrics metrics(p.font());
        for (const QString& item : text.items) {
            p.setBrush(style_.accent);
            p.setPen(Qt::NoPen);
            // A 4-pixel accent dot sits 6 pixels inside the margin, centred on the item's first
            // line; the item text is indented 20 pixels.
            p.drawEllipse(QPointF(kMargin + 6, y + metrics.height() / 2.0), 4, 4);
            p.setPen(style_.text);
            const QRect bounds = metrics.boundingRect(QRect(kMargin + 20, y, textWidth - 20, 1000), Qt::TextWordWrap, item);
            p.drawText(QRect(kMargin + 20, y, textWidth - 20, bounds.height()), Qt::TextWordWrap, item);
            // Items are numbered from 1 in their parts; each is recorded against the whole
            // instructions area as its box.
            record(key, QStringLiteral("item %1").arg(++number), item, instructions, bounds, p.font(), true);
            y += bounds.height() + 8;
        }
    }
    // The illustration area is the same fixed rectangle on every page, independent of the layout.
    if (illustrated)
        drawIllustration(p, text.illustration, QRect(440, 110, 250, 300));

    if (key == "PAGE06A" || key == "PAGE06B") {
        // Captions of the connection-type radios; B marks PPPoE as the proposal.
        const QRect& r = layout_.connectionRadios;
        p.setFont(font(16, true));
        for (std::size_t i = 0; i < language.connectionTypes.size(); ++i) {
            // Row i starts i pitches below the first radio: with y 200 and a pitch of 30 the third
            // caption starts at y 260.
            const QRect row(r.x() + 40, r.y() + static_cast<int>(i) * r.height(), 420, r.width());
            // Only PAGE06B highlights a choice, and only the second entry (index 1), in the accent
            // colour.
            const bool proposed = key == "PAGE06B" && i == 1;
            p.setPen(proposed ? style_.accent : style_.text);
            p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, language.connectionTypes[i]);
            record(key, QStringLiteral("connection type %1").arg(i + 1), language.connectionTypes[i], row,
                   p.fontMetrics().boundingRect(row, Qt::AlignLeft | Qt::AlignVCenter, language.connectionTypes[i]), p.font(),
                   false);
        }
    }

    // Captions of the page's fields, one row each.
    if (const auto at = layout_.captions.find(key); at != layout_.captions.end()) {
        p.setFont(font(15, true));
        p.setPen(style_.text);
        for (std::size_t i = 0; i < text.captions.size(); ++i) {
            // Each further caption moves one rectangle height down: a first row at y 200 and 40
            // high puts caption 3 at y 280.
            const QRect row = at->second.translated(0, static_cast<int>(i) * at->second.height());
            p.drawText(row, Qt::AlignLeft | Qt::AlignTop, text.captions[i]);
            record(key, QStringLiteral("caption %1").arg(i + 1), text.captions[i], row,
                   p.fontMetrics().boundingRect(row, Qt::AlignLeft | Qt::AlignTop, text.captions[i]), p.font(), false);
        }
    }

    // Button bar.
    p.fillRect(layout_.buttonBar, style_.bar);
    // A 1-pixel line along the bar's top edge, in the band colour darkened by a factor of 115.
    p.fillRect(QRect(0, layout_.buttonBar.top(), layout_.frame.width(), 1), style_.band.darker(115));
    return image;
}

void Artwork::drawIllustration(QPainter& p, const QString& name, const QRect& area) const
{
    // save and restore keep the pens, brushes, fonts and hints set here from leaking into
    // pageBackground's later layers.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = area.center();
    auto router = [&](QPointF centre, double scale) {
        // At scale 1.2 the router's body is 216 by 52.8 pixels around the centre, with two
        // antennas rising 50 × scale above its top.
        const QRectF body(centre.x() - 90 * scale, centre.y() - 22 * scale, 180 * scale, 44 * scale);
        p.setPen(QPen(style_.brandDark, 3 * scale, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(body.left() + 25 * scale, body.top()), QPointF(body.left() + 10 * scale, body.top() - 50 * scale));
        p.drawLine(QPointF(body.right() - 25 * scale, body.top()), QPointF(body.right() - 10 * scale, body.top() - 50 * scale));
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, QColor("#f7f9fa"));
        g.setColorAt(1, QColor("#c9d3da"));
        p.setBrush(g);
        p.setPen(QPen(style_.brandDark, 2 * scale));
        p.drawRoundedRect(body, 10 * scale, 10 * scale);
        // Four status dots 22 × scale apart; the first three are green and the last is the accent
        // colour.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i < 3 ? QColor("#3cb371") : style_.accent);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(body.left() + (30 + i * 22) * scale, body.center().y()), 4 * scale, 4 * scale);
        }
        p.setPen(style_.brandDark);
        // The label's pixel size is truncated: scale 0.9 gives 9 pixels and 1.2 gives 13.
        p.setFont(font(static_cast<int>(11 * scale), true));
        p.drawText(QRectF(body.right() - 60 * scale, body.top(), 52 * scale, body.height()), Qt::AlignCenter, "TRX-510");
    };
    auto pc = [&](QPointF centre) {
        p.setPen(QPen(style_.brandDark, 2));
        p.setBrush(QColor("#dfe7ec"));
        p.drawRoundedRect(QRectF(centre.x() - 36, centre.y() - 30, 72, 50), 4, 4);
        p.setBrush(QColor("#9fc7da"));
        p.drawRect(QRectF(centre.x() - 30, centre.y() - 24, 60, 38));
        p.setBrush(QColor("#dfe7ec"));
        p.drawRect(QRectF(centre.x() - 10, centre.y() + 20, 20, 8));
        p.drawRoundedRect(QRectF(centre.x() - 26, centre.y() + 28, 52, 6), 2, 2);
    };
    // A name matching no branch draws nothing, leaving the area blank.
    if (name == "router") {
        router(c, 1.2);
    } else if (name == "cabling") {
        // The computer sits near the area's top left and the router lower down, near the centre,
        // so the cable curves from one to the other.
        const QPointF pcAt(area.left() + 45, area.top() + 60), routerAt(area.center().x() + 10, area.top() + 190);
        pc(pcAt);
        router(routerAt, 0.9);
        // The LAN cable starts 40 pixels below the computer's centre and ends left of the router
        // body, bending through two control points.
        QPainterPath cable(QPointF(pcAt.x(), pcAt.y() + 40));
        cable.cubicTo(QPointF(pcAt.x(), pcAt.y() + 120), QPointF(routerAt.x() - 60, routerAt.y() - 70),
                      QPointF(routerAt.x() - 40, routerAt.y() + 10));
        p.setPen(QPen(style_.accent, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cable);
        p.setFont(font(12, true));
        p.setPen(style_.accent);
        p.drawText(QRectF(area.left(), area.top() + 120, 110, 20), Qt::AlignLeft, "LAN");
        p.setPen(QPen(style_.muted, 4, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(routerAt.x() + 60, routerAt.y() + 20), QPointF(area.right() - 10, area.bottom() - 20));
        p.setPen(style_.muted);
        p.drawText(QRectF(area.right() - 110, area.bottom() - 30, 80, 20), Qt::AlignRight, "WAN");
    } else if (name == "search" || name == "globe" || name == "wifi" || name == "save" || name == "check") {
        // All five icon names share a 110-pixel pale badge behind a thick brand-coloured stroke.
        p.setBrush(style_.band);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 110, 110);
        p.setPen(QPen(style_.brand, 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        if (name == "search") {
            p.drawEllipse(QPointF(c.x() - 15, c.y() - 15), 48, 48);
            p.drawLine(QPointF(c.x() + 20, c.y() + 20), QPointF(c.x() + 62, c.y() + 62));
        } else if (name == "globe") {
            p.setPen(QPen(style_.brand, 6));
            p.drawEllipse(c, 70, 70);
            p.drawEllipse(c, 30, 70);
            p.drawLine(QPointF(c.x() - 70, c.y()), QPointF(c.x() + 70, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - 70), QPointF(c.x(), c.y() + 70));
        } else if (name == "wifi") {
            for (int r = 1; r <= 3; ++r)
                p.drawArc(QRectF(c.x() - 26 * r, c.y() - 26 * r + 30, 52 * r, 52 * r), 45 * 16, 90 * 16);
            p.setBrush(style_.brand);
            p.drawEllipse(QPointF(c.x(), c.y() + 30), 8, 8);
        } else if (name == "save") {
            // A 300° arc starting at 100° leaves a gap near the top, where the filled triangle
            // acts as its arrowhead.
            p.drawArc(QRectF(c.x() - 60, c.y() - 60, 120, 120), 100 * 16, 300 * 16);
            p.setBrush(style_.brand);
            QPolygonF head({QPointF(c.x() - 22, c.y() - 72), QPointF(c.x() + 8, c.y() - 58), QPointF(c.x() - 18, c.y() - 40)});
            p.drawPolygon(head);
        } else {
            // The remaining name in this branch, check, draws a thick green tick.
            p.setPen(QPen(QColor("#3cb371"), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(c.x() - 50, c.y()), QPointF(c.x() - 12, c.y() + 40),
                                      QPointF(c.x() + 56, c.y() - 40)}));
        }
    }
    p.restore();
}

QImage Artwork::buttonFace(const QString& key, const QString& caption, QSize size, bool hover) const
{
    // The face starts fully transparent, so only the rounded body is opaque and the corners show
    // what lies behind the button.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    const QColor base = hover ? style_.accent : style_.brand;
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(120));
    p.setBrush(g);
    p.setPen(QPen(base.darker(140), 1));
    // Corner radius is a quarter of the height: a 32-pixel face gets 8-pixel corners.
    p.drawRoundedRect(body, size.height() / 4.0, size.height() / 4.0);
    p.setPen(style_.white);
    // Caption size starts at half the height, capped at 15, and drops one pixel at a time until
    // the caption fits within the width minus 12 or reaches kSmallestButtonPixels; a 24-pixel face
    // starts at 12 and never shrinks.
    int pixels = std::min(15, size.height() / 2);
    QFont f = font(pixels, true);
    while (pixels > kSmallestButtonPixels && QFontMetrics(f).horizontalAdvance(caption) > size.width() - 12)
        f = font(--pixels, true);
    p.setFont(f);
    p.drawText(body, Qt::AlignCenter, caption);
    // Only the normal face is recorded, so each caption appears once per key; the box leaves 5
    // pixels on each side.
    if (!hover)
        record(key, "caption", caption, body.toRect().adjusted(5, 0, -5, 0),
               QFontMetrics(f).boundingRect(body.toRect(), Qt::AlignCenter, caption), f, false);
    return image;
}

QImage Artwork::labelPicture(const QString& key, const std::vector<QString>& rows) const
{
    const int height = static_cast<int>(rows.size()) * layout_.labelRowHeight;
    // One row per entry; with no rows the height is clamped to 1, because a zero-height QImage is
    // null.
    QImage image(layout_.labelWidth, std::max(height, 1), QImage::Format_RGB32);
    image.fill(style_.white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(14, true));
    p.setPen(style_.text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are right-aligned with a 10-pixel right margin; the recorded box also drops 4
        // pixels on the left.
        const QRect row(0, static_cast<int>(i) * layout_.labelRowHeight, layout_.labelWidth - 10, layout_.labelRowHeight);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, rows[i]);
        record(key, QStringLiteral("row %1").arg(i + 1), rows[i], row.adjusted(4, 0, 0, 0),
               p.fontMetrics().boundingRect(row, Qt::AlignRight | Qt::AlignVCenter, rows[i]), p.font(), false);
    }
    return image;
}

QImage Artwork::hintPicture(const QString& key, const QString& text) const
{
    // Hints always get a fixed 400 by 48 picture, so longer texts wrap into at most that height.
    QImage image(400, 48, QImage::Format_RGB32);
    image.fill(style_.white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(12));
    p.setPen(style_.muted);
    const QRect box = image.rect().adjusted(4, 0, -4, 0);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    record(key, "text", text, box, p.fontMetrics().boundingRect(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text),
           p.font(), true);
    return image;
}

QImage Artwork::connectionChooser(const Language& language) const
{
    // The chooser is drawn as an ordinary page under the key CHOOSER, from whatever page text and
    // captions the language and layout give that key.
    return pageBackground(language, "CHOOSER");
}

QImage Artwork::programBitmap(int id) const
{
    // Builds an opaque RGB32 image of the given size filled with one colour.
    auto canvas = [](int w, int h, const QColor& fill) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(fill);
        return image;
    };
    switch (id) {
    case 128: {  // the program icon
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(style_.brand);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        p.setPen(QPen(style_.white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 34), QPointF(14, 14));
        p.drawLine(QPointF(44, 34), QPointF(50, 14));
        p.setBrush(style_.white);
        p.drawRoundedRect(QRectF(10, 32, 44, 18), 5, 5);
        p.setBrush(style_.accent);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(20 + i * 8, 41), 2.5, 2.5);
        return image;
    }
    case 167:  // the action link's face: the dialog's own white, the text is the button's
        return canvas(200, 22, style_.white);
    case 168:
    case 169: {  // notice icon and its shape (everything not white belongs to the button)
        QImage image = canvas(48, 48, style_.white);
        QPainter p(&image);
        // The shape variants are drawn black with antialiasing off, so every pixel is either pure
        // black or the white background.
        p.setRenderHint(QPainter::Antialiasing, id == 168);
        p.setPen(Qt::NoPen);
        p.setBrush(id == 168 ? style_.brand : QColor(Qt::black));
        p.drawEllipse(QRectF(2, 2, 44, 44));
        if (id == 168) {
            p.setBrush(style_.white);
            p.drawEllipse(QPointF(24, 14), 3.5, 3.5);
            p.drawRoundedRect(QRectF(20.5, 20, 7, 18), 2, 2);
        }
        return image;
    }
    case 185:
    case 186:
    case 187:
    case 188: {  // radio faces: normal, pressed (chosen), disabled, shape
        QImage image = canvas(24, 24, style_.white);
        QPainter p(&image);
        // Only the shape face, 188, is drawn without antialiasing, in solid black; the disabled
        // face, 187, differs only in its grey ring.
        p.setRenderHint(QPainter::Antialiasing, id != 188);
        const QColor ring = id == 187 ? QColor("#b0bcc4") : style_.brand;
        p.setPen(id == 188 ? QPen(Qt::black) : QPen(ring, 2));
        p.setBrush(id == 188 ? QColor(Qt::black) : style_.white);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        if (id == 186) {
            p.setPen(Qt::NoPen);
            p.setBrush(style_.accent);
            p.drawEllipse(QRectF(7, 7, 10, 10));
        }
        return image;
    }
    case 200:
    case 201: {  // failure mark and its shape
        QImage image = canvas(32, 32, style_.white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, id == 200);
        p.setPen(Qt::NoPen);
        p.setBrush(id == 200 ? QColor("#c62828") : QColor(Qt::black));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        if (id == 200) {
            p.setPen(QPen(style_.white, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(22, 22));
            p.drawLine(QPointF(22, 10), QPointF(10, 22));
        }
        return image;
    }
    default:
        // An unknown id gives a null QImage.
        return {};
    }
}
