#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

// A person's click: a mouse press and release in the middle of the widget, through Qt's input
// path, so that a window that ignores input ignores it too.
inline void clickOn(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}
