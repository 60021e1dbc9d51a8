#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/internet_options.h"

namespace platform {

// The proxy a Linux desktop gives its programs: GNOME's settings, else the environment.
struct DesktopProxy {
    enum class Mode { None, Manual, Automatic } mode = Mode::None;
    std::string http, https, ftp, socks;  // "host:port", empty when none
    std::vector<std::string> ignoreHosts;
    std::string autoConfigUrl;
};

// One value as `gsettings get` prints it: 'text', a number, or ['a', 'b'] (as one string per item).
std::vector<std::string> gsettingsValues(const std::string& printed);

// What `gsettings get SCHEMA KEY` answers, or nothing when it cannot; the tests give their own.
using GsettingsReader = std::function<std::optional<std::string>(const std::string& schema, const std::string& key)>;
std::optional<DesktopProxy> proxyFromGsettings(const GsettingsReader& read);

// http_proxy, https_proxy, ftp_proxy, all_proxy and no_proxy (either case); getenv by default.
using EnvironmentReader = std::function<const char*(const char*)>;
DesktopProxy proxyFromEnvironment(const EnvironmentReader& read);

// The Windows forms of the same settings: "host:port" when one proxy serves all, else
// "http=...;https=...;ftp=...;socks=..."; the exceptions ";"-separated, loopback names as <local>.
std::string proxyServerText(const DesktopProxy& proxy);
std::string proxyBypassText(const DesktopProxy& proxy);

// The desktop's proxy settings as the browser's connection settings, read only: they belong to
// the desktop, whose own tools change them.
class LiveInternetOptions final : public InternetOptions {
public:
    bool available() const override { return true; }
    Result<ProxyInfo> proxy() const override;
    Result<ConnectionOptionValue> queryOption(ConnectionOption option) const override;
    unsigned setOptions(const std::vector<ConnectionOptionValue>&) override { return kErrorAccessDenied; }
    bool settingsChanged() override { return true; }
    bool refresh() override { return false; }

private:
    DesktopProxy current() const;
};

}  // namespace platform
