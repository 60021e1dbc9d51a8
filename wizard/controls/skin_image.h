#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <future>

class QPainter;

// A background picture, tiled over a rectangle. The file is read when it is loaded but decoded
// only when the picture is first needed (painted or asked for), so that the pages nobody opens
// cost their compressed bytes and not a decoded bitmap each.
class CSkinImage {
public:
    // 0 x 0 keeps the picture's own size.
    void setRequestedSize(QSize size) { requested_ = size; }

    // 1 when the file holds a picture the image readers know, 0 otherwise.
    int loadFile(const QString& path);
    int loadResource(int id);
    int loadResourceStream(int id, const QString& type);

    // Starts decoding the picture on a thread of its own, for a picture that is about to be
    // painted: the first paint then finds it decoded, or waits for the rest.
    void decodeBeside() const;
    // Starts decoding the file's picture before any image is loaded from it; the next image
    // loaded from the same bytes takes that decoding over. For the picture the first window
    // paints, known before the window is made. Window thread only.
    static void decodeAhead(const QString& path);

    // Tiles the picture from the rectangle's top-left corner; 0 when there is none.
    int paint(QPainter& painter, const QRect& rect) const;

    bool isNull() const { return size_.isEmpty(); }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    const QPixmap& pixmap() const;
    // Whether the picture has been decoded yet.
    bool isDecoded() const { return !pixmap_.isNull(); }
    // The file the picture was last loaded from, empty for none.
    const QString& source() const { return source_; }

    // Reads any format the image readers know (BMP, JPEG, GIF, PNG); a null image on failure.
    static QImage decode(const QString& path, QSize requested = {});

private:
    void clear();

    // Decoding on first use changes these behind the const accessors.
    mutable QByteArray encoded_;
    mutable QPixmap pixmap_;
    mutable std::shared_future<QImage> decoding_;
    mutable QSize size_;
    QByteArray format_;
    QSize requested_;
    QString source_;
};
