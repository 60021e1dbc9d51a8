#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

// The language folders of the sources when the test was built (target_language_codes).
inline std::vector<std::string> languageCodes()
{
    std::vector<std::string> codes;
    for (const QString& code : QStringLiteral(OSTSETUP_LANGUAGES).split(QLatin1Char(','), Qt::SkipEmptyParts))
        codes.push_back(code.toStdString());
    std::sort(codes.begin(), codes.end());
    return codes;
}
