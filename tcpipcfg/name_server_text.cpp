/*
 * Splits a comma-separated name-server text into its first two entries.
 */
#include "name_server_text.h"

namespace tavcor {

std::pair<std::string, std::string> firstTwoNameServers(const std::string& text)
{
    constexpr std::size_t kAddressLength = 15;
    const auto firstComma = text.find(',');
    // With no comma, the whole text becomes the first entry and the second entry stays empty.
    std::string first = text.substr(0, firstComma);
    std::string second;
    if (firstComma != std::string::npos) {
        const auto secondComma = text.find(',', firstComma + 1);
        // For "a,b,c", the commas are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the second
        // entry is "b".
        second = text.substr(firstComma + 1, secondComma == std::string::npos ? std::string::npos
                                                                              : secondComma - firstComma - 1);
    }
    return {first.substr(0, kAddressLength), second.substr(0, kAddressLength)};
}

}  // namespace tavcor
