/*
 * Cuts an address down to its host by removing, in order: the scheme, everything from the first
 * "/", "?" or "#", the user information up to the last "@", and the port.
 */
#include "logic/support_host.h"

#include <QRegularExpression>

QString supportHost(const QString& address)
{
    QString rest = address.trimmed();
    if (const auto scheme = rest.indexOf(QStringLiteral("://")); scheme >= 0)
        rest = rest.mid(scheme + 3);
    if (const auto end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]"))); end >= 0)
        rest = rest.left(end);
    if (const auto at = rest.lastIndexOf(QLatin1Char('@')); at >= 0)
        rest = rest.mid(at + 1);
    // A bracketed IPv6 literal keeps only its inside: "user@[fe80::1]:8080/x" gives "fe80::1", and
    // without a "]" the result is empty.
    if (rest.startsWith(QLatin1Char('['))) {
        const auto close = rest.indexOf(QLatin1Char(']'));
        return close > 0 ? rest.mid(1, close - 1) : QString();
    }
    if (const auto colon = rest.indexOf(QLatin1Char(':')); colon >= 0)
        rest = rest.left(colon);
    return rest;
}
