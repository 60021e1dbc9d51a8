#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "network_service.h"
#include "platform/system.h"

namespace platform {

// The language identifier and ANSI code page that a Windows PC set up for a POSIX locale
// ("de_DE.UTF-8") would have; US English for a locale it does not know.
struct LocaleLanguage {
    std::uint16_t language = 1033;
    unsigned ansiCodePage = 1252;
};
LocaleLanguage languageOfLocale(const std::string& locale);

// The name servers and search domain of a resolv.conf text.
struct ResolverConfig {
    std::vector<std::string> nameServers;
    std::string domain;
};
ResolverConfig parseResolvConf(const std::string& text);

class LiveOperatingSystem final : public OperatingSystem {
public:
    explicit LiveOperatingSystem(const System& system) : system_(system) {}
    OsVersion version() const override { return system_.osVersion(); }
    std::uint16_t systemLanguage() const override;
    unsigned ansiCodePage() const override;
    std::filesystem::path windowsDirectory() const override;
    std::filesystem::path systemDirectory() const override;

private:
    const System& system_;
};

// The Linux machine's IPv4 view: host name, interface indexes, and the name servers of the
// network service where it runs, else of resolv.conf; no leases to manage.
class LiveNetwork final : public Network {
public:
    LiveNetwork(const System& system, const std::unique_ptr<NetworkService>& service) : system_(system), service_(service) {}
    std::optional<std::vector<AdapterInfo>> adapters() const override { return system_.adapters(); }
    Result<NetworkParams> networkParams() const override;
    Result<std::vector<InterfaceEntry>> interfaceTable() const override;
    unsigned releaseLease(const InterfaceEntry&) override { return kErrorNotSupported; }
    unsigned renewLease(const InterfaceEntry&) override { return kErrorNotSupported; }

private:
    const System& system_;
    const std::unique_ptr<NetworkService>& service_;
};

// The network service's PPPoE and VPN connections as the dial-up phone book: names, types,
// servers and user names, never passwords. Where no service runs, the book cannot be found.
// The services the wizard asks the Windows service manager about: the Windows firewall's names
// stand for the desktop's own firewall (firewalld), which runs or does not; there are no others.
class LiveServices final : public Services {
public:
    explicit LiveServices(const std::unique_ptr<NetworkService>& service) : service_(service) {}
    Result<std::uint32_t> state(const std::string& name) const override;
    unsigned start(const std::string& name) override;

private:
    const std::unique_ptr<NetworkService>& service_;
};

class LivePhoneBook final : public PhoneBook {
public:
    explicit LivePhoneBook(const std::unique_ptr<NetworkService>& service) : service_(service) {}
    Result<std::vector<std::string>> entryNames() const override;
    Result<PhoneBookEntry> entry(const std::string& name) const override;

private:
    const std::unique_ptr<NetworkService>& service_;
};

}  // namespace platform
