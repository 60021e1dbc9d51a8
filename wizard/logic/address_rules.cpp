#include "logic/address_rules.h"

#include <algorithm>

namespace address_rules {

namespace {

// A byte with its ones contiguous from the top, neither 0 nor 255.
bool partialMaskByte(int byte)
{
    static constexpr std::array<int, 7> kPartial{128, 192, 224, 240, 248, 252, 254};
    return std::find(kPartial.begin(), kPartial.end(), byte) != kPartial.end();
}

}  // namespace

bool subnetMaskValid(const Octets& mask)
{
    const auto [m1, m2, m3, m4] = mask;
    if (partialMaskByte(m1))
        return m2 == 0 && m3 == 0 && m4 == 0;
    if (m1 != 255)
        return false;
    if (partialMaskByte(m2))
        return m3 == 0 && m4 == 0;
    if (m2 != 255)
        return m2 == 0 && m3 == 0 && m4 == 0;
    if (partialMaskByte(m3))
        return m4 == 0;
    if (m3 != 255)
        return m3 == 0 && m4 == 0;
    // The router needs two host bits at least: 254 and 255 are refused in the last byte.
    return m4 == 0 || (partialMaskByte(m4) && m4 != 254);
}

std::optional<Octets> autoFilledMask(int firstOctet)
{
    if (firstOctet == 127)
        return std::nullopt;
    if (firstOctet <= 126)
        return Octets{255, 0, 0, 0};
    if (firstOctet <= 191)
        return Octets{255, 255, 0, 0};
    return Octets{255, 255, 255, 0};
}

FieldWarning fieldCheck(FieldKind kind, const Octets& recorded, const Octets& current)
{
    if (recorded == current)
        return kind == FieldKind::Address && recorded[0] == 127 ? FieldWarning::Loopback : FieldWarning::None;
    for (int i = 3; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        if (recorded[at] == current[at])
            continue;
        // A digit taken off the end is an edit, not a correction by the control.
        if (current[at] == recorded[at] / 10)
            return FieldWarning::None;
        if (kind == FieldKind::Address && i == 0)
            return FieldWarning::Outside1To223;
        return FieldWarning::Outside0To255;
    }
    return FieldWarning::None;
}

QString messageKey(FieldWarning warning)
{
    switch (warning) {
    case FieldWarning::Outside1To223:
        return QStringLiteral("IDS_IP_WARNING_MSG1");
    case FieldWarning::Outside0To255:
        return QStringLiteral("IDS_IP_WARNING_MSG2");
    case FieldWarning::Loopback:
        return QStringLiteral("IDS_IP_WARNING_MSG3");
    case FieldWarning::None:
        break;
    }
    return {};
}

std::optional<Octets> fourNumbers(const QString& text)
{
    Octets octets{};
    std::size_t runs = 0;
    bool inRun = false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            if (++runs > octets.size())
                return std::nullopt;
            inRun = true;
        }
        // The low eight bits of the run's number, however long the run.
        int& octet = octets[runs - 1];
        octet = (octet * 10 + (c.unicode() - '0')) % 256;
    }
    if (runs != octets.size())
        return std::nullopt;
    return octets;
}

}  // namespace address_rules
