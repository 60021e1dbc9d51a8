#include "linux/desktop_proxy.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "linux/detached_process.h"

namespace platform {

namespace {

// A program's standard output, started directly; nothing when it fails or cannot start.
std::optional<std::string> outputOf(const std::filesystem::path& program, std::vector<std::string> arguments)
{
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string path = program.string();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string output;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::string hostAndPort(const std::string& host, const std::string& port)
{
    if (host.empty())
        return {};
    return port.empty() || port == "0" ? host : host + ":" + port;
}

// "http://user:secret@proxy.example:3128/" -> "proxy.example:3128"
std::string proxyOfUrl(std::string url)
{
    if (const auto scheme = url.find("://"); scheme != std::string::npos)
        url.erase(0, scheme + 3);
    if (const auto at = url.rfind('@'); at != std::string::npos)
        url.erase(0, at + 1);
    if (const auto slash = url.find('/'); slash != std::string::npos)
        url.erase(slash);
    return url;
}

bool loopback(const std::string& host)
{
    return host == "localhost" || host == "127.0.0.1" || host == "127.0.0.0/8" || host == "::1";
}

}  // namespace

std::vector<std::string> gsettingsValues(const std::string& printed)
{
    std::vector<std::string> values;
    std::string text = printed;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.rfind("@as ", 0) == 0)
        text.erase(0, 4);
    const bool list = !text.empty() && text.front() == '[';
    std::string value;
    bool quoted = false, inValue = false;
    for (std::size_t i = list ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size())
                value += text[++i];
            else if (c == '\'')
                quoted = false;
            else
                value += c;
        } else if (c == '\'') {
            quoted = inValue = true;
        } else if (c == ',' || (list && c == ']')) {
            if (inValue)
                values.push_back(value);
            value.clear();
            inValue = false;
        } else if (c != ' ') {
            value += c;
            inValue = true;
        }
    }
    if (inValue)
        values.push_back(value);
    return values;
}

std::optional<DesktopProxy> proxyFromGsettings(const GsettingsReader& read)
{
    auto one = [&](const std::string& schema, const std::string& key) -> std::optional<std::string> {
        const auto printed = read(schema, key);
        if (!printed)
            return std::nullopt;
        const auto values = gsettingsValues(*printed);
        return values.empty() ? std::string() : values.front();
    };
    const auto mode = one("org.gnome.system.proxy", "mode");
    if (!mode)
        return std::nullopt;
    DesktopProxy proxy;
    if (*mode == "manual") {
        proxy.mode = DesktopProxy::Mode::Manual;
        auto server = [&](const char* kind) {
            const std::string schema = std::string("org.gnome.system.proxy.") + kind;
            return hostAndPort(one(schema, "host").value_or(""), one(schema, "port").value_or(""));
        };
        proxy.http = server("http");
        proxy.https = server("https");
        proxy.ftp = server("ftp");
        proxy.socks = server("socks");
        if (const auto ignore = read("org.gnome.system.proxy", "ignore-hosts"))
            proxy.ignoreHosts = gsettingsValues(*ignore);
    } else if (*mode == "auto") {
        proxy.mode = DesktopProxy::Mode::Automatic;
        proxy.autoConfigUrl = one("org.gnome.system.proxy", "autoconfig-url").value_or("");
    }
    return proxy;
}

DesktopProxy proxyFromEnvironment(const EnvironmentReader& read)
{
    auto variable = [&](const char* lower, const char* upper) -> std::string {
        for (const char* name : {lower, upper})
            if (const char* value = read(name); value != nullptr && *value != '\0')
                return value;
        return {};
    };
    DesktopProxy proxy;
    const std::string all = proxyOfUrl(variable("all_proxy", "ALL_PROXY"));
    proxy.http = proxyOfUrl(variable("http_proxy", "HTTP_PROXY"));
    proxy.https = proxyOfUrl(variable("https_proxy", "HTTPS_PROXY"));
    proxy.ftp = proxyOfUrl(variable("ftp_proxy", "FTP_PROXY"));
    for (std::string* server : {&proxy.http, &proxy.https, &proxy.ftp})
        if (server->empty())
            *server = all;
    if (!proxy.http.empty() || !proxy.https.empty() || !proxy.ftp.empty())
        proxy.mode = DesktopProxy::Mode::Manual;
    const std::string exceptions = variable("no_proxy", "NO_PROXY");
    std::string item;
    for (std::size_t i = 0; i <= exceptions.size(); ++i) {
        if (i == exceptions.size() || exceptions[i] == ',') {
            if (!item.empty())
                proxy.ignoreHosts.push_back(item);
            item.clear();
        } else if (exceptions[i] != ' ') {
            item += exceptions[i];
        }
    }
    return proxy;
}

std::string proxyServerText(const DesktopProxy& proxy)
{
    if (proxy.mode != DesktopProxy::Mode::Manual)
        return {};
    if (!proxy.http.empty() && proxy.http == proxy.https && proxy.http == proxy.ftp && proxy.socks.empty())
        return proxy.http;
    std::string text;
    const std::pair<const char*, const std::string*> servers[] = {
        {"http", &proxy.http}, {"https", &proxy.https}, {"ftp", &proxy.ftp}, {"socks", &proxy.socks}};
    for (const auto& [kind, server] : servers)
        if (!server->empty())
            text += (text.empty() ? "" : ";") + std::string(kind) + "=" + *server;
    return text;
}

std::string proxyBypassText(const DesktopProxy& proxy)
{
    std::string text;
    bool local = false;
    for (const auto& host : proxy.ignoreHosts) {
        if (loopback(host)) {
            local = true;
            continue;
        }
        text += (text.empty() ? "" : ";") + host;
    }
    if (local)
        text += text.empty() ? "<local>" : ";<local>";
    return text;
}

DesktopProxy LiveInternetOptions::current() const
{
    if (const auto gsettings = findExecutable("gsettings"); !gsettings.empty()) {
        const auto proxy = proxyFromGsettings([&](const std::string& schema, const std::string& key) {
            return outputOf(gsettings, {"gsettings", "get", schema, key});
        });
        if (proxy)
            return *proxy;
    }
    return proxyFromEnvironment([](const char* name) { return std::getenv(name); });
}

Result<ProxyInfo> LiveInternetOptions::proxy() const
{
    const DesktopProxy proxy = current();
    ProxyInfo info;
    info.proxy = proxyServerText(proxy);
    info.accessType = info.proxy.empty() ? kAccessDirect : kAccessNamedProxy;
    info.bypass = proxyBypassText(proxy);
    return Result<ProxyInfo>::success(std::move(info));
}

Result<ConnectionOptionValue> LiveInternetOptions::queryOption(ConnectionOption option) const
{
    const DesktopProxy proxy = current();
    ConnectionOptionValue value;
    value.option = option;
    switch (option) {
    case ConnectionOption::Flags:
        value.number = kConnectionDirect | (proxyServerText(proxy).empty() ? 0 : kConnectionProxy) |
                       (proxy.mode == DesktopProxy::Mode::Automatic ? kConnectionAutoProxyUrl : 0);
        break;
    case ConnectionOption::ProxyServer:
        value.text = proxyServerText(proxy);
        break;
    case ConnectionOption::ProxyBypass:
        value.text = proxyBypassText(proxy);
        break;
    case ConnectionOption::AutoConfigUrl:
        value.text = proxy.autoConfigUrl;
        break;
    case ConnectionOption::AutoDiscoveryFlags:
        break;
    }
    return Result<ConnectionOptionValue>::success(std::move(value));
}

}  // namespace platform
