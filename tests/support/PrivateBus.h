#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

} // namespace roror::test
