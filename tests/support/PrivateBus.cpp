/*
 * Gives a test its own D-Bus session bus and serves objects on it. The constructor starts
 * dbus-daemon with --print-address=1 and takes the first line it prints as the bus address.
 * ServedObject opens a named connection to that address, moves the object onto its own thread and
 * registers it there. Teardown runs in reverse: each ServedObject withdraws its object and stops
 * its thread, then PrivateBus closes the named connections and kills the daemon.
 */
#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QStandardPaths>

namespace roror::test {

PrivateBus::PrivateBus(QStringList connectionNames)
    : m_connectionNames(std::move(connectionNames))
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    m_daemon.start(daemon,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    // If the daemon fails to start or prints nothing within 5 s each, address stays empty, which
    // callers use as the sign to skip.
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
        return;
    address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_connectionNames)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

ServedObject::ServedObject(const QString& address, const QString& connectionName, QObject* object, const QString& path,
                           const QString& service)
    : m_connectionName(connectionName)
    , m_object(object)
    , m_path(path)
    , m_service(service)
{
    QDBusConnection server = QDBusConnection::connectToBus(address, connectionName);
    if (!server.isConnected())
        return;
    // The thread is started before the object is moved onto it, so calls that reach the object are
    // handled there and not on the test's thread.
    m_thread.start();
    m_object->moveToThread(&m_thread);
    // served is true only when both the object path and the service name were taken.
    served = server.registerObject(path, m_object, QDBusConnection::ExportAllSlots) && server.registerService(service);
}

ServedObject::~ServedObject()
{
    // Built from the name alone, this finds the connection the constructor opened and does not
    // open a new one.
    QDBusConnection server(m_connectionName);
    server.unregisterObject(m_path);
    server.unregisterService(m_service);
    m_thread.quit();
    m_thread.wait();
}

} // namespace roror::test
