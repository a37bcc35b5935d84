#pragma once

#include "platform/StatusSource.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

// Where a Linux session keeps its proxy: the desktop's settings, Qt's system proxy query and the
// environment. Text and values in, one proxy reading out.
namespace roror::LinuxProxy {

// A proxy address ("socks5://host:1080", "http://user:pw@host:3128/", "host:3128"): the kind
// follows its scheme (socks* SOCKS, https HTTPS, http or none HTTP, others no kind) and only its
// host is kept, never the credentials. Absent when the address names no host.
std::optional<ProxyReading> fromAddress(const QString& address);

// GNOME's proxy settings as `gsettings list-recursively org.gnome.system.proxy` prints them: in
// manual mode the first of SOCKS, HTTPS and HTTP with a host. Absent in any other mode (the desktop
// sets no proxy of its own, or leaves it to a configuration script).
std::optional<ProxyReading> fromGnomeSettings(const QString& text);

// One answer of Qt's system proxy query; absent for "no proxy".
std::optional<ProxyReading> fromSystemProxy(const QNetworkProxy& proxy);

// What GNOME's settings tool reads, as one stamp that changes whenever a setting may have: the
// user's dconf database (written whole by the settings service), the system databases and
// profiles, the compiled defaults and the environment that picks among them. Not the service's
// flag file: every run of the tool touches it. Empty where another settings backend is chosen:
// nothing then tells when the settings change.
QByteArray dconfStamp();

// The last answer of a reading that is dear to make (a program started for it), kept while the
// stamp of what it reads stays the same, and for `maxAgeSeconds` at most. A failed reading is not
// kept; an empty stamp keeps nothing. Safe to use from several threads.
class StampedReading {
public:
    explicit StampedReading(double maxAgeSeconds)
        : m_maxAge(maxAgeSeconds)
    {
    }
    std::optional<QString> value(const QByteArray& stamp, double nowSeconds,
                                 const std::function<std::optional<QString>()>& read);

private:
    std::mutex m_lock;
    double m_maxAge;
    QByteArray m_stamp;
    double m_at = 0;
    std::optional<QString> m_value;
};

} // namespace roror::LinuxProxy
