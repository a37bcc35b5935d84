#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace roror::test {

// A D-Bus session bus of the test's own (dbus-daemon); `address` stays empty where there is no
// dbus-daemon. The named connections to it are closed before the daemon ends.
class PrivateBus {
public:
    explicit PrivateBus(QStringList connectionNames);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address;

private:
    QStringList m_connectionNames;
    QProcess m_daemon;
};

// `object`'s slots served on the bus as `service` at `path` through the named connection, from a
// thread of their own as a real service answers from its own process; `served` says whether the
// bus took them. Ending it withdraws them and stops the thread; the object must outlive it.
class ServedObject {
public:
    ServedObject(const QString& address, const QString& connectionName, QObject* object, const QString& path,
                 const QString& service);
    ~ServedObject();
    ServedObject(const ServedObject&) = delete;
    ServedObject& operator=(const ServedObject&) = delete;

    bool served = false;

private:
    QString m_connectionName;
    QObject* m_object;
    QString m_path;
    QString m_service;
    QThread m_thread;
};

} // namespace roror::test
