#include "controls/skin_image.h"

#include <QImageReader>
#include <QPainter>

#include "controls/skin_resources.h"

QImage CSkinImage::decode(const QString& path, QSize requested)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (requested.width() > 0 && requested.height() > 0 && requested != image.size())
        image = image.scaled(requested, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

int CSkinImage::take(const QImage& image)
{
    pixmap_ = QPixmap();
    if (image.isNull())
        return 0;
    pixmap_ = QPixmap::fromImage(image);
    return 1;
}

int CSkinImage::loadFile(const QString& path)
{
    source_ = path;
    return take(decode(path, requested_));
}

int CSkinImage::loadResource(int id) { return loadFile(skin_resources::bitmapPath(id)); }

int CSkinImage::loadResourceStream(int id, const QString& type) { return loadFile(skin_resources::bitmapPath(id, type)); }

int CSkinImage::paint(QPainter& painter, const QRect& rect) const
{
    if (pixmap_.isNull())
        return 0;
    painter.drawTiledPixmap(rect, pixmap_, QPoint(0, 0));
    return 1;
}
