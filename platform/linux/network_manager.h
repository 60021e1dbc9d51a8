#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "linux/network_service.h"
#include "platform/adapter_info.h"

namespace platform::nm {

// The IPv4 part of a connection profile that the PC's addressing commands change.
struct Ipv4Config {
    bool automatic = false;                 // ipv4.method auto, else manual
    std::vector<AddressAndMask> addresses;  // for manual
    std::string gateway;                    // empty: none
    std::vector<std::string> dns;           // name servers of the profile itself
    bool operator==(const Ipv4Config&) const = default;
};

// A connection profile as NetworkManager hands it out: setting name -> property -> value.
using Settings = QMap<QString, QVariantMap>;

Ipv4Config ipv4ConfigOf(const Settings& settings);
// The profile with its IPv4 addressing replaced by config; every other property stays as it was.
Settings withIpv4Config(Settings settings, const Ipv4Config& config);

std::optional<unsigned> prefixOfMask(const std::string& mask);
std::string maskOfPrefix(unsigned prefix);

// Why NetworkManager did not do what was asked.
struct Failure {
    enum class Kind { NotRunning, UnknownDevice, Unmanaged, NoConnection, PermissionDenied, ActivationFailed, Other };
    Kind kind = Kind::Other;
    std::string detail;  // NetworkManager's own words, when it gave any
};

// The profile that addresses a device: the active one, else the first the device can take.
struct DeviceProfile {
    QString device;
    QString connection;
    bool unsaved = false;  // kept in memory only, not in a file
};

// NetworkManager on the system bus (DBUS_SYSTEM_BUS_ADDRESS where set), through its documented
// D-Bus interface. Calls block; a QCoreApplication must exist.
class Client {
public:
    Client();

    std::optional<Failure> findProfile(const std::string& interfaceName, DeviceProfile& profile) const;
    std::optional<Failure> settings(const QString& connection, Settings& settings) const;
    std::optional<Failure> update(const DeviceProfile& profile, const Settings& settings) const;
    // Activates the profile on its device and waits until it is up, failed, or the deadline passed.
    std::optional<Failure> activate(const DeviceProfile& profile, std::chrono::milliseconds deadline) const;

    std::optional<std::vector<ServiceAdapter>> adapters() const;
    std::optional<std::vector<ServiceDialEntry>> dialEntries() const;

private:
    QVariant property(const QString& path, const QString& interface, const QString& name, QString* error) const;
};

// The live platform's view of NetworkManager.
class Service final : public NetworkService {
public:
    std::optional<std::vector<ServiceAdapter>> adapters() const override { return client_.adapters(); }
    std::optional<std::vector<ServiceDialEntry>> dialEntries() const override { return client_.dialEntries(); }
    bool firewallRuns() const override;

private:
    Client client_;
};

}  // namespace platform::nm
