// The answer file of an unattended run: an installer's hand-written INI text.
//
// Input: the bytes of the file.
//
// What must hold: a file that is refused names a line within the text (0 for the file as a
// whole) and says why; a file that is taken holds only values of the right form: every
// connection type's needed fields, IPv4 addresses where addresses go, a MAC address written
// out, a channel from 0 to 14, a key only with a security that uses one. Reading is the same
// whatever the line endings of a text that has no carriage returns of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "logic/answer_file.h"

namespace {

bool isAddress(const std::string& text)
{
    int parts = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t dot = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, dot - at);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto read = answers::read(text);

    // Windows line endings read alike, problems included (in a text that had none).
    const bool unixEndings = text.find('\r') == std::string::npos;
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto again = answers::read(crlf);
    if (unixEndings)
        FUZZ_CHECK(read.index() == again.index());

    if (const auto* problem = std::get_if<answers::Problem>(&read)) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(problem->line >= 0 && problem->line <= lines);
        FUZZ_CHECK(!problem->message.empty());
        if (unixEndings)
            FUZZ_CHECK(std::get<answers::Problem>(again).line == problem->line);
        return 0;
    }

    using answers::ConnectionType;
    const auto& taken = std::get<answers::Answers>(read);
    switch (taken.type) {
    case ConnectionType::Static:
        FUZZ_CHECK(isAddress(taken.address) && isAddress(taken.mask) && isAddress(taken.gateway) && isAddress(taken.dns1));
        FUZZ_CHECK(taken.dns2.empty() || isAddress(taken.dns2));
        break;
    case ConnectionType::Pptp:
    case ConnectionType::L2tp:
        FUZZ_CHECK(isAddress(taken.server));
        break;
    case ConnectionType::BigPond:
        FUZZ_CHECK(!taken.server.empty());
        break;
    case ConnectionType::Dynamic:
    case ConnectionType::Pppoe:
        FUZZ_CHECK(taken.server.empty() && taken.address.empty());
        break;
    }
    if (taken.type == ConnectionType::Dynamic || taken.type == ConnectionType::Static)
        FUZZ_CHECK(taken.user.empty() && taken.password.empty());
    FUZZ_CHECK((taken.macClone == answers::MacClone::Given) == !taken.mac.empty());
    if (!taken.mac.empty())
        FUZZ_CHECK(taken.mac.size() == 17 && taken.mac[2] == ':' && taken.mac[14] == ':');
    FUZZ_CHECK(!taken.channel || (*taken.channel >= 0 && *taken.channel <= 14));
    FUZZ_CHECK(!taken.key || (taken.security && *taken.security != answers::Security::Disabled));
    FUZZ_CHECK(!taken.security || *taken.security == answers::Security::Disabled || taken.key);
    return 0;
}
