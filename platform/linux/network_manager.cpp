/*
 * Talks to NetworkManager over the system D-Bus with blocking calls, and converts between its IPv4
 * settings and Ipv4Config. The Client methods build on each other: findProfile resolves an
 * interface to device and connection paths, settings fetches that connection's profile,
 * withIpv4Config rewrites its ipv4 section, update writes it back, and activate applies it and
 * polls until it is up. adapters and dialEntries read lease, name server and dial-up data for
 * NetworkService. failureOf turns a failing reply into a Failure by sorting the D-Bus error name
 * into a kind.
 */
#include "linux/network_manager.h"

#include "linux/firewalld.h"

#include <arpa/inet.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <bit>

#include "platform/udp_socket.h"

// Lets Settings travel inside a QVariant; registerTypes adds its D-Bus marshalling.
Q_DECLARE_METATYPE(platform::nm::Settings)

namespace platform::nm {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Compared with the Device State and Active State properties, or passed as Update2 flags; activate
// treats every active state at or above kActiveDeactivating as a failure.
constexpr unsigned kDeviceStateUnmanaged = 10;
constexpr unsigned kActiveActivated = 2;
constexpr unsigned kActiveDeactivating = 3;
constexpr unsigned kUpdateToDisk = 0x1;
constexpr unsigned kUpdateInMemory = 0x2;
// Long enough for a person to answer a polkit agent's question.
constexpr int kCallTimeoutMs = 120000;

// Each call asks Qt for its system bus connection; nothing is cached here.
QDBusConnection bus() { return QDBusConnection::systemBus(); }

void registerTypes()
{
    // A function-local static runs the registrations once, on first use; the Client constructor,
    // ipv4ConfigOf and withIpv4Config each call this before any demarshalling.
    static const bool registered = [] {
        qDBusRegisterMetaType<Settings>();
        qDBusRegisterMetaType<QList<QVariantMap>>();
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)registered;
}

// Starts from the caller's default kind and overrides it by error name: errors meaning that nobody
// answered become NotRunning, any name ending in .PermissionDenied or AccessDenied becomes
// PermissionDenied, and NetworkManager's two device errors map to their kinds. The message text is
// kept as detail in every case.
Failure failureOf(const QDBusMessage& reply, Failure::Kind otherwise)
{
    const QString name = reply.errorName();
    Failure failure{otherwise, reply.errorMessage().toStdString()};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoServer") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
        failure.kind = Failure::Kind::NotRunning;
    else if (name.endsWith(QLatin1String(".PermissionDenied")) || name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        failure.kind = Failure::Kind::PermissionDenied;
    else if (name == QLatin1String("org.freedesktop.NetworkManager.UnknownDevice"))
        failure.kind = Failure::Kind::UnknownDevice;
    else if (name == QLatin1String("org.freedesktop.NetworkManager.UnmanagedDevice"))
        failure.kind = Failure::Kind::Unmanaged;
    return failure;
}

// nullopt means the bus is reachable and NetworkManager's name has an owner; callers use it as a
// guard before their first call.
std::optional<Failure> notRunning()
{
    if (!bus().isConnected())
        return Failure{Failure::Kind::NotRunning, "the system bus cannot be reached"};
    if (!bus().interface()->isServiceRegistered(kService))
        return Failure{Failure::Kind::NotRunning, {}};
    return std::nullopt;
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // A desktop's polkit agent may ask the user instead of refusing at once.
    message.setInteractiveAuthorizationAllowed(true);
    // Blocks the calling thread for up to kCallTimeoutMs; a timeout comes back as an error reply,
    // which failureOf sorts by its name like any other.
    return bus().call(message, QDBus::Block, kCallTimeoutMs);
}

template <typename T>
T demarshalled(const QVariant& value)
{
    // Compound values such as arrays of dictionaries arrive still marshalled as a QDBusArgument
    // and need the registered streaming operator; plain values convert directly. A missing value
    // yields a default-constructed T, so an absent list is empty.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        T result;
        value.value<QDBusArgument>() >> result;
        return result;
    }
    return value.value<T>();
}

QString objectPath(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

}  // namespace

// Accepts only contiguous masks: the inverse of a valid mask is a run of low one bits, and such a
// run shares no bit with itself plus one. For 0xffffff00, inverted is 0xff, 0xff & 0x100 is 0, and
// the popcount gives 24; 0xff00ff00 fails.
std::optional<unsigned> prefixOfMask(const std::string& mask)
{
    const auto bits = parseIpv4(mask);
    if (!bits)
        return std::nullopt;
    const std::uint32_t inverted = ~*bits;
    if ((inverted & (inverted + 1)) != 0)
        return std::nullopt;
    return static_cast<unsigned>(std::popcount(*bits));
}

std::string maskOfPrefix(unsigned prefix)
{
    // Prefix 0 would shift by 32 and a prefix above 32 by a negative count, so both ends are
    // special-cased; 24 gives ~((1 << 8) - 1) = 0xffffff00.
    return formatIpv4(prefix == 0 ? 0 : prefix >= 32 ? 0xffffffffu : ~((1u << (32 - prefix)) - 1));
}

Ipv4Config ipv4ConfigOf(const Settings& settings)
{
    registerTypes();
    Ipv4Config config;
    const QVariantMap ipv4 = settings.value(QStringLiteral("ipv4"));
    // A profile without a method counts as automatic.
    config.automatic = ipv4.value(QStringLiteral("method"), QStringLiteral("auto")).toString() == QLatin1String("auto");
    // Only address-data, the form with address and prefix keys, is read; each prefix becomes a
    // dotted mask again.
    for (const QVariantMap& address : demarshalled<QList<QVariantMap>>(ipv4.value(QStringLiteral("address-data"))))
        config.addresses.push_back({address.value(QStringLiteral("address")).toString().toStdString(),
                                    maskOfPrefix(address.value(QStringLiteral("prefix")).toUInt())});
    config.gateway = ipv4.value(QStringLiteral("gateway")).toString().toStdString();
    // The dns list holds 32-bit values in network byte order, so ntohl brings each to host order
    // before formatting.
    for (const uint server : demarshalled<QList<uint>>(ipv4.value(QStringLiteral("dns"))))
        config.dns.push_back(formatIpv4(ntohl(server)));
    return config;
}

Settings withIpv4Config(Settings settings, const Ipv4Config& config)
{
    registerTypes();
    // operator[] creates an empty ipv4 section where the profile had none.
    QVariantMap& ipv4 = settings[QStringLiteral("ipv4")];
    // The older forms of the same data would contradict the new one.
    ipv4.remove(QStringLiteral("addresses"));
    ipv4.remove(QStringLiteral("address-data"));
    ipv4.remove(QStringLiteral("gateway"));
    ipv4.remove(QStringLiteral("dns"));
    ipv4.insert(QStringLiteral("method"), config.automatic ? QStringLiteral("auto") : QStringLiteral("manual"));
    if (!config.automatic) {
        QList<QVariantMap> addresses;
        for (const auto& address : config.addresses)
            addresses.append({{QStringLiteral("address"), QString::fromStdString(address.address)},
                              {QStringLiteral("prefix"), prefixOfMask(address.mask).value_or(32)}});
        ipv4.insert(QStringLiteral("address-data"), QVariant::fromValue(addresses));
        if (!config.gateway.empty())
            ipv4.insert(QStringLiteral("gateway"), QString::fromStdString(config.gateway));
    }
    // Name servers are written in both methods; with none, the dns key stays removed.
    QList<uint> dns;
    for (const auto& server : config.dns)
        dns.append(htonl(parseIpv4(server).value_or(0)));
    if (!dns.isEmpty())
        ipv4.insert(QStringLiteral("dns"), QVariant::fromValue(dns));
    // Name servers of its own replace those of the lease, as on the other PC.
    ipv4.insert(QStringLiteral("ignore-auto-dns"), config.automatic && !dns.isEmpty());
    return settings;
}

// Registers the marshalling types before any reply can be demarshalled.
Client::Client() { registerTypes(); }

// Reads one property through Properties.Get. On failure the error name goes to *error, which must
// not be null, and an invalid QVariant comes back; success never clears *error, so a caller can
// chain reads and check once.
QVariant Client::property(const QString& path, const QString& interface, const QString& name, QString* error) const
{
    const QDBusMessage reply = call(path, kProperties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = reply.errorName();
        return {};
    }
    return reply.arguments().front().value<QDBusVariant>().variant();
}

// Fills profile step by step and stops at the first failure, so after an error it may hold only
// some of its fields.
std::optional<Failure> Client::findProfile(const std::string& interfaceName, DeviceProfile& profile) const
{
    if (auto failure = notRunning())
        return failure;
    const QDBusMessage reply = call(kManagerPath, kManager, QStringLiteral("GetDeviceByIpIface"),
                                    {QString::fromStdString(interfaceName)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return failureOf(reply, Failure::Kind::UnknownDevice);
    profile.device = objectPath(reply.arguments().front());
    // NetworkManager answers with the root path "/" where it has no object.
    if (profile.device.isEmpty() || profile.device == QLatin1String("/"))
        return Failure{Failure::Kind::UnknownDevice, {}};

    QString error;
    const QVariant managed = property(profile.device, kDevice, QStringLiteral("Managed"), &error);
    const QVariant state = property(profile.device, kDevice, QStringLiteral("State"), &error);
    // An error from either of the two reads stays set, since the later read clears nothing on
    // success.
    if (!error.isEmpty())
        return Failure{Failure::Kind::Other, error.toStdString()};
    if (!managed.toBool() || state.toUInt() == kDeviceStateUnmanaged)
        return Failure{Failure::Kind::Unmanaged, {}};

    // From here errors go unchecked: a failed read gives an empty path or false, which leads to
    // AvailableConnections, NoConnection or a saved profile.
    const QString active = objectPath(property(profile.device, kDevice, QStringLiteral("ActiveConnection"), &error));
    if (!active.isEmpty() && active != QLatin1String("/"))
        profile.connection = objectPath(property(active, kActive, QStringLiteral("Connection"), &error));
    // With no active connection, the first connection the device can take is used.
    if (profile.connection.isEmpty() || profile.connection == QLatin1String("/")) {
        const auto available =
            demarshalled<QList<QDBusObjectPath>>(property(profile.device, kDevice, QStringLiteral("AvailableConnections"), &error));
        if (available.isEmpty())
            return Failure{Failure::Kind::NoConnection, {}};
        profile.connection = available.front().path();
    }
    // Decides in update whether the change is kept in memory or written to disk.
    profile.unsaved = property(profile.connection, kConnection, QStringLiteral("Unsaved"), &error).toBool();
    return std::nullopt;
}

std::optional<Failure> Client::settings(const QString& connection, Settings& settings) const
{
    const QDBusMessage reply = call(connection, kConnection, QStringLiteral("GetSettings"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return failureOf(reply, Failure::Kind::NoConnection);
    // On failure settings is left as it was; on success it is replaced whole.
    settings = demarshalled<Settings>(reply.arguments().front());
    return std::nullopt;
}

std::optional<Failure> Client::update(const DeviceProfile& profile, const Settings& settings) const
{
    const QDBusMessage reply =
        call(profile.connection, kConnection, QStringLiteral("Update2"),
             {QVariant::fromValue(settings), profile.unsaved ? kUpdateInMemory : kUpdateToDisk, QVariantMap()});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return failureOf(reply, Failure::Kind::Other);
    return std::nullopt;
}

std::optional<Failure> Client::activate(const DeviceProfile& profile, std::chrono::milliseconds deadline) const
{
    const QDBusMessage reply =
        call(kManagerPath, kManager, QStringLiteral("ActivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(profile.connection)), QVariant::fromValue(QDBusObjectPath(profile.device)),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return failureOf(reply, Failure::Kind::ActivationFailed);
    const QString active = objectPath(reply.arguments().front());
    // The deadline counts from the moment NetworkManager accepted the activation.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        QString error;
        const QVariant state = property(active, kActive, QStringLiteral("State"), &error);
        // A failed activation goes down, or takes its object away.
        if (!error.isEmpty() || state.toUInt() >= kActiveDeactivating)
            return Failure{Failure::Kind::ActivationFailed, {}};
        if (state.toUInt() == kActiveActivated)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= end)
            return Failure{Failure::Kind::ActivationFailed, "it did not come up in time"};
        // Polls every 50 ms on the calling thread, which handles no Qt events meanwhile.
        QThread::msleep(50);
    }
}

// nullopt only when the service isn't there or GetDevices fails; a property that can't be read
// leaves its field empty and keeps the adapter.
std::optional<std::vector<ServiceAdapter>> Client::adapters() const
{
    if (notRunning())
        return std::nullopt;
    const QDBusMessage reply = call(kManagerPath, kManager, QStringLiteral("GetDevices"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    std::vector<ServiceAdapter> adapters;
    for (const QDBusObjectPath& device : demarshalled<QList<QDBusObjectPath>>(reply.arguments().front())) {
        QString error;
        ServiceAdapter adapter;
        adapter.name = property(device.path(), kDevice, QStringLiteral("Interface"), &error).toString().toStdString();
        const QString ip4 = objectPath(property(device.path(), kDevice, QStringLiteral("Ip4Config"), &error));
        const QString dhcp4 = objectPath(property(device.path(), kDevice, QStringLiteral("Dhcp4Config"), &error));
        // Name servers come from the device's current IP4Config, not from its profile.
        if (!ip4.isEmpty() && ip4 != QLatin1String("/")) {
            for (const QVariantMap& server : demarshalled<QList<QVariantMap>>(
                     property(ip4, QStringLiteral("org.freedesktop.NetworkManager.IP4Config"), QStringLiteral("NameserverData"), &error)))
                adapter.nameServers.push_back(server.value(QStringLiteral("address")).toString().toStdString());
        }
        // The DHCP options are strings, so numbers are parsed from text and are 0 when missing.
        if (!dhcp4.isEmpty() && dhcp4 != QLatin1String("/")) {
            adapter.dhcp = true;
            const auto options = demarshalled<QVariantMap>(
                property(dhcp4, QStringLiteral("org.freedesktop.NetworkManager.DHCP4Config"), QStringLiteral("Options"), &error));
            adapter.dhcpServer = options.value(QStringLiteral("dhcp_server_identifier")).toString().toStdString();
            adapter.leaseExpires = options.value(QStringLiteral("expiry")).toString().toLongLong();
            const auto leaseTime = options.value(QStringLiteral("dhcp_lease_time")).toString().toLongLong();
            // Derived only when both are known: expiry 10000 with lease time 3600 gives 6400.
            if (adapter.leaseExpires > 0 && leaseTime > 0)
                adapter.leaseObtained = adapter.leaseExpires - leaseTime;
        } else {
            // Not yet leased: the profile says whether it asks for one.
            const QString active = objectPath(property(device.path(), kDevice, QStringLiteral("ActiveConnection"), &error));
            if (!active.isEmpty() && active != QLatin1String("/")) {
                Settings profile;
                // settings returns nullopt on success, so the profile is read only when it was
                // fetched.
                if (!settings(objectPath(property(active, kActive, QStringLiteral("Connection"), &error)), profile))
                    adapter.dhcp = ipv4ConfigOf(profile).automatic;
            }
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

// Lists every stored connection and keeps PPPoE, VPN and WireGuard ones; a profile whose settings
// can't be read is skipped.
std::optional<std::vector<ServiceDialEntry>> Client::dialEntries() const
{
    if (notRunning())
        return std::nullopt;
    const QDBusMessage reply = call(QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                                    QStringLiteral("org.freedesktop.NetworkManager.Settings"), QStringLiteral("ListConnections"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    std::vector<ServiceDialEntry> entries;
    for (const QDBusObjectPath& connection : demarshalled<QList<QDBusObjectPath>>(reply.arguments().front())) {
        Settings profile;
        if (settings(connection.path(), profile))
            continue;
        const QVariantMap about = profile.value(QStringLiteral("connection"));
        const QString type = about.value(QStringLiteral("type")).toString();
        ServiceDialEntry entry;
        entry.name = about.value(QStringLiteral("id")).toString().toStdString();
        if (type == QLatin1String("pppoe")) {
            entry.type = "PPPoE";
            entry.userName = profile.value(QStringLiteral("pppoe")).value(QStringLiteral("username")).toString().toStdString();
        } else if (type == QLatin1String("vpn") || type == QLatin1String("wireguard")) {
            entry.type = "vpn";
            const QVariantMap vpn = profile.value(QStringLiteral("vpn"));
            const auto data = demarshalled<QMap<QString, QString>>(vpn.value(QStringLiteral("data")));
            // The gateway key wins over remote; with neither, server is empty.
            entry.server = data.value(QStringLiteral("gateway"), data.value(QStringLiteral("remote"))).toStdString();
            entry.userName = vpn.value(QStringLiteral("user-name")).toString().toStdString();
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A new firewalld client is made for each query.
bool Service::firewallRuns() const { return firewalld::Client().running(); }

}  // namespace platform::nm
