#pragma once

#include <QString>

// Every two-character sequence backslash-n in a looked-up value becomes a line break.
QString expandLineBreaks(QString value);

// Image path rule: language directory + separator + the file named in the settings file.
QString imagePathIn(const QString& languageDirectory, const QString& fileName);
