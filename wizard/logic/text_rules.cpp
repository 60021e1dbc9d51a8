/*
 * Turns escaped line breaks into real ones, and joins a language directory and a file name with
 * "/".
 */
#include "logic/text_rules.h"

QString expandLineBreaks(QString value)
{
    while (value.contains(QStringLiteral("\\n")))
        value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return value;
}

QString imagePathIn(const QString& languageDirectory, const QString& fileName)
{
    return languageDirectory + QLatin1Char('/') + fileName;
}
