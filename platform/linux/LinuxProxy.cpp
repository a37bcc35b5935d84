#include "platform/linux/LinuxProxy.h"

#include <QHash>
#include <QUrl>

namespace roror::LinuxProxy {

namespace {

ProxyReading enabled(std::optional<QString> type, const QString& host)
{
    ProxyReading reading;
    reading.enabled = true;
    reading.type = std::move(type);
    if (!host.isEmpty())
        reading.host = host;
    return reading;
}

// A GVariant text as gsettings prints it: 'text' with backslash escapes, or a bare number.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() < 2 || value.front() != value.back()
        || (value.front() != QLatin1Char('\'') && value.front() != QLatin1Char('"')))
        return value;
    QString out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 2 < value.size())
            ++i;
        out.append(value[i]);
    }
    return out;
}

} // namespace

std::optional<ProxyReading> fromAddress(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool hasScheme = text.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text);
    if (url.host().isEmpty())
        return std::nullopt;
    const QString scheme = hasScheme ? url.scheme().toLower() : QStringLiteral("http");
    std::optional<QString> type;
    if (scheme.startsWith(QLatin1String("socks")))
        type = QStringLiteral("SOCKS");
    else if (scheme == QLatin1String("https"))
        type = QStringLiteral("HTTPS");
    else if (scheme == QLatin1String("http"))
        type = QStringLiteral("HTTP");
    return enabled(type, url.host());
}

std::optional<ProxyReading> fromGnomeSettings(const QString& text)
{
    // "org.gnome.system.proxy.http host 'proxy.example'": schema, key, value.
    QHash<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(QLatin1Char(' '));
        if (parts.size() < 3)
            continue;
        values.insert(parts[0] + QLatin1Char(' ') + parts[1], unquoted(parts.mid(2).join(QLatin1Char(' '))));
    }
    if (values.value(QStringLiteral("org.gnome.system.proxy mode")) != QLatin1String("manual"))
        return std::nullopt;
    const struct {
        const char* schema;
        const char* type;
    } kinds[] = {{"socks", "SOCKS"}, {"https", "HTTPS"}, {"http", "HTTP"}};
    for (const auto& kind : kinds) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind.schema);
        const QString host = values.value(schema + QStringLiteral(" host"));
        if (!host.isEmpty() && values.value(schema + QStringLiteral(" port")).toInt() > 0)
            return enabled(QString::fromLatin1(kind.type), host);
    }
    return std::nullopt;
}

std::optional<ProxyReading> fromSystemProxy(const QNetworkProxy& proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::Socks5Proxy:
        return enabled(QStringLiteral("SOCKS"), proxy.hostName());
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        return enabled(QStringLiteral("HTTP"), proxy.hostName());
    case QNetworkProxy::FtpCachingProxy: // no proxy for the web
    case QNetworkProxy::NoProxy:
    case QNetworkProxy::DefaultProxy:
        break;
    }
    return std::nullopt;
}

} // namespace roror::LinuxProxy
