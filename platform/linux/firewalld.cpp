#include "linux/firewalld.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>
#include <QStringList>

#include <algorithm>

namespace platform::firewalld {

namespace {

const QString kService = QStringLiteral("org.fedoraproject.FirewallD1");
const QString kPath = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString kZone = QStringLiteral("org.fedoraproject.FirewallD1.zone");
// Long enough for a person to answer a polkit agent's question.
constexpr int kCallTimeoutMs = 120000;

using ZoneMembers = QMap<QString, QMap<QString, QStringList>>;

QDBusConnection bus() { return QDBusConnection::systemBus(); }

QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    message.setInteractiveAuthorizationAllowed(true);
    return bus().call(message, QDBus::Block, kCallTimeoutMs);
}

std::optional<Failure> failureOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::nullopt;
    const QString name = reply.errorName();
    Failure failure{Failure::Kind::Other, (name + QStringLiteral(": ") + reply.errorMessage()).toStdString()};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoServer") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        failure.kind = Failure::Kind::NotRunning;
    else if (name.endsWith(QLatin1String("NotAuthorizedException")) ||
             name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        failure.kind = Failure::Kind::NotAuthorized;
    return failure;
}

QVariantList arguments(const SourcePort& port)
{
    return {QString::fromStdString(port.zone), QString::fromStdString(port.port), QString::fromStdString(port.protocol)};
}

}  // namespace

bool Client::running() const { return bus().isConnected() && bus().interface()->isServiceRegistered(kService); }

std::optional<Failure> Client::zonesInUse(std::vector<std::string>& zones) const
{
    zones.clear();
    if (!running())
        return Failure{Failure::Kind::NotRunning, {}};
    const QDBusMessage defaultZone = call(kService, QStringLiteral("getDefaultZone"), {});
    if (auto failure = failureOf(defaultZone))
        return failure;
    zones.push_back(defaultZone.arguments().value(0).toString().toStdString());

    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QStringList>>();
        qDBusRegisterMetaType<ZoneMembers>();
        return true;
    }();
    (void)registered;
    const QDBusMessage active = call(kZone, QStringLiteral("getActiveZones"), {});
    if (auto failure = failureOf(active))
        return failure;
    ZoneMembers members;
    const QVariant value = active.arguments().value(0);
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        value.value<QDBusArgument>() >> members;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const std::string zone = it.key().toStdString();
        if (std::find(zones.begin(), zones.end(), zone) == zones.end())
            zones.push_back(zone);
    }
    return std::nullopt;
}

std::optional<Failure> Client::hasSourcePort(const SourcePort& port, bool& present) const
{
    present = false;
    const QDBusMessage reply = call(kZone, QStringLiteral("querySourcePort"), arguments(port));
    if (auto failure = failureOf(reply))
        return failure;
    present = reply.arguments().value(0).toBool();
    return std::nullopt;
}

std::optional<Failure> Client::addSourcePort(const SourcePort& port, bool& added) const
{
    added = false;
    bool present = false;
    if (auto failure = hasSourcePort(port, present))
        return failure;
    if (present)
        return std::nullopt;
    QVariantList args = arguments(port);
    args.push_back(0);  // no time-out: until it is removed, or firewalld restarts
    if (auto failure = failureOf(call(kZone, QStringLiteral("addSourcePort"), args))) {
        if (failure->detail.find("ALREADY_ENABLED") != std::string::npos)  // someone else was quicker
            return std::nullopt;
        return failure;
    }
    added = true;
    return std::nullopt;
}

std::optional<Failure> Client::removeSourcePort(const SourcePort& port) const
{
    bool present = false;
    if (auto failure = hasSourcePort(port, present))
        return failure;
    if (!present)
        return std::nullopt;
    auto failure = failureOf(call(kZone, QStringLiteral("removeSourcePort"), arguments(port)));
    if (failure && failure->detail.find("NOT_ENABLED") != std::string::npos)
        return std::nullopt;
    return failure;
}

}  // namespace platform::firewalld
