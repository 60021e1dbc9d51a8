#pragma once

#include <QString>

#include <array>
#include <optional>

// The checks behind the IPv4 address entries of the static-IP, PPTP and L2TP pages.
namespace address_rules {

// The four fields of an address, first octet first; a blank field counts as 0.
using Octets = std::array<int, 4>;

// Whether the bytes form a mask the router takes: contiguous ones, at least the first bit set,
// and at most 30 bits (255.255.255.252 is the longest).
bool subnetMaskValid(const Octets& mask);

// The mask proposed for an address by its first octet; none for the loopback range 127.
std::optional<Octets> autoFilledMask(int firstOctet);

// What the field check tells the user once the address control has had its chance to correct a
// field: the values recorded at the control's notification against those it holds now.
enum class FieldKind { Address, SubnetMask };
enum class FieldWarning { None, Outside1To223, Outside0To255, Loopback };
FieldWarning fieldCheck(FieldKind kind, const Octets& recorded, const Octets& current);
// The message key of a warning; empty for None.
QString messageKey(FieldWarning warning);

// A VPN server text as four fields: exactly four runs of decimal digits, each taken as a byte.
// A host name or any other count of numbers gives none.
std::optional<Octets> fourNumbers(const QString& text);

}  // namespace address_rules
