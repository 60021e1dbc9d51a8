/*
 * Holds the wireless page's checks: the channel count by country code, the key length limit by
 * security index, and a validation whose result maps to a message key. checkWireless tests the
 * network name first, then only the key rule of the chosen mode.
 */
#include "logic/wireless_rules.h"

#include <algorithm>

namespace wireless_rules {

namespace {

constexpr int kWepKeyLength = 5;
constexpr int kShortestPassphrase = 8;
constexpr int kLongestPassphrase = 63;
constexpr int kHexKeyLength = 64;

bool hexDigitOrBelowSpace(QChar c)
{
    const char16_t u = c.unicode();
    // Every code up to 32, space included, passes, as do the hex digits of either case.
    return u <= 32 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

}  // namespace

int channelCount(const QString& languageCode)
{
    // Case is ignored, so "us" also gives 11.
    const bool elevenChannels = languageCode.compare(QLatin1String("TW"), Qt::CaseInsensitive) == 0 ||
                                languageCode.compare(QLatin1String("US"), Qt::CaseInsensitive) == 0;
    return elevenChannels ? 11 : 13;
}

int keyLimit(int securityIndex)
{
    switch (securityIndex) {
    case kWep64:
        return kWepKeyLength;
    case kWpaPsk:
    case kWpa2Psk:
        return kLongestPassphrase;
    default:
        return 0;
    }
}

WirelessProblem checkWireless(int securityIndex, const QString& networkName, const QString& key)
{
    if (networkName.isEmpty())
        return WirelessProblem::NameEmpty;
    if (securityIndex == kWep64)
        return key.size() == kWepKeyLength ? WirelessProblem::None : WirelessProblem::WepKey;
    if (securityIndex == kWpaPsk || securityIndex == kWpa2Psk) {
        // Exactly 64 characters must all pass the hex test; any other length is judged as a pass
        // phrase.
        if (key.size() == kHexKeyLength)
            return std::all_of(key.begin(), key.end(), hexDigitOrBelowSpace) ? WirelessProblem::None
                                                                             : WirelessProblem::Passphrase;
        // So lengths 8 to 63 pass, while 7 or 65 characters give Passphrase.
        if (key.size() < kShortestPassphrase || key.size() > kHexKeyLength)
            return WirelessProblem::Passphrase;
    }
    // Reached for an open network and for indexes outside the enum, whose keys are not checked.
    return WirelessProblem::None;
}

QString messageKey(WirelessProblem problem)
{
    switch (problem) {
    case WirelessProblem::NameEmpty:
        return QStringLiteral("IDS_STRING_FIELD_EMPTY");
    case WirelessProblem::WepKey:
        return QStringLiteral("IDS_STRING_WEP_10_HEX");
    case WirelessProblem::Passphrase:
        return QStringLiteral("IDS_STRING_PASSPHRASE_LENGTH");
    case WirelessProblem::None:
        break;
    }
    return {};
}

}  // namespace wireless_rules
