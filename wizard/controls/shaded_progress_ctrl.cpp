/*
 * Draws the progress bar with eight pens that SetBarColor derives once per colour, plus a third
 * lightening of the bar colour used as the fill's body. paintInto clears to the Button colour,
 * fills the completed share of the length with that light body, draws paired lines inward from
 * both long edges (deepest shadow outermost), and darkens the two corners at the leading end.
 * paintEvent and render share paintInto, one drawing through a pixmap, the other into an image.
 */
#include "controls/shaded_progress_ctrl.h"

#include <QPainter>
#include <QPixmap>

#include "controls/colour_steps.h"

CShadedProgressCtrl::CShadedProgressCtrl(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    // The whole area is painted every time, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBarColor(palette().color(QPalette::Highlight));
}

void CShadedProgressCtrl::SetBarColor(const QColor& colour)
{
    using namespace colour_steps;
    const QColor light1 = lighten(colour);
    const QColor light2 = lighten(light1);
    light3_ = lighten(light2);
    const QColor dark1 = darken(colour);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor deep = palette().color(QPalette::Shadow);
    // The order follows Shade, whose values index pens_.
    pens_ = {colour, light1, light2, dark1, darken(dark1), deep, halfway(shadow, deep), shadow};
    repaint();
}

QImage CShadedProgressCtrl::render() const
{
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintInto(painter);
    return image;
}

void CShadedProgressCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPixmap buffer(size());
    {
        QPainter offscreen(&buffer);
        paintInto(offscreen);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, buffer);
}

void CShadedProgressCtrl::paintInto(QPainter& painter) const
{
    const QRect client(QPoint(0, 0), size());
    painter.fillRect(client, palette().color(QPalette::Button));
    const int lower = minimum();
    const int upper = maximum();
    // An empty or inverted range draws only the background.
    if (upper <= lower)
        return;
    const double fraction = static_cast<double>(value() - lower) / static_cast<double>(upper - lower);
    const bool vertical = orientation() == Qt::Vertical;
    QRect fill;
    if (vertical) {
        const int length = static_cast<int>(fraction * client.height());
        // Vertical bars grow upward from the bottom.
        fill = QRect(0, client.height() - length, client.width(), length);
        // A fill one to three pixels long is too short for shading, so it gets a flat Bar fill
        // with a Dark1 outline.
        if (length > 0 && length < 4) {
            painter.fillRect(fill, pens_[Bar]);
            painter.setPen(pens_[Dark1]);
            painter.drawRect(fill.adjusted(0, 0, -1, -1));
            return;
        }
    } else {
        fill = QRect(0, 0, static_cast<int>(fraction * client.width()), client.height());
    }
    // A zero or negative length leaves nothing to fill.
    if (fill.isEmpty())
        return;
    painter.fillRect(fill, light3_);

    // Lines along the bar: lighter shades in the middle of its thickness, dark ones and the
    // three shadows toward both edges.
    const std::array<Shade, 8> fromEdge{DeepShadow, MidShadow, Shadow, Dark2, Dark1, Bar, Light1, Light2};
    const int thickness = vertical ? fill.width() : fill.height();
    // The middle line or two keep the lightest shade whatever the thickness.
    const int bands = std::min<int>(static_cast<int>(fromEdge.size()), (thickness - 1) / 2);
    for (int i = 0; i < bands; ++i) {
        painter.setPen(pens_[fromEdge[static_cast<std::size_t>(i)]]);
        if (vertical) {
            painter.drawLine(fill.left() + i, fill.top(), fill.left() + i, fill.bottom());
            painter.drawLine(fill.right() - i, fill.top(), fill.right() - i, fill.bottom());
        } else {
            painter.drawLine(fill.left(), fill.top() + i, fill.right(), fill.top() + i);
            painter.drawLine(fill.left(), fill.bottom() - i, fill.right(), fill.bottom() - i);
        }
    }
    // The leading end's corners.
    painter.setPen(pens_[Dark1]);
    if (vertical) {
        painter.drawPoint(fill.left(), fill.top());
        painter.drawPoint(fill.right(), fill.top());
    } else {
        painter.drawPoint(fill.right(), fill.top());
        painter.drawPoint(fill.right(), fill.bottom());
    }
}
