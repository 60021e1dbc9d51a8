#pragma once

#include <QString>

// Where the bitmaps of the current resource module are: the program's own, or those of a
// loaded language module. The application changes it when it switches modules.
namespace skin_resources {

void setRoot(const QString& root);
QString root();

// The first existing file of bitmap resource id in the current module ("JPG" and other type
// names select the extension; a plain bitmap may be PNG, BMP, JPEG or GIF).
QString bitmapPath(int id, const QString& type = {});

}  // namespace skin_resources
