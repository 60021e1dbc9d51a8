// The name-server text that the registry holds for an adapter, as Tavcor splits it into the
// first and second name server.
//
// Input: the text.
//
// What must hold: each server is the text of its entry (only ',' separates) cut to 15
// characters and holds no ','; written back the way the legacy stack stores them and read
// again, the two servers stay the same; each fits its 16-byte field with its terminator.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "name_server_text.h"
#include "tcpip_param_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto [first, second] = tavcor::firstTwoNameServers(text);

    const auto firstComma = text.find(',');
    FUZZ_CHECK(first == text.substr(0, std::min<std::size_t>(firstComma, 15)));
    if (firstComma == std::string::npos) {
        FUZZ_CHECK(second.empty());
    } else {
        const std::string rest = text.substr(firstComma + 1);
        FUZZ_CHECK(second == rest.substr(0, std::min<std::size_t>(rest.find(','), 15)));
    }
    FUZZ_CHECK(first.find(',') == std::string::npos && second.find(',') == std::string::npos);

    // A text that begins with ',' counts as none when it is read, so an empty first server
    // cannot carry a second one.
    if (!first.empty()) {
        const std::string stored = first + (second.empty() ? "" : "," + second);
        const auto [firstAgain, secondAgain] = tavcor::firstTwoNameServers(stored);
        FUZZ_CHECK(firstAgain == first && secondAgain == second);
    }

    for (const std::string& server : {first, second}) {
        TcpipAddressText field;
        std::memset(field, 'x', sizeof field);
        tavcor::setAddressText(field, server);
        FUZZ_CHECK(field[sizeof field - 1] == '\0');
        FUZZ_CHECK(tavcor::addressText(field) == server.substr(0, server.find('\0')));
    }
    return 0;
}
