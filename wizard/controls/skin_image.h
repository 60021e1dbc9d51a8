#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// A background picture decoded once and tiled over a rectangle.
class CSkinImage {
public:
    // 0 x 0 keeps the picture's own size.
    void setRequestedSize(QSize size) { requested_ = size; }

    int loadFile(const QString& path);
    int loadResource(int id);
    int loadResourceStream(int id, const QString& type);

    // Tiles the picture from the rectangle's top-left corner; 0 when there is none.
    int paint(QPainter& painter, const QRect& rect) const;

    bool isNull() const { return pixmap_.isNull(); }
    int width() const { return pixmap_.width(); }
    int height() const { return pixmap_.height(); }
    const QPixmap& pixmap() const { return pixmap_; }
    // The file the picture was last loaded from, empty for none.
    const QString& source() const { return source_; }

    // Reads any format the image readers know (BMP, JPEG, GIF, PNG); a null image on failure.
    static QImage decode(const QString& path, QSize requested = {});

private:
    int take(const QImage& image);

    QPixmap pixmap_;
    QSize requested_;
    QString source_;
};
