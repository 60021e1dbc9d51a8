/*
 * Builds bitmap file paths under a root that setRoot can change at run time.
 */
#include "controls/skin_resources.h"

#include <QFile>

namespace {
QString currentRoot = QStringLiteral(":/ostsetup");
}

namespace skin_resources {

void setRoot(const QString& root) { currentRoot = root; }
QString root() { return currentRoot; }

QString bitmapPath(int id, const QString& type)
{
    const QString base = currentRoot + QStringLiteral("/bitmaps/") + QString::number(id);
    // With no type, png, bmp, jpg and gif are tried in that order. Id 12 with type "JPG" tries
    // root/bitmaps/12.jpg, then 12.jpeg, and returns an empty string when neither exists.
    const QStringList extensions = type.isEmpty() ? QStringList{QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("gif")}
                                                  : QStringList{type.toLower(), QStringLiteral("jpeg")};
    for (const auto& extension : extensions)
        if (QFile::exists(base + QLatin1Char('.') + extension))
            return base + QLatin1Char('.') + extension;
    return {};
}

}  // namespace skin_resources
