#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tavcor {

// Host and port of one proxy entry: only a ':' among its last six characters separates a port.
std::pair<std::string, std::string> splitHostPort(const std::string& entry);

struct ProxyEndpoint {
    std::string host;
    std::string port;
};

// The proxy servers of the LAN connection as the library's table holds them.
struct ProxyServers {
    bool sameProxy = false;  // one server for every protocol, held in http
    ProxyEndpoint http, secure, ftp, gopher, socks;
};

// Reads a proxy server text: "host:port" for one server, "http=h:p https=..." per protocol.
ProxyServers parseProxyServer(const std::string& text);

// The proxy server text to store for the servers.
std::string proxyServerText(const ProxyServers& servers);

// The bypass list without its local-address entry.
std::string exceptionsFromBypass(const std::string& bypass);

// The bypass list to store: the exceptions, and the local-address entry when local addresses
// bypass the proxy.
std::string bypassText(const std::string& exceptions, bool bypassLocal);

// Automatic detection and script use as the connection flags byte says them.
struct AutoconfigChoice {
    bool autoDetect = false;
    bool useScript = false;
};
AutoconfigChoice autoconfigFromFlags(std::uint8_t flags);

// The connection flags byte after a request, from the byte before it.
std::uint8_t flagsForRequest(std::uint8_t flags, AutoconfigChoice request);

}  // namespace tavcor
