/*
 * Serves the simulated PC's phone book from the machine state: the list of entry names, and a
 * single entry looked up by name. Both read through store_.tryRead and answer kErrorNotReady when
 * the state cannot be read. An entry's dotted IPv4 texts are handed out as four bytes each.
 */
#include "machine_facilities.h"
#include "platform/udp_socket.h"

namespace platform::sim {

namespace {

std::array<std::uint8_t, 4> addressBytes(const std::string& dotted)
{
    // The top byte comes first, so a value of 0x0A010203 gives {10, 1, 2, 3}, and text that does
    // not parse gives four zeros.
    const auto address = parseIpv4(dotted).value_or(0);
    return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

}  // namespace

Result<std::vector<std::string>> MachinePhoneBook::entryNames() const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<std::vector<std::string>>::failure(kErrorNotReady);
    // The configured failure applies only to listing names; entry() does not check it.
    if (state->phoneBook.failure != 0)
        return Result<std::vector<std::string>>::failure(state->phoneBook.failure);
    std::vector<std::string> names;
    for (const auto& entry : state->phoneBook.entries)
        names.push_back(entry.name);
    return Result<std::vector<std::string>>::success(std::move(names));
}

Result<PhoneBookEntry> MachinePhoneBook::entry(const std::string& name) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<PhoneBookEntry>::failure(kErrorNotReady);
    for (const auto& entry : state->phoneBook.entries) {
        // Names match regardless of case, and the first match decides: an unreadable match gives
        // kErrorAccessDenied even if a later entry has the same name.
        if (!equalsIgnoringCase(entry.name, name))
            continue;
        if (!entry.readable)
            return Result<PhoneBookEntry>::failure(kErrorAccessDenied);
        return Result<PhoneBookEntry>::success({entry.name, entry.deviceType, entry.phoneNumber,
                                                addressBytes(entry.ipAddress), addressBytes(entry.dns),
                                                entry.userName, entry.password});
    }
    return Result<PhoneBookEntry>::failure(kErrorCannotFindPhoneBook);
}

}  // namespace platform::sim
