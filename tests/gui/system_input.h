#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// A person's input as the window system hands it over: queued for the event loop, which delivers
// it only when it is free to take input. (Qt Test's clicks and keys are delivered at once, even
// to a program that holds its input back.)
namespace system_input {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = widget->mapTo(top, QPointF(widget->rect().center()));
    const QPointF global = widget->mapToGlobal(QPointF(widget->rect().center()));
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

inline void key(QWidget* top, Qt::Key pressed)
{
    ASSERT_NE(top->windowHandle(), nullptr);
    QWindowSystemInterface::handleKeyEvent<Queued>(top->windowHandle(), QEvent::KeyPress, pressed, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<Queued>(top->windowHandle(), QEvent::KeyRelease, pressed, Qt::NoModifier);
}

// The title bar's close button or Alt+F4: the window manager asks the window to close.
inline void closeRequest(QWidget* top)
{
    ASSERT_NE(top->windowHandle(), nullptr);
    QWindowSystemInterface::handleCloseEvent<Queued>(top->windowHandle());
}

}  // namespace system_input
