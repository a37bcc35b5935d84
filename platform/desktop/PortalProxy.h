#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The proxy the desktop's settings portal (org.freedesktop.portal.ProxyResolver) gives for web
// traffic. It lives with the other D-Bus readers; the status probes, which have no D-Bus of their
// own, ask it through the hook that install() sets.
namespace roror::PortalProxy {

// The portal's proxies in its order ("http://host:3128", "socks://host:1080", "direct://"); absent
// when no portal is running on the bus (none is started for this) or it does not answer in time.
// An empty address means the session bus.
std::optional<QStringList> lookUp(const QString& busAddress = {});

// Makes the Linux status source ask the portal first.
void install();

} // namespace roror::PortalProxy
