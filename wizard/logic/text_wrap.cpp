/*
 * Hard-wraps a text by character count when it measures wider than its label.
 */
#include "logic/text_wrap.h"

#include <algorithm>

QString wrapByCharacterCount(const QString& text, int labelWidth, int textWidth)
{
    if (textWidth <= labelWidth || textWidth <= 0 || text.isEmpty())
        return text;
    // Computed in 64 bits: 30 characters with label 100 and text 200 give 15, so n is 14 and the
    // lines hold 14, 14 and 2 characters.
    const long long whole = static_cast<long long>(text.size()) * std::max(labelWidth, 0) / textWidth;
    const qsizetype n = static_cast<qsizetype>(std::max<long long>(whole - 1, 1));
    QString wrapped;
    for (qsizetype at = 0; at < text.size(); at += n) {
        if (at > 0)
            wrapped += QLatin1Char('\n');
        wrapped += text.mid(at, n);
    }
    return wrapped;
}
