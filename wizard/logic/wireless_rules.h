#pragma once

#include <QString>

// The checks of the wireless page: the channels a country allows and the key each security
// mode takes.
namespace wireless_rules {

// Security modes by their position in the page's list, which is also the stored mode.
enum SecurityIndex { kDisabled = 0, kWep64 = 1, kWpaPsk = 2, kWpa2Psk = 3 };

// Channels offered besides the automatic one: 11 where the system language's code is "US"
// or "TW", 13 elsewhere.
int channelCount(const QString& languageCode);

// How many characters the key edit takes in a mode; 0 when the mode has no key.
int keyLimit(int securityIndex);

enum class WirelessProblem { None, NameEmpty, WepKey, Passphrase };

// A WEP64 key has exactly 5 characters. A WPA pass phrase has 8 to 63 characters, or is 64
// hexadecimal digits (characters up to the space are let through in those). An open network's
// key is not looked at.
WirelessProblem checkWireless(int securityIndex, const QString& networkName, const QString& key);

// The message key of a problem; empty for None.
QString messageKey(WirelessProblem problem);

}  // namespace wireless_rules
