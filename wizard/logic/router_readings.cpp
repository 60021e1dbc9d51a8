/*
 * Copies the values of a router answer into WizardSettings, walking it two elements at a time: ID,
 * then value. The static reading fills fields by their position in kStaticIds. The wireless
 * reading also turns router codes into the wizard's channel and security mode, then picks the key
 * that fits the final mode.
 */
#include "logic/router_readings.h"

#include <array>

namespace router_readings {

namespace {

bool sameId(const std::string& id, const char* wanted)
{
    return QString::fromStdString(id).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

}  // namespace

void applyStaticReading(const std::vector<std::string>& answer, WizardSettings& settings)
{
    const std::array<QString*, 5> fields{&settings.staticIpAddress, &settings.staticSubnetMask, &settings.staticGateway,
                                         &settings.primaryDns, &settings.secondaryDns};
    // A trailing ID with no value is skipped, and an ID that appears twice leaves its last value.
    for (std::size_t i = 0; i + 1 < answer.size(); i += 2)
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (sameId(answer[i], kStaticIds[f]))
                *fields[f] = QString::fromStdString(answer[i + 1]);
}

void applyWirelessReading(const std::vector<std::string>& answer, WizardSettings& settings)
{
    // Kept so that a WEP flag later in the answer can tell an open network from a WPA one.
    QString authentication;
    QString wepKey;
    QString passphrase;
    for (std::size_t i = 0; i + 1 < answer.size(); i += 2) {
        const std::string& id = answer[i];
        const QString value = QString::fromStdString(answer[i + 1]);
        // The answer is read in order, so an automatic-channel flag of "1" turns the channel into
        // "0" only when it comes after 12.3.1.7.
        if (sameId(id, "12.3.1.5")) {
            settings.ssid = value;
        } else if (sameId(id, "12.3.1.7")) {
            settings.channel = value;
        } else if (sameId(id, "12.3.1.9")) {
            if (value == QLatin1String("1"))
                settings.channel = QStringLiteral("0");
        } else if (sameId(id, "12.3.2.1")) {
            authentication = value;
            if (value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("2"))
                settings.securityMode = QStringLiteral("1");
            else if (value == QLatin1String("4"))
                settings.securityMode = QStringLiteral("2");
            else if (value == QLatin1String("6"))
                settings.securityMode = QStringLiteral("3");
        } else if (sameId(id, "12.3.2.2.1")) {
            // WEP off means an open network unless the authentication is one of the WPA kinds.
            if (value == QLatin1String("0") && authentication != QLatin1String("4") &&
                authentication != QLatin1String("6"))
                settings.securityMode = QStringLiteral("0");
        } else if (sameId(id, "12.3.2.2.5")) {
            wepKey = value;
        } else if (sameId(id, "12.3.2.4.2")) {
            passphrase = value;
        }
    }
    // With mode "1" to "3" the key is always replaced, by an empty text when the answer lacked its
    // ID. With "0" or any other mode the key stays.
    if (settings.securityMode == QLatin1String("1"))
        settings.securityKey = wepKey;
    else if (settings.securityMode == QLatin1String("2") || settings.securityMode == QLatin1String("3"))
        settings.securityKey = passphrase;
}

}  // namespace router_readings
