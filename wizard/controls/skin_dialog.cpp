#include "controls/skin_dialog.h"

#include <QPainter>

CSkinDialog::CSkinDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // Pages are child windows: without this they would show whatever lies beneath them.
    setAutoFillBackground(true);
}

// A dialog's background is painted as soon as the dialog shows: it is decoded beside the
// building of the dialog's controls.

bool CSkinDialog::setBackgroundFile(const QString& path)
{
    const bool loaded = image_.loadFile(path) != 0;
    image_.decodeBeside();
    update();
    return loaded;
}

bool CSkinDialog::setBackgroundResource(int id)
{
    const bool loaded = image_.loadResource(id) != 0;
    image_.decodeBeside();
    update();
    return loaded;
}

bool CSkinDialog::setBackgroundResource(int id, const QString& type)
{
    const bool loaded = image_.loadResourceStream(id, type) != 0;
    image_.decodeBeside();
    update();
    return loaded;
}

void CSkinDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (image_.paint(painter, rect()) == 0)
        QDialog::paintEvent(event);
}
