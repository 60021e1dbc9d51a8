// The proxy server text and the bypass list of the LAN connection, as Tavcor reads and writes
// them.
//
// Input: the text, read both as a proxy server text and as a bypass list.
//
// What must hold: a host and port split off an entry give the entry back; the servers read from
// a text, written and read again, are the same servers whenever the written text can hold them
// (no '=' in a host or port, a port after every protocol entry but the last, each entry written
// splitting into its host and port again); a bypass list read, written and read again keeps whether local addresses
// bypass and its exceptions, but for one ';' that writing puts before the local entry anyway.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "proxy_text.h"

namespace {

using tavcor::ProxyEndpoint;
using tavcor::ProxyServers;

bool sameEndpoint(const ProxyEndpoint& a, const ProxyEndpoint& b) { return a.host == b.host && a.port == b.port; }

bool sameServers(const ProxyServers& a, const ProxyServers& b)
{
    return a.sameProxy == b.sameProxy && sameEndpoint(a.http, b.http) && sameEndpoint(a.secure, b.secure) &&
           sameEndpoint(a.ftp, b.ftp) && sameEndpoint(a.gopher, b.gopher) && sameEndpoint(a.socks, b.socks);
}

// Whether an entry written as text splits into that host and port again: a host whose end reads
// as a port cannot be written without its port.
bool splitsBack(const std::string& entry, const ProxyEndpoint& endpoint)
{
    const auto [host, port] = tavcor::splitHostPort(entry);
    return host == endpoint.host && port == endpoint.port;
}

// Whether the written text of these servers reads back as them.
bool writable(const ProxyServers& servers)
{
    if (servers.sameProxy)
        return splitsBack(servers.http.host + ":" + servers.http.port, servers.http);
    // In the order they are written.
    const ProxyEndpoint* endpoints[] = {&servers.ftp, &servers.gopher, &servers.http, &servers.secure, &servers.socks};
    const ProxyEndpoint* last = nullptr;
    for (const ProxyEndpoint* endpoint : endpoints) {
        if (endpoint->host.empty())
            continue;
        if ((endpoint->host + endpoint->port).find('=') != std::string::npos)
            return false;
        if (!splitsBack(endpoint->port.empty() ? endpoint->host : endpoint->host + ":" + endpoint->port, *endpoint))
            return false;
        if (last != nullptr && last->port.empty())
            return false;  // the next key would be read as part of this host
        last = endpoint;
    }
    return true;
}

void checkEndpoint(const ProxyEndpoint& endpoint)
{
    FUZZ_CHECK(endpoint.port.empty() || !endpoint.host.empty());
    FUZZ_CHECK(endpoint.host.find(' ') == std::string::npos && endpoint.port.find(' ') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto [host, port] = tavcor::splitHostPort(text);
    FUZZ_CHECK(host + ":" + port == text || (port.empty() && host == text));
    FUZZ_CHECK(!host.empty() || text.empty());
    FUZZ_CHECK(port.size() <= 5);

    const ProxyServers servers = tavcor::parseProxyServer(text);
    const bool perProtocol = text.find('=') != std::string::npos;
    FUZZ_CHECK(servers.sameProxy == (!perProtocol && !text.empty()));
    if (!perProtocol) {
        const auto [loneHost, lonePort] = tavcor::splitHostPort(text);
        FUZZ_CHECK(servers.http.host == loneHost && servers.http.port == lonePort);
    } else {
        for (const ProxyEndpoint* endpoint : {&servers.http, &servers.secure, &servers.ftp, &servers.gopher, &servers.socks})
            checkEndpoint(*endpoint);
    }
    if (writable(servers)) {
        const std::string written = tavcor::proxyServerText(servers);
        FUZZ_CHECK(sameServers(tavcor::parseProxyServer(written), servers));
    }

    const bool bypassLocal = text.find("<local>") != std::string::npos;
    const std::string exceptions = tavcor::exceptionsFromBypass(text);
    const std::string bypass = tavcor::bypassText(exceptions, bypassLocal);
    FUZZ_CHECK((bypass.find("<local>") != std::string::npos) == bypassLocal);
    const std::string reread = tavcor::exceptionsFromBypass(bypass);
    if (bypassLocal && !exceptions.empty() && exceptions.back() == ';')
        FUZZ_CHECK(reread == exceptions.substr(0, exceptions.size() - 1));
    else
        FUZZ_CHECK(reread == exceptions);
    return 0;
}
