#include "controls/sk_hyper.h"

#include <QMouseEvent>

#include "platform/system.h"

CSKHyper::CSKHyper(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour_);
    setPalette(p);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void CSKHyper::open() const
{
    platform::current().shell().open("", address_.toStdString(), "", "", platform::WindowState::Shown);
}

void CSKHyper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        open();
    QLabel::mousePressEvent(event);
}

void CSKHyper::keyPressEvent(QKeyEvent* event)
{
    open();
    QLabel::keyPressEvent(event);
}
