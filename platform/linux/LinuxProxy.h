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

// One rule for every source: a reading's kind is the traffic the setting that answered serves,
// never the scheme of the proxy's own address. "SOCKS" is a setting for every connection (a SOCKS
// setting, all_proxy), "HTTPS" one for https traffic, "HTTP" one for plain http traffic.

// A proxy address ("socks5://host:1080", "http://user:pw@host:3128/", "host:3128") set for the
// traffic `kind` names; only its host is kept, never the credentials. Absent when the address names
// no host.
std::optional<ProxyReading> fromAddress(const QString& address, const QString& kind);

// The proxy a resolver gives for an https address (the settings portal's answer): SOCKS for a SOCKS
// proxy, which carries every connection, else HTTPS, the traffic asked about. Absent for
// "direct://" or an address with no host.
std::optional<ProxyReading> fromResolvedAddress(const QString& address);

// What one source of settings sets: a reading per setting with a host, SOCKS before HTTPS before
// HTTP. The source's own reading is the first; empty when it sets no proxy.
using Settings = QList<ProxyReading>;

// GNOME's proxy settings as `gsettings list-recursively org.gnome.system.proxy` prints them: in
// manual mode the first of SOCKS, HTTPS and HTTP with a host. Absent in any other mode (the desktop
// sets no proxy of its own, or leaves it to a configuration script).
std::optional<ProxyReading> fromGnomeSettings(const QString& text);
Settings gnomeSettings(const QString& text);

// KDE's proxy settings, the text of its kioslaverc files (system ones first, the user's last: a
// later value wins). In manual mode (ProxyType 1) the first of socksProxy, httpsProxy and
// httpProxy with a host; in environment mode (4) those keys name the variables that hold the
// addresses. Nothing in any other mode.
Settings kdeSettings(const QString& text, const std::function<QString(const char*)>& variable);

// One answer of Qt's system proxy query for an https address, read as fromResolvedAddress reads
// one; absent for "no proxy".
std::optional<ProxyReading> fromSystemProxy(const QNetworkProxy& proxy);

// The environment's proxy variables, lower case before upper as curl reads them: all_proxy (SOCKS),
// then https_proxy (HTTPS), then http_proxy (HTTP). Absent when none names a host.
std::optional<ProxyReading> fromEnvironment(const std::function<QString(const char*)>& variable);
Settings environmentSettings(const std::function<QString(const char*)>& variable);

// A resolver's answer (the settings portal's or Qt's query for https traffic) says which proxy is
// in force but not which setting put it there: a resolver falls back to the http proxy for https
// traffic. The reading is that of the setting that names the answer's host, in the first of
// `sources` that has one: a SOCKS setting for a SOCKS answer, else the first of HTTPS and HTTP
// where the host has more than one. Only where none does (a configuration script) the resolver's
// own reading stands.
ProxyReading resolvedBySettings(const ProxyReading& answer, const QList<Settings>& sources);

// The session is KDE's, whose settings live in kioslaverc (XDG_CURRENT_DESKTOP names KDE, or
// KDE_FULL_SESSION is set).
bool isKdeSession(const std::function<QString(const char*)>& variable);

// The kioslaverc files of the XDG config folders, system ones first and the user's last, joined.
std::optional<QString> readKdeSettingsFiles(const std::function<QString(const char*)>& variable);

// What GNOME's settings tool reads, as one stamp that changes whenever a setting may have: the
// user's dconf database (written whole by the settings service), the system databases and
// profiles, the compiled defaults and the environment that picks among them. Not the service's
// flag file: every run of the tool touches it. Empty where another settings backend is chosen:
// nothing then tells when the settings change.
QByteArray dconfStamp();

// The last answer of a reading that is dear to make (a program started for it). A good answer is
// kept while the stamp of what it reads stays the same, for `maxAgeSeconds` at most; an empty
// stamp keeps none. A failed one (the tool failed, timed out or hangs) is kept for `retrySeconds`
// whatever the stamp, so that a tool that hangs is not started again at every refresh; and while
// the tool of the last run has not ended, none is started. Safe to use from several threads.
class StampedReading {
public:
    struct Attempt {
        Attempt(std::optional<QString> value = std::nullopt, std::function<bool()> stillRunning = {})
            : value(std::move(value))
            , stillRunning(std::move(stillRunning))
        {
        }
        std::optional<QString> value;
        // Whether the run's tool, left behind after a kill, still runs (held by a file system).
        std::function<bool()> stillRunning;
    };

    StampedReading(double maxAgeSeconds, double retrySeconds)
        : m_maxAge(maxAgeSeconds)
        , m_retry(retrySeconds)
    {
    }
    std::optional<QString> value(const QByteArray& stamp, double nowSeconds, const std::function<Attempt()>& read);

private:
    std::mutex m_lock;
    double m_maxAge;
    double m_retry;
    bool m_read = false;
    QByteArray m_stamp;
    double m_at = 0;
    std::optional<QString> m_value;
    std::function<bool()> m_stillRunning;
};

} // namespace roror::LinuxProxy
