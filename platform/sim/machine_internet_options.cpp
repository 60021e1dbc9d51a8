/*
 * Serves the browser's connection options from the machine state, with switches in that state that
 * make loading, proxy queries, setting and refreshing fail. The connection flags live in two
 * places, the state's own field and byte 8 of the current user's DefaultConnectionSettings value;
 * the registry byte wins when present, so writes keep both in step. Reads take a snapshot through
 * tryRead, while setOptions checks every option first and then applies the whole batch inside one
 * tryUpdate.
 */
#include "machine_facilities.h"

namespace platform::sim {

namespace {

// The flags take one byte at this offset, so the data must be at least 9 bytes long to carry them.
constexpr std::size_t kFlagsOffset = 8;

std::uint32_t connectionFlags(const MachineState& state)
{
    // The browser keeps the flags in the registry; that copy wins when it is there.
    const auto* value = state.currentUser.get(kConnectionsKey, kDefaultConnectionSettings);
    // A value of 8 bytes or fewer is ignored and the state's field is used; only one byte is read,
    // so bits above 0xFF never come back from the registry copy.
    if (value != nullptr && value->data.size() > kFlagsOffset)
        return value->data[kFlagsOffset];
    return state.internet.flags;
}

void storeFlags(MachineState& state, std::uint32_t flags)
{
    state.internet.flags = flags;
    // Without the key or a long enough value only the state field changes; no registry value is
    // created here.
    auto* key = state.currentUser.find(kConnectionsKey);
    if (key == nullptr)
        return;
    const auto* value = key->value(kDefaultConnectionSettings);
    if (value == nullptr || value->data.size() <= kFlagsOffset)
        return;
    RegistryValue updated = *value;
    // Only the low byte is kept: flags 0x103 leave 0x03 in the registry, and that byte wins on the
    // next read.
    updated.data[kFlagsOffset] = static_cast<std::uint8_t>(flags);
    key->setValue(std::move(updated));
}

}  // namespace

bool MachineInternetOptions::available() const
{
    const auto state = store_.tryRead();
    return state && state->internet.loadable;
}

Result<ProxyInfo> MachineInternetOptions::proxy() const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<ProxyInfo>::failure(kErrorNotReady);
    if (!state->internet.loadable || state->internet.proxyQueryFails)
        return Result<ProxyInfo>::failure(kErrorGenFailure);
    ProxyInfo info;
    // A named proxy is reported only when the proxy flag is set and a server is named; otherwise
    // info keeps its defaults.
    if ((connectionFlags(*state) & kConnectionProxy) != 0 && !state->internet.proxyServer.empty()) {
        info.accessType = kAccessNamedProxy;
        info.proxy = state->internet.proxyServer;
        info.bypass = state->internet.proxyBypass;
    }
    return Result<ProxyInfo>::success(info);
}

Result<ConnectionOptionValue> MachineInternetOptions::queryOption(ConnectionOption option) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<ConnectionOptionValue>::failure(kErrorNotReady);
    if (!state->internet.loadable)
        return Result<ConnectionOptionValue>::failure(kErrorGenFailure);
    ConnectionOptionValue value{option, 0, {}};
    switch (option) {
    case ConnectionOption::Flags: value.number = connectionFlags(*state); break;
    case ConnectionOption::ProxyServer: value.text = state->internet.proxyServer; break;
    case ConnectionOption::ProxyBypass: value.text = state->internet.proxyBypass; break;
    case ConnectionOption::AutoConfigUrl: value.text = state->internet.autoConfigUrl; break;
    case ConnectionOption::AutoDiscoveryFlags: value.number = state->internet.autoDiscovery; break;
    default: return Result<ConnectionOptionValue>::failure(kErrorInvalidParameter);
    }
    return Result<ConnectionOptionValue>::success(std::move(value));
}

unsigned MachineInternetOptions::setOptions(const std::vector<ConnectionOptionValue>& options)
{
    // Numbers outside 1 to 5 reject the whole batch before anything is written, so one bad option
    // leaves every setting unchanged.
    for (const auto& option : options)
        if (static_cast<unsigned>(option.option) < 1 || static_cast<unsigned>(option.option) > 5)
            return kErrorInvalidParameter;
    unsigned result = kErrorSuccess;
    const bool done = store_.tryUpdate([&](MachineState& state) {
        // A denied request changes nothing; result carries the code out of the lambda.
        if (!state.internet.loadable || state.internet.setFails) {
            result = kErrorAccessDenied;
            return;
        }
        for (const auto& option : options) {
            switch (option.option) {
            case ConnectionOption::Flags: storeFlags(state, option.number); break;
            case ConnectionOption::ProxyServer: state.internet.proxyServer = option.text; break;
            case ConnectionOption::ProxyBypass: state.internet.proxyBypass = option.text; break;
            case ConnectionOption::AutoConfigUrl: state.internet.autoConfigUrl = option.text; break;
            case ConnectionOption::AutoDiscoveryFlags: state.internet.autoDiscovery = option.number; break;
            }
        }
    });
    // When the update could not run at all, not-ready replaces whatever result holds.
    return done ? result : kErrorNotReady;
}

// Succeeds whenever the options are loadable; no other condition is checked.
bool MachineInternetOptions::settingsChanged() { return available(); }

bool MachineInternetOptions::refresh()
{
    const auto state = store_.tryRead();
    return state && state->internet.loadable && !state->internet.refreshFails;
}

}  // namespace platform::sim
