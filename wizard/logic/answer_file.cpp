/*
 * Reads the answer text in two passes. The first pass goes line by line into a section, key and
 * entry map, refusing bad text, unknown sections or keys, and duplicates. The second pass walks
 * kKeys to check the form of each present value and fill Answers. It then applies the rules that
 * join keys: what each connection type needs or forbids in [internet], and how key and security
 * depend on each other. The first problem found ends the read and carries its line.
 */
#include "logic/answer_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "logic/language_table.h"

namespace answers {
namespace {

// How the second pass checks a value; Text accepts anything, including an empty value.
enum class Kind { Text, Address, Language, Type, MacClone, Channel, Security };

// A section is known only if some row names it, so a new section needs at least one key row here.
struct KeyRule {
    const char* section;
    const char* key;
    Kind kind;
};

// The second pass checks values in this table's order, so when two values are wrong the one
// reported is the earlier row, not the earlier line.
constexpr std::array<KeyRule, 16> kKeys{{
    {"wizard", "language", Kind::Language},
    {"router", "password", Kind::Text},
    {"internet", "type", Kind::Type},
    {"internet", "user", Kind::Text},
    {"internet", "password", Kind::Text},
    {"internet", "server", Kind::Text},
    {"internet", "address", Kind::Address},
    {"internet", "mask", Kind::Address},
    {"internet", "gateway", Kind::Address},
    {"internet", "dns1", Kind::Address},
    {"internet", "dns2", Kind::Address},
    {"internet", "mac_clone", Kind::MacClone},
    {"wireless", "name", Kind::Text},
    {"wireless", "channel", Kind::Channel},
    {"wireless", "security", Kind::Security},
    {"wireless", "key", Kind::Text},
}};

struct Named {
    const char* name;
    int value;
};

// The values equal the ConnectionType positions: read casts them to the enum and typeName indexes
// this array by the enum, so L2tp (4) reads "l2tp". Reordering either breaks both.
constexpr std::array<Named, 6> kTypes{{{"dynamic", 0}, {"static", 1}, {"pppoe", 2}, {"pptp", 3}, {"l2tp", 4}, {"bigpond", 5}}};
// Several spellings share one value, each cast to Security; securityName spells the names for
// messages instead.
constexpr std::array<Named, 9> kSecurities{{{"disabled", 0}, {"none", 0}, {"off", 0}, {"wep64", 1}, {"wep", 1},
                                            {"wpa-psk", 2}, {"wpa", 2}, {"wpa2-psk", 3}, {"wpa2", 3}}};

// The keys each connection type reads from [internet], besides "type" and "mac_clone".
struct TypeKeys {
    // Row position must equal this value's enum position, since read indexes the table by the
    // type.
    ConnectionType type;
    // Only presence is checked for these, not content; a key given as "user =" counts.
    std::vector<std::string> needed;
    // Any [internet] key outside needed, optional, "type" and "mac_clone" is refused as not used.
    std::vector<std::string> optional;
};

const std::vector<TypeKeys>& typeKeys()
{
    // Built once on first call; rows follow ConnectionType order.
    static const std::vector<TypeKeys> table = {
        {ConnectionType::Dynamic, {}, {}},
        {ConnectionType::Static, {"address", "mask", "gateway", "dns1"}, {"dns2"}},
        {ConnectionType::Pppoe, {"user", "password"}, {}},
        {ConnectionType::Pptp, {"user", "password", "server"}, {}},
        {ConnectionType::L2tp, {"user", "password", "server"}, {}},
        {ConnectionType::BigPond, {"user", "password", "server"}, {}},
    };
    return table;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    // Each byte is converted to unsigned char first, since tolower needs a non-negative value for
    // bytes above 0x7F.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text)
{
    // Only spaces and tabs; a trailing carriage return is removed by read before this runs.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Well-formed UTF-8 without control characters other than the tab.
bool isCleanUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
                return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // Example: "é" is C3 A9; C3 gives length 2 and code 3, then A9 adds 0x29, so code = (3 <<
        // 6) | 0x29 = 0xE9.
        if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1Fu;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0Fu;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07u;
        } else {
            // A continuation byte with no lead byte, or a byte from F8 up, lands here.
            return false;
        }
        // Refuses a sequence cut off by the end of the line.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), code points past 0x10FFFF and
        // surrogates.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool isAddress(std::string_view text)
{
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) != 0) {
            value = value * 10 + (text[digits] - '0');
            // Stops at a fourth digit, before the value can grow large.
            if (++digits > 3)
                return false;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        text.remove_prefix(digits);
        if (text.empty())
            return parts == 4;
        // Four parts with text left over, as in "1.2.3.4.5", fail here.
        if (text.front() != '.' || parts == 4)
            return false;
        text.remove_prefix(1);
    }
}

// Takes 17 characters with a separator at positions 2, 5, 8 and so on, and hex digits elsewhere.
// Separators may be mixed; "00-1a-2b-3c-4d-5e" comes out as "00:1A:2B:3C:4D:5E".
std::optional<std::string> macAddress(std::string_view text)
{
    if (text.size() != 17)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != ':' && c != '-')
                return std::nullopt;
            out += ':';
        } else {
            if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
                return std::nullopt;
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

template <std::size_t N>
std::optional<int> named(const std::array<Named, N>& table, std::string_view text)
{
    // Case-insensitive; the first row with the name gives the value.
    const std::string wanted = lower(text);
    for (const Named& entry : table)
        if (wanted == entry.name)
            return entry.value;
    return std::nullopt;
}

std::optional<int> languagePosition(std::string_view text)
{
    // Matches a list name or its code in any case; all 18 list identifiers have a row in the code
    // table, so "us" gives English at 0. A code with no list row, such as "TW", matches nothing.
    const std::string wanted = lower(text);
    const auto list = languageList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string code = lower(languageCodeFor(list[i].languageId).toStdString());
        if (wanted == lower(list[i].name) || wanted == code)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// quoted records that surrounding quotes were removed, which decides the "factory" case; line is
// what every problem message carries.
struct Entry {
    std::string value;
    bool quoted = false;
    int line = 0;
};

std::string quote(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

const char* typeName(ConnectionType type)
{
    return kTypes[static_cast<std::size_t>(type)].name;
}

const char* securityName(Security security)
{
    static constexpr const char* kNames[] = {"disabled", "WEP64", "WPA-PSK", "WPA2-PSK"};
    return kNames[static_cast<int>(security)];
}

std::variant<Answers, Problem> read(std::string_view text)
{
    // Skips a UTF-8 byte order mark, which would otherwise fail the first line's header or key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    // section -> key -> entry, and the line of each section header.
    std::map<std::string, std::map<std::string, Entry>> sections;
    // Serves both the duplicate-section check and the line of the missing-type problem.
    std::map<std::string, int> sectionLines;
    // Empty until the first header, which is how keys before any section are caught.
    std::string section;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Checked before the comment test, so a control character in a comment line is refused
        // too.
        if (!isCleanUtf8(line))
            return Problem{number, "not UTF-8 text, or a control character"};
        line = trim(line);
        // Comments start a line only; a ";" after a value stays part of the value.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return Problem{number, "a section header ends with \"]\""};
            // "[ Internet ]" becomes "internet". A bare "[" fails the check above, since its last
            // character is "[", and "[]" gives an empty, unknown name.
            section = lower(trim(line.substr(1, line.size() - 2)));
            const bool known = std::any_of(kKeys.begin(), kKeys.end(), [&](const KeyRule& rule) { return section == rule.section; });
            if (!known)
                return Problem{number, "unknown section [" + section + "] (wizard, router, internet or wireless)"};
            if (sectionLines.contains(section))
                return Problem{number, "section [" + section + "] is given twice"};
            sectionLines[section] = number;
            // Makes the section exist even when it holds no keys.
            sections[section];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Problem{number, "expected KEY = VALUE or [SECTION]"};
        // Keys are lowered but values keep their case.
        const std::string key = lower(trim(line.substr(0, equals)));
        if (section.empty())
            return Problem{number, "key " + quote(key) + " comes before any [section]"};
        // An empty key, as in "= x", is unknown.
        const bool known = !key.empty() && std::any_of(kKeys.begin(), kKeys.end(), [&](const KeyRule& rule) {
                               return section == rule.section && key == rule.key;
                           });
        if (!known)
            return Problem{number, "unknown key " + quote(key) + " in [" + section + "]"};
        if (sections[section].contains(key))
            return Problem{number, quote(key) + " is given twice in [" + section + "]"};
        Entry entry;
        entry.line = number;
        // Splits at the first "=", so "key = a=b" gives "a=b".
        std::string_view value = trim(line.substr(equals + 1));
        // Quotes are removed only in pairs and inner blanks survive: "\" x \"" gives " x ". A lone
        // "\"" is kept as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
            entry.quoted = true;
        }
        entry.value = std::string(value);
        sections[section][key] = entry;
    }

    Answers answers;
    auto find = [&](const char* sectionName, const char* key) -> const Entry* {
        const auto s = sections.find(sectionName);
        if (s == sections.end())
            return nullptr;
        const auto k = s->second.find(key);
        return k == s->second.end() ? nullptr : &k->second;
    };
    auto wrong = [](const Entry& entry, const char* key, const std::string& expected) {
        return Problem{entry.line, quote(key) + " is " + quote(entry.value) + ", not " + expected};
    };
    // The form of every value.
    for (const KeyRule& rule : kKeys) {
        // Absent keys are skipped here; the presence rules come after the loop.
        const Entry* entry = find(rule.section, rule.key);
        if (entry == nullptr)
            continue;
        switch (rule.kind) {
        case Kind::Address:
            if (!isAddress(entry->value))
                return wrong(*entry, rule.key, "an IPv4 address such as 192.168.1.10");
            break;
        case Kind::Language:
            if (const auto position = languagePosition(entry->value))
                answers.languagePosition = position;
            else
                return wrong(*entry, rule.key, "a language of the wizard's list (English, German, ... or US, DE, ...)");
            break;
        case Kind::Type:
            if (const auto type = named(kTypes, entry->value))
                answers.type = static_cast<ConnectionType>(*type);
            else
                return Problem{entry->line, "unknown connection type " + quote(entry->value) +
                                                " (dynamic, static, pppoe, pptp, l2tp or bigpond)"};
            break;
        case Kind::MacClone:
            // The yes/no words are tried before the MAC form; "off" gives Off, "true" gives
            // ThisPc.
            if (const auto off = named(std::array<Named, 6>{{{"no", 0}, {"off", 0}, {"false", 0}, {"yes", 1}, {"on", 1}, {"true", 1}}},
                                       entry->value)) {
                answers.macClone = *off == 0 ? MacClone::Off : MacClone::ThisPc;
            } else if (const auto mac = macAddress(entry->value)) {
                answers.macClone = MacClone::Given;
                answers.mac = *mac;
            } else {
                return wrong(*entry, rule.key, "yes, no or a MAC address such as 00:1A:2B:3C:4D:5E");
            }
            break;
        case Kind::Channel: {
            const std::string value = lower(entry->value);
            int channel = -1;
            // "auto" maps to 0, and one or two digits map to their number; "0" or "00" becomes -1
            // so that only 1 to 14 pass. "07" gives 7, while "15" and "007" fail.
            if (value == "auto" || value == "automatic")
                channel = 0;
            else if (value.size() <= 2 && !value.empty() &&
                     std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                channel = std::stoi(value) == 0 ? -1 : std::stoi(value);
            if (channel < 0 || channel > 14)
                return wrong(*entry, rule.key, "auto or a channel from 1 to 14");
            answers.channel = channel;
            break;
        }
        case Kind::Security:
            if (const auto security = named(kSecurities, entry->value))
                answers.security = static_cast<Security>(*security);
            else
                return wrong(*entry, rule.key, "disabled, wep64, wpa-psk or wpa2-psk");
            break;
        case Kind::Text:
            break;
        }
    }

    // Only an unquoted "factory", in any case, means the factory password; "\"factory\"" keeps the
    // word as the password.
    if (const Entry* password = find("router", "password"))
        answers.routerPassword = !password->quoted && lower(password->value) == "factory" ? std::string() : password->value;

    const Entry* type = find("internet", "type");
    if (type == nullptr) {
        const auto header = sectionLines.find("internet");
        return Problem{header == sectionLines.end() ? 0 : header->second, "[internet] needs \"type\""};
    }
    const TypeKeys& keys = typeKeys()[static_cast<std::size_t>(answers.type)];
    // A missing needed key is reported at the type line.
    for (const std::string& key : keys.needed)
        if (find("internet", key.c_str()) == nullptr)
            return Problem{type->line, std::string("type ") + typeName(answers.type) + " needs " + quote(key) + " in [internet]"};
    // The map iterates keys in sorted order, so the unused key reported first is the first
    // alphabetically. The section exists here because "type" was found in it.
    for (const auto& [key, entry] : sections["internet"]) {
        const bool used = key == "type" || key == "mac_clone" ||
                          std::find(keys.needed.begin(), keys.needed.end(), key) != keys.needed.end() ||
                          std::find(keys.optional.begin(), keys.optional.end(), key) != keys.optional.end();
        if (!used)
            return Problem{entry.line, quote(key) + " is not used with type " + typeName(answers.type)};
    }
    // An absent key gives an empty string.
    auto internet = [&](const char* key) {
        const Entry* entry = find("internet", key);
        return entry != nullptr ? entry->value : std::string();
    };
    answers.user = internet("user");
    answers.password = internet("password");
    answers.server = internet("server");
    answers.address = internet("address");
    answers.mask = internet("mask");
    answers.gateway = internet("gateway");
    answers.dns1 = internet("dns1");
    answers.dns2 = internet("dns2");
    // The server exists, since both types need it; an empty server fails isAddress here.
    if ((answers.type == ConnectionType::Pptp || answers.type == ConnectionType::L2tp) && !isAddress(answers.server))
        return wrong(*find("internet", "server"), "server", "an IPv4 address such as 198.51.100.7");
    // BigPond's server only had to be present above; this refuses an empty one.
    if (answers.type == ConnectionType::BigPond && answers.server.empty())
        return Problem{find("internet", "server")->line, "\"server\" is empty: type bigpond needs the login server's name"};

    if (const Entry* name = find("wireless", "name"))
        answers.networkName = name->value;
    // A key needs a security other than disabled; an empty key value is accepted.
    if (const Entry* key = find("wireless", "key")) {
        if (!answers.security)
            return Problem{key->line, "\"key\" needs \"security\" in [wireless]"};
        if (*answers.security == Security::Disabled)
            return Problem{key->line, "\"key\" is not used with security disabled"};
        answers.key = key->value;
    } else if (answers.security && *answers.security != Security::Disabled) {
        // The entry exists, since answers.security is set only from it.
        return Problem{find("wireless", "security")->line,
                       std::string("security ") + securityName(*answers.security) + " needs \"key\" in [wireless]"};
    }
    return answers;
}

}  // namespace answers
