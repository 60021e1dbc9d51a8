/*
 * Converts between the proxy table's fields and the text forms the connection options store:
 * server lists, bypass lists and the autoconfig flags byte. Each function works on its arguments
 * alone, with no shared state. The read and write directions come in pairs: parseProxyServer with
 * proxyServerText, exceptionsFromBypass with bypassText, and autoconfigFromFlags with
 * flagsForRequest.
 */
#include "proxy_text.h"

#include <tuple>

namespace tavcor {

namespace {

constexpr const char* kLocal = "<local>";
constexpr std::uint8_t kScriptBit = 4;
constexpr std::uint8_t kDetectBit = 8;

}  // namespace

std::pair<std::string, std::string> splitHostPort(const std::string& entry)
{
    // For "myhost:8080" (11 characters) the search starts at index 5 and finds the colon at 6,
    // giving "myhost" and "8080".
    const std::size_t from = entry.size() < 6 ? 0 : entry.size() - 6;
    const auto colon = entry.find(':', from);
    // A colon at index 0 is no separator, so ":80" stays whole as the host.
    if (colon == std::string::npos || colon < 1)
        return {entry, {}};
    return {entry.substr(0, colon), entry.substr(colon + 1)};
}

ProxyServers parseProxyServer(const std::string& text)
{
    ProxyServers servers;
    auto assign = [](ProxyEndpoint& endpoint, const std::string& entry) {
        std::tie(endpoint.host, endpoint.port) = splitHostPort(entry);
    };
    if (text.find('=') == std::string::npos) {
        // Without any '=' the whole text is one shared server, and empty text means no servers at
        // all.
        servers.sameProxy = !text.empty();
        if (servers.sameProxy)
            assign(servers.http, text);
        return servers;
    }
    const std::pair<const char*, ProxyEndpoint*> protocols[] = {
        {"http=", &servers.http},     {"https=", &servers.secure}, {"ftp=", &servers.ftp},
        {"gopher=", &servers.gopher}, {"socks=", &servers.socks},
    };
    for (const auto& [key, endpoint] : protocols) {
        const auto at = text.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + std::char_traits<char>::length(key);
        // An entry ends at the next space, matching the "key=host:port " form that proxyServerText
        // writes.
        const auto end = text.find(' ', start);
        const std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty())
            assign(*endpoint, entry);
    }
    return servers;
}

std::string proxyServerText(const ProxyServers& servers)
{
    // A shared server is written bare as host:port, which parseProxyServer reads back as shared
    // because it holds no '='.
    if (servers.sameProxy)
        return servers.http.host + ":" + servers.http.port;
    std::string text;
    const std::pair<const char*, const ProxyEndpoint*> protocols[] = {
        {"ftp=", &servers.ftp},     {"gopher=", &servers.gopher}, {"http=", &servers.http},
        {"https=", &servers.secure}, {"socks=", &servers.socks},
    };
    for (const auto& [key, endpoint] : protocols) {
        if (endpoint->host.empty())
            continue;
        // After the first entry the text is longer than one character, so ';' separates entries:
        // ftp h:1 and http w:2 give "ftp=h:1 ;http=w:2 ".
        if (text.size() > 1)
            text += ";";
        text += key + endpoint->host;
        if (!endpoint->port.empty())
            text += ":" + endpoint->port + " ";
    }
    return text;
}

std::string exceptionsFromBypass(const std::string& bypass)
{
    const std::string suffix = std::string(";") + kLocal;
    if (bypass.empty() || bypass == kLocal)
        return {};
    // Example: "a;b;<local>" gives "a;b"; "a;<local>;b" takes the branch below and drops
    // "<local>;" to give "a;b".
    if (bypass.size() >= suffix.size() && bypass.compare(bypass.size() - suffix.size(), suffix.size(), suffix) == 0)
        return bypass.substr(0, bypass.size() - suffix.size());
    // The local-address entry elsewhere in the list: drop that entry alone, keep the others.
    const auto at = bypass.find(kLocal);
    if (at == std::string::npos)
        return bypass;
    std::string rest = bypass;
    const std::size_t length = std::char_traits<char>::length(kLocal);
    if (at + length < rest.size() && rest[at + length] == ';')
        rest.erase(at, length + 1);
    else
        rest.erase(at, length);
    return rest;
}

std::string bypassText(const std::string& exceptions, bool bypassLocal)
{
    if (!bypassLocal)
        return exceptions;
    // Example: "a;b" with bypassLocal gives "a;b;<local>", which exceptionsFromBypass turns back
    // into "a;b".
    if (exceptions.empty() || exceptions.back() == ';')
        return exceptions + kLocal;
    return exceptions + ";" + kLocal;
}

AutoconfigChoice autoconfigFromFlags(std::uint8_t flags)
{
    // Only odd bytes up to 15 are read; any other byte means neither mode. Example: 13 (8 + 4 + 1)
    // gives both on.
    if (flags % 2 == 0 || flags > 15)
        return {};
    return {(flags & kDetectBit) != 0, (flags & kScriptBit) != 0};
}

std::uint8_t flagsForRequest(std::uint8_t flags, AutoconfigChoice request)
{
    // A byte that autoconfigFromFlags would reject restarts from 1, which reads as neither mode.
    if (flags % 2 == 0 || flags > 15)
        flags = 1;
    // Turning one of the two on leaves the other as it was; only "both off" clears them.
    if (!request.useScript && !request.autoDetect)
        return static_cast<std::uint8_t>(flags & ~(kScriptBit | kDetectBit));
    if (request.useScript)
        flags |= kScriptBit;
    if (request.autoDetect)
        flags |= kDetectBit;
    return flags;
}

}  // namespace tavcor
