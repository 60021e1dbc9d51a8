/*
 * Draws a line of words as a link and opens the stored address through the platform shell. The
 * words are kept in words_ rather than in QLabel's own text, so sizeHint and paintEvent measure
 * and draw words_ themselves. A left click, or a key press while the link has focus, calls open.
 */
#include "controls/sk_hyper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/system.h"

CSKHyper::CSKHyper(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // colour_ already holds its value here, because members are initialized before the constructor
    // body runs.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour_);
    setPalette(p);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void CSKHyper::setText(const QString& text)
{
    // The same words again skip the relayout and the repaint.
    if (text == words_)
        return;
    words_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize CSKHyper::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Mnemonic measuring counts an ampersand as an underline mark, not as a letter, so "&Help" is
    // measured as "Help".
    return fontMetrics().size(Qt::TextShowMnemonic, words_).grownBy(margins);
}

void CSKHyper::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), words_,
                          foregroundRole());
    // A ring only for the user who came by keyboard, as on the skinned buttons.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CSKHyper::open() const
{
    platform::current().shell().open("", address_.toStdString(), "", "", platform::WindowState::Shown);
}

void CSKHyper::mousePressEvent(QMouseEvent* event)
{
    // Only the left button opens the address, but every press still reaches QLabel.
    if (event->button() == Qt::LeftButton)
        open();
    QLabel::mousePressEvent(event);
}

void CSKHyper::keyPressEvent(QKeyEvent* event)
{
    open();
    QLabel::keyPressEvent(event);
}
