#include "platform/desktop/PortalProxy.h"

#if defined(__linux__)
#include "platform/linux/LinuxStatusSource.h"
#endif

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace roror::PortalProxy {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
// A configuration script may take the portal a moment; the probes wait off the main thread.
constexpr int lookupTimeoutMs = 2000;

} // namespace

std::optional<QStringList> lookUp(const QString& busAddress)
{
    QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::sessionBus()
        : QDBusConnection::connectToBus(busAddress, QStringLiteral("roror-proxy"));
    if (!bus.isConnected())
        return std::nullopt;
    // Only a portal already running is asked: starting one on demand can take seconds.
    if (!bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return std::nullopt;
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.ProxyResolver"), QStringLiteral("Lookup"));
    lookup << QStringLiteral("https://example.com/");
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, lookupTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().toStringList();
}

void install()
{
#if defined(__linux__)
    LinuxStatusSource::setPortalProxyLookup([] { return lookUp(); });
#endif
}

} // namespace roror::PortalProxy
