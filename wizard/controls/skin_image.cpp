#include "controls/skin_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QDateTime>
#include <QPainter>

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "controls/skin_resources.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return path.isEmpty() || !file.open(QIODevice::ReadOnly) ? QByteArray() : file.readAll();
}

// A reader of the format named, and of no other: asked about a format, a reader that may guess
// first loads every image plugin to ask each of them, even for a format Qt reads itself.
void onlyThisFormat(QImageReader& reader) { reader.setAutoDetectImageFormat(false); }

// The format of a picture's bytes, empty when no reader knows them. The file's suffix is tried
// first: deciding from the content alone would load every image plugin to ask it.
QByteArray formatOf(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty())
        return {};
    QBuffer bySuffixBuffer;
    bySuffixBuffer.setData(bytes);
    QImageReader bySuffix(&bySuffixBuffer, QFileInfo(path).suffix().toLatin1());
    onlyThisFormat(bySuffix);
    if (bySuffix.canRead())
        return bySuffix.format();
    QBuffer byContentBuffer;
    byContentBuffer.setData(bytes);
    QImageReader byContent(&byContentBuffer);
    byContent.setDecideFormatFromContent(true);
    return byContent.canRead() ? byContent.format() : QByteArray();
}

QImage decodeBytes(const QByteArray& bytes, const QByteArray& format, QSize requested)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    onlyThisFormat(reader);
    QImage image = reader.read();
    if (!image.isNull() && requested.width() > 0 && requested.height() > 0 && requested != image.size())
        image = image.scaled(requested, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

struct DecodingAhead {
    QString path;
    QByteArray bytes;
    std::shared_future<QImage> image;
};

std::vector<DecodingAhead>& decodingAhead()
{
    static std::vector<DecodingAhead> pending;
    return pending;
}

}  // namespace

void CSkinImage::decodeAhead(const QString& path)
{
    QByteArray bytes = readAll(path);
    const QByteArray format = formatOf(bytes, path);
    if (format.isEmpty())
        return;
    auto& pending = decodingAhead();
    // Only the next window's picture is worth it; an older one nobody took is dropped.
    pending.clear();
    auto image = std::async(std::launch::async, decodeBytes, bytes, format, QSize()).share();
    pending.push_back({path, std::move(bytes), std::move(image)});
}

QImage CSkinImage::decode(const QString& path, QSize requested)
{
    // A button takes one picture for several faces, and the frame and its pages share faces: the
    // last pictures decoded are kept, known by their file's identity and time, so a changed file
    // is read again.
    struct Entry {
        QString key;
        QImage image;
    };
    static std::mutex mutex;
    static std::deque<Entry> recent;
    constexpr std::size_t kKept = 24;

    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size())
                            .arg(requested.width())
                            .arg(requested.height());
    {
        const std::lock_guard lock(mutex);
        for (const auto& entry : recent)
            if (entry.key == key)
                return entry.image;
    }
    const QByteArray bytes = readAll(path);
    const QByteArray format = formatOf(bytes, path);
    const QImage image = format.isEmpty() ? QImage() : decodeBytes(bytes, format, requested);
    if (!image.isNull()) {
        const std::lock_guard lock(mutex);
        recent.push_front({key, image});
        if (recent.size() > kKept)
            recent.pop_back();
    }
    return image;
}

void CSkinImage::clear()
{
    decoding_ = {};
    encoded_.clear();
    pixmap_ = QPixmap();
    size_ = QSize();
    format_.clear();
}

int CSkinImage::loadFile(const QString& path)
{
    clear();
    source_ = path;
    if (path.isEmpty())
        return 0;
    QByteArray bytes = readAll(path);
    // The header tells whether the picture can be read, in which format and how big it is; the
    // pixels wait.
    format_ = formatOf(bytes, path);
    if (format_.isEmpty())
        return 0;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format_);
    onlyThisFormat(reader);
    QSize size = requested_.width() > 0 && requested_.height() > 0 ? requested_ : reader.size();
    if (!size.isValid()) {
        // A format whose header does not tell its size is decoded now.
        QImage image = decodeBytes(bytes, format_, requested_);
        if (image.isNull())
            return 0;
        size_ = image.size();
        pixmap_ = QPixmap::fromImage(std::move(image));
        return 1;
    }
    encoded_ = std::move(bytes);
    size_ = size;
    auto& pending = decodingAhead();
    for (auto ahead = pending.begin(); ahead != pending.end(); ++ahead)
        if (ahead->path == path && ahead->bytes == encoded_ && !(requested_.width() > 0 && requested_.height() > 0)) {
            decoding_ = ahead->image;
            pending.erase(ahead);
            break;
        }
    return 1;
}

void CSkinImage::decodeBeside() const
{
    if (!pixmap_.isNull() || encoded_.isEmpty() || decoding_.valid())
        return;
    decoding_ = std::async(std::launch::async, decodeBytes, encoded_, format_, requested_).share();
}

const QPixmap& CSkinImage::pixmap() const
{
    if (pixmap_.isNull() && !encoded_.isEmpty()) {
        // A picture whose header read well but whose pixels do not stays null and paints nothing.
        QImage image = decoding_.valid() ? decoding_.get() : decodeBytes(encoded_, format_, requested_);
        decoding_ = {};
        encoded_ = QByteArray();
        // Taken over, not copied: a page's picture is a megabyte or more.
        if (image.isNull())
            size_ = QSize();
        else
            pixmap_ = QPixmap::fromImage(std::move(image));
    }
    return pixmap_;
}

int CSkinImage::loadResource(int id) { return loadFile(skin_resources::bitmapPath(id)); }

int CSkinImage::loadResourceStream(int id, const QString& type) { return loadFile(skin_resources::bitmapPath(id, type)); }

int CSkinImage::paint(QPainter& painter, const QRect& rect) const
{
    const QPixmap& picture = pixmap();
    if (picture.isNull())
        return 0;
    painter.drawTiledPixmap(rect, picture, QPoint(0, 0));
    return 1;
}
