#pragma once

#include "platform/StatusSource.h"

#include <QNetworkProxy>
#include <QString>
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

} // namespace roror::LinuxProxy
