#pragma once

#include <QList>

class QWidget;

// The controls under root that Tab can reach, in reading order: row by row from the top, left to
// right within a row. A control composed of fields (the IPv4 address control) gives its fields.
QList<QWidget*> readingOrder(const QWidget& root);

// Links the widgets into the focus chain in this order. Widgets that Tab never stops at (the
// pages) are linked too, so that Tab from one of them goes on to what follows it here.
void chainInOrder(const QList<QWidget*>& widgets);
