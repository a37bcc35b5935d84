// The settings portal's proxy answer on a private bus, and what the status source makes of it.

#include "platform/desktop/PortalProxy.h"
#include "platform/linux/LinuxStatusSource.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QThread>
#include <gtest/gtest.h>

using namespace roror;

namespace {

// The portal's proxy resolver, answering from its own thread as the real one answers from its
// own process.
class FakeProxyResolver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ProxyResolver")

public:
    QStringList answer;
    QString asked;

public slots:
    QStringList Lookup(const QString& uri)
    {
        asked = uri;
        return answer;
    }
};

} // namespace

TEST(PortalProxy, AsksARunningPortalOnly)
{
    test::PrivateBus bus({QStringLiteral("fake-portal"), QStringLiteral("roror-proxy")});
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // No portal on the bus: no answer, and none is started.
    EXPECT_EQ(PortalProxy::lookUp(bus.address), std::nullopt);

    QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-portal"));
    ASSERT_TRUE(server.isConnected());
    QThread thread;
    thread.start();
    FakeProxyResolver resolver;
    resolver.answer = {QStringLiteral("socks://proxy.example.test:1080"), QStringLiteral("direct://")};
    resolver.moveToThread(&thread);
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    ASSERT_TRUE(server.registerObject(path, &resolver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    const auto answer = PortalProxy::lookUp(bus.address);
    EXPECT_EQ(answer, resolver.answer);
    EXPECT_TRUE(resolver.asked.startsWith(QLatin1String("https://")));

    // The status source takes the portal's proxy over GNOME's settings and Qt's answer.
    LinuxStatusSource::Options options;
    options.portalProxies = [&] { return PortalProxy::lookUp(bus.address); };
    options.desktopProxySettings = [] {
        return std::optional<QString>(QStringLiteral("org.gnome.system.proxy mode 'manual'\n"
                                                     "org.gnome.system.proxy.http host 'gnome.example.test'\n"
                                                     "org.gnome.system.proxy.http port 3128\n"));
    };
    options.systemProxies = [] { return QList<QNetworkProxy>{}; };
    options.desktopReadingWaitMs = 60000; // the reading only has to come
    LinuxStatusSource source(options);
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("SOCKS"), QStringLiteral("proxy.example.test")}));

    server.unregisterObject(path);
    thread.quit();
    thread.wait();
}

#include "PortalProxyTest.moc"
