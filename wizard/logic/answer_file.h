#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The answers of an unattended run: what a person would type and choose on each page. Read from
// an INI text with the sections [wizard], [router], [internet] and [wireless]; docs/answers.md
// describes it. Only the form of each value is checked here; the pages check the rest.
namespace answers {

enum class ConnectionType { Dynamic, Static, Pppoe, Pptp, L2tp, BigPond };
// In the order of the wireless page's security list.
enum class Security { Disabled, Wep64, WpaPsk, Wpa2Psk };
enum class MacClone { Off, ThisPc, Given };

struct Answers {
    std::optional<int> languagePosition;  // in the frame's language list; none keeps the PC's
    std::string routerPassword;           // empty: the factory password

    ConnectionType type = ConnectionType::Dynamic;
    std::string user;
    std::string password;
    std::string server;  // PPTP and L2TP: an IPv4 address; BigPond: a host name
    std::string address;
    std::string mask;
    std::string gateway;
    std::string dns1;
    std::string dns2;
    MacClone macClone = MacClone::Off;
    std::string mac;  // "00:1A:2B:3C:4D:5E" when given

    // Left out: the wireless page keeps what it read from the router.
    std::optional<std::string> networkName;
    std::optional<int> channel;  // 0 automatic
    std::optional<Security> security;
    std::optional<std::string> key;
};

struct Problem {
    int line = 0;  // 0: the file as a whole
    std::string message;
};

// The answers, or the first problem of the text.
std::variant<Answers, Problem> read(std::string_view text);

const char* typeName(ConnectionType type);
const char* securityName(Security security);

}  // namespace answers
