/*
 * Reads the page number from switches. Every switch containing "page" overwrites page_, so the
 * last one wins. One whose number does not parse resets page_ to 0.
 */
#include "logic/my_command_line.h"

void CMyCommandLine::ParseParam(const QString& parameter, bool isSwitch, bool /*isLast*/)
{
    // The match is case-sensitive, so "/Page3" is ignored.
    if (!isSwitch || !parameter.contains(QStringLiteral("page")))
        return;
    // The number starts at the fifth character whatever precedes "page": leading digits, else 0.
    const QString text = parameter.mid(4);
    qsizetype end = 0;
    while (end < text.size() && (text[end] == QLatin1Char(' ') || text[end] == QLatin1Char('\t')))
        ++end;
    const qsizetype start = end;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    // "page 7" gives " 7", then 7. "--page3" arrives as "-page3" and gives "e3", an empty number,
    // so 0. "page+" converts only "+", which fails and gives 0.
    const int value = text.mid(start, end - start).toInt(&ok);
    page_ = ok ? value : 0;
}

void CMyCommandLine::parse(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "/" or "-" is removed before ParseParam.
        const bool isSwitch = argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('-'));
        ParseParam(isSwitch ? argument.mid(1) : argument, isSwitch, i + 1 == arguments.size());
    }
}
