/*
 * Reads and writes the proxy and automatic-configuration settings of the current user's LAN
 * connection through the platform's internet options, leaving the text conversions to proxy_text.
 * readProxyTable hands back C strings that point into one process-wide set of texts, so each read
 * overwrites what the previous read returned. writeProxyTable records the requested table in a
 * snapshot file in the system directory before it sets any option. The autoconfig functions
 * combine the options interface with the flags byte of the DefaultConnectionSettings registry
 * value, which writeAutoconfigTable reads before setting the options and rewrites afterwards.
 */
#include "proxy_settings.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/system.h"
#include "proxy_text.h"

namespace tavcor {

namespace {

using platform::ConnectionOption;
using platform::ConnectionOptionValue;

constexpr const char* kConnectionsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const char* kConnectionSettings = "DefaultConnectionSettings";
// Index of the connection flags byte inside the DefaultConnectionSettings binary value.
constexpr std::size_t kFlagsOffset = 8;
constexpr const char* kSnapshotFile = "CurrentProxy.SCP";

// The texts a ProxyTable points to after a read: the library's own, replaced by the next read.
struct ProxyTexts {
    // Held while the texts are replaced and the table is pointed at them.
    std::mutex mutex;
    // Eleven texts: host and port for each of the five protocols, then the exceptions, in the
    // order readProxyTable fills them.
    std::array<std::string, 11> fields;
};

ProxyTexts& proxyTexts()
{
    // A function-local static created on first use, so it lasts for the rest of the process and
    // the pointers into it stay usable until the next read.
    static ProxyTexts texts;
    return texts;
}

std::string textOrEmpty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// Any nonzero value prints as TRUE, not only 1.
const char* flag(std::uint32_t value) { return value != 0 ? "TRUE" : "FALSE"; }

void writeSnapshot(platform::System& system, const ProxyTable& in)
{
    // The file is truncated on each write, so it holds only the latest request.
    std::ofstream out(system.operatingSystem().systemDirectory() / kSnapshotFile, std::ios::binary | std::ios::trunc);
    auto server = [](const char* host, const char* port) { return textOrEmpty(host) + ":" + textOrEmpty(port); };
    out << "Use a proxy server for LAN=" << flag(in.useProxy) << "\n"
        << "Bypass proxy server=" << flag(in.bypassLocal) << "\n"
        << "HTTP server=" << server(in.httpHost, in.httpPort) << "\n"
        << "Secure server=" << server(in.secureHost, in.securePort) << "\n"
        << "FTP server=" << server(in.ftpHost, in.ftpPort) << "\n"
        << "Gopher server=" << server(in.gopherHost, in.gopherPort) << "\n"
        << "Socks server=" << server(in.socksHost, in.socksPort) << "\n"
        << "Use the same proxy server for all protocols=" << flag(in.sameProxy) << "\n"
        << "Exceptions=" << textOrEmpty(in.exceptions) << "\n";
}

std::optional<platform::RegistryValue> connectionSettings(platform::System& system)
{
    const auto value = system.registry().readValue(platform::RegistryRoot::CurrentUser, kConnectionsKey,
                                                   kConnectionSettings);
    // A missing value, or one of 8 bytes or fewer that cannot reach the flags byte, counts as
    // absent.
    if (!value || value.value.data.size() <= kFlagsOffset)
        return std::nullopt;
    return value.value;
}

}  // namespace

int32_t readProxyTable(platform::System& system, ProxyTable* out)
{
    auto& options = system.internetOptions();
    if (!options.available())
        return TCPIP_E_PROXY_LOAD;
    const auto proxy = options.proxy();
    if (!proxy)
        return TCPIP_E_PROXY_LOAD;
    // A null table only tests whether the settings can be read; availability and the proxy query
    // still decide the result.
    if (out == nullptr)
        return TCPIP_SUCCESS;

    // Any other access type leaves useProxy as the caller set it.
    if (proxy.value.accessType == platform::kAccessDirect)
        out->useProxy = 0;
    else if (proxy.value.accessType == platform::kAccessNamedProxy)
        out->useProxy = 1;

    const auto serverOption = options.queryOption(ConnectionOption::ProxyServer);
    // An unreadable server option parses as empty text, which gives no servers and sameProxy
    // false.
    const ProxyServers servers = parseProxyServer(serverOption ? serverOption.value.text : std::string());
    out->sameProxy = servers.sameProxy ? 1 : 0;
    // bypassLocal comes from the proxy query's bypass list, while the exceptions come from the
    // separate bypass option.
    out->bypassLocal = proxy.value.bypass.find("<local>") != std::string::npos ? 1 : 0;
    const auto bypassOption = options.queryOption(ConnectionOption::ProxyBypass);
    const std::string exceptions = exceptionsFromBypass(bypassOption ? bypassOption.value.text : std::string());

    ProxyTexts& texts = proxyTexts();
    std::lock_guard lock(texts.mutex);
    // Pointers handed out by an earlier read must not be used after this assignment, because the
    // strings they point into are replaced.
    texts.fields = {servers.http.host,   servers.http.port,   servers.secure.host, servers.secure.port,
                    servers.ftp.host,    servers.ftp.port,    servers.gopher.host, servers.gopher.port,
                    servers.socks.host,  servers.socks.port,  exceptions};
    const char** targets[] = {&out->httpHost,   &out->httpPort,   &out->secureHost, &out->securePort,
                              &out->ftpHost,    &out->ftpPort,    &out->gopherHost, &out->gopherPort,
                              &out->socksHost,  &out->socksPort,  &out->exceptions};
    for (std::size_t k = 0; k < texts.fields.size(); ++k)
        *targets[k] = texts.fields[k].c_str();
    return TCPIP_SUCCESS;
}

int32_t writeProxyTable(platform::System& system, const ProxyTable& in)
{
    auto& options = system.internetOptions();
    if (!options.available())
        return TCPIP_E_PROXY_LOAD;
    // The snapshot is written before any option is set, so it records the request even when
    // setting or refreshing fails.
    writeSnapshot(system, in);

    std::vector<ConnectionOptionValue> values;
    if (in.useProxy == 0) {
        // Turning the proxy off sets only the flags and leaves the stored server and bypass texts
        // in place.
        values.push_back({ConnectionOption::Flags, platform::kConnectionDirect, {}});
    } else {
        ProxyServers servers;
        servers.sameProxy = in.sameProxy == 1;
        servers.http = {textOrEmpty(in.httpHost), textOrEmpty(in.httpPort)};
        servers.secure = {textOrEmpty(in.secureHost), textOrEmpty(in.securePort)};
        servers.ftp = {textOrEmpty(in.ftpHost), textOrEmpty(in.ftpPort)};
        servers.gopher = {textOrEmpty(in.gopherHost), textOrEmpty(in.gopherPort)};
        servers.socks = {textOrEmpty(in.socksHost), textOrEmpty(in.socksPort)};
        values.push_back({ConnectionOption::Flags, platform::kConnectionDirect | platform::kConnectionProxy, {}});
        values.push_back({ConnectionOption::ProxyServer, 0, proxyServerText(servers)});
        // The bypass list is rebuilt from the exceptions, with the local-address entry appended
        // when bypassLocal is nonzero.
        values.push_back({ConnectionOption::ProxyBypass, 0, bypassText(textOrEmpty(in.exceptions), in.bypassLocal != 0)});
    }
    options.setOptions(values);
    options.settingsChanged();
    return options.refresh() ? TCPIP_SUCCESS : TCPIP_E_PROXY_REFRESH;
}

int32_t readAutoconfigTable(platform::System& system, AutoconfigTable& out)
{
    const auto settings = connectionSettings(system);
    if (!settings)
        return TCPIP_AUTOCONFIG_NO_REGISTRY;
    auto& options = system.internetOptions();
    if (!options.available())
        return TCPIP_E_AUTOCONFIG_QUERY;
    // The flags come straight from the registry byte, not from an option; autoconfigFromFlags maps
    // its bits to the two choices.
    const AutoconfigChoice choice = autoconfigFromFlags(settings->data[kFlagsOffset]);
    out.autoDetect = choice.autoDetect ? 1 : 0;
    out.useScript = choice.useScript ? 1 : 0;
    const auto script = options.queryOption(ConnectionOption::AutoConfigUrl);
    if (!script)
        return TCPIP_E_AUTOCONFIG_QUERY;
    // The copy is allocated with malloc, so the caller releases it with free; an empty address
    // gives a one-byte string holding only the NUL.
    out.scriptAddress = static_cast<char*>(std::malloc(script.value.text.size() + 1));
    if (out.scriptAddress != nullptr)
        std::memcpy(out.scriptAddress, script.value.text.c_str(), script.value.text.size() + 1);
    return TCPIP_SUCCESS;
}

int32_t writeAutoconfigTable(platform::System& system, const AutoconfigTable& in)
{
    // The old flags F are those of step 1: the browser copies the per-connection flags that the
    // options below set into the same byte, so a later read no longer holds them.
    const auto before = connectionSettings(system);
    if (!before)
        return TCPIP_AUTOCONFIG_NO_REGISTRY;
    const std::uint8_t oldFlags = before->data[kFlagsOffset];
    auto& options = system.internetOptions();
    if (!options.available())
        return TCPIP_E_PROXY_LOAD;

    ProxyTable current{};
    // The current proxy state picks the flags when both automatic modes are off. Its result code
    // is ignored, so a failed read leaves useProxy at 0 and chooses direct.
    readProxyTable(system, &current);
    const std::string script = textOrEmpty(in.scriptAddress);
    std::vector<ConnectionOptionValue> values;
    if (in.autoDetect == 0 && in.useScript == 0) {
        values.push_back({ConnectionOption::Flags,
                          current.useProxy == 1 ? platform::kConnectionProxy : platform::kConnectionDirect, {}});
        values.push_back({ConnectionOption::AutoConfigUrl, 0, {}});
    } else if (in.autoDetect == 0) {
        values.push_back({ConnectionOption::Flags, platform::kConnectionAutoProxyUrl, {}});
        values.push_back({ConnectionOption::AutoConfigUrl, 0, script});
    } else if (in.useScript == 0) {
        values.push_back({ConnectionOption::Flags, platform::kConnectionAutoDetect, {}});
        // Detection alone also sets the auto-discovery option to 2 and leaves the stored script
        // address as it was.
        values.push_back({ConnectionOption::AutoDiscoveryFlags, 2, {}});
    } else {
        values.push_back({ConnectionOption::Flags, platform::kConnectionAutoDetect | platform::kConnectionAutoProxyUrl, {}});
        values.push_back({ConnectionOption::AutoConfigUrl, 0, script});
    }
    // The set result is held back until after the registry write, so a failed set still rewrites
    // the flags byte and then reports TCPIP_E_AUTOCONFIG_SET.
    const bool set = options.setOptions(values) == platform::kErrorSuccess;
    options.settingsChanged();
    options.refresh();

    // The value is read again after the refresh, so all bytes except the flags one are current
    // when it is written back.
    auto settings = connectionSettings(system);
    if (!settings)
        return TCPIP_AUTOCONFIG_NO_REGISTRY;
    // Example: old byte 9 with only useScript requested becomes 9 | 4 = 13, keeping detection on.
    settings->data[kFlagsOffset] = flagsForRequest(oldFlags, {in.autoDetect != 0, in.useScript != 0});
    if (system.registry().writeValue(platform::RegistryRoot::CurrentUser, kConnectionsKey, *settings) !=
        platform::kErrorSuccess)
        return TCPIP_E_AUTOCONFIG_SET;
    return set ? TCPIP_SUCCESS : TCPIP_E_AUTOCONFIG_SET;
}

}  // namespace tavcor
