/*
 * Builds the ordered (ID, value) lists that write the wizard's settings to the router. wan picks a
 * fixed group of IDs by the numeric WAN type and fills it from the settings. It then adds the
 * MAC-clone pair, preceded for types 3, 5 and 6 by the account name and password. wireless maps
 * channel and security mode back into the codes that router_readings reads.
 */
#include "logic/save_requests.h"

namespace save_requests {

namespace {

std::string text(const QString& value) { return value.toStdString(); }

// With cloning off, the address ID is still sent, with an empty value, and the flag is "0".
void clonePair(Attributes& out, const WizardSettings& s, const char* addressId, const char* flagId)
{
    const bool cloning = s.macCloneEnabled != 0;
    out.emplace_back(addressId, cloning ? text(s.macCloneAddress) : std::string());
    out.emplace_back(flagId, cloning ? "1" : "0");
}

void pppAccount(Attributes& out, const WizardSettings& s)
{
    out.emplace_back("11.2.4", text(s.accountUserName));
    out.emplace_back("11.2.5", text(s.accountPassword));
    clonePair(out, s, "11.2.16", "11.2.17");
}

}  // namespace

Attributes wan(const WizardSettings& s)
{
    Attributes out;
    switch (s.wanType) {
    case 1:
        // With this type, the DNS IDs 11.1.7 and 11.1.8 are sent empty.
        out = {{"11.1.3", "1"}, {"11.1.7", ""}, {"11.1.8", ""}};
        clonePair(out, s, "11.1.10", "11.1.11");
        break;
    case 2:
        // These are the same five IDs as kStaticIds, in the same order, so what the static reading
        // fills is what gets written back.
        out = {{"11.1.3", "0"},
               {"11.1.4", text(s.staticIpAddress)},
               {"11.1.5", text(s.staticSubnetMask)},
               {"11.1.6", text(s.staticGateway)},
               {"11.1.7", text(s.primaryDns)},
               {"11.1.8", text(s.secondaryDns)}};
        clonePair(out, s, "11.1.10", "11.1.11");
        break;
    case 3:
        out = {{"11.2.14", "0"}};
        pppAccount(out, s);
        break;
    case 5:
        out = {{"11.2.12.1", "1"}, {"11.2.14", "1"}, {"11.2.12.5", text(s.primaryDns)}};
        pppAccount(out, s);
        break;
    case 6:
        out = {{"11.2.13.1", "1"}, {"11.2.14", "2"}, {"11.2.13.5", text(s.primaryDns)}};
        pppAccount(out, s);
        break;
    case 7:
        out = {{"11.1.12.1", "1"},
               {"11.1.12.2.1", text(s.accountUserName)},
               {"11.1.12.2.2", text(s.accountPassword)},
               {"11.1.12.2.3", text(s.primaryDns)},
               {"11.1.12.2.4", "1"}};
        clonePair(out, s, "11.1.10", "11.1.11");
        break;
    // Any other type, 4 included, gives an empty list.
    default:
        break;
    }
    return out;
}

Attributes wireless(const WizardSettings& s)
{
    Attributes out = {{"12.3.1.5", text(s.ssid)}};
    if (s.channel == QStringLiteral("0")) {
        out.emplace_back("12.3.1.9", "1");
    } else {
        out.emplace_back("12.3.1.9", "0");
        out.emplace_back("12.3.1.7", text(s.channel));
    }
    const QString& mode = s.securityMode;
    if (mode == QStringLiteral("0")) {
        out.insert(out.end(), {{"12.3.2.1", "0"}, {"12.3.2.2.1", "0"}});
    } else if (mode == QStringLiteral("1")) {
        out.insert(out.end(), {{"12.3.2.1", "0"},
                               {"12.3.2.2.1", "1"},
                               {"12.3.2.2.2", "1"},
                               {"12.3.2.2.3", "0"},
                               {"12.3.2.2.4", "64"},
                               {"12.3.2.2.5", text(s.securityKey)}});
    } else if (mode == QStringLiteral("2") || mode == QStringLiteral("3")) {
        // Modes "2" and "3" send authentication "4" and "6", the codes applyWirelessReading reads
        // back as those modes. A mode outside "0" to "3" sends no security IDs at all.
        out.insert(out.end(), {{"12.3.2.1", mode == QStringLiteral("2") ? "4" : "6"},
                               {"12.3.2.4.1", "0"},
                               {"12.3.2.4.2", text(s.securityKey)}});
    }
    return out;
}

}  // namespace save_requests
