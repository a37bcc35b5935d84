#include "platform/linux/LinuxProxy.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <sys/stat.h>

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

std::optional<ProxyReading> fromAddress(const QString& address, const QString& kind)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    if (url.host().isEmpty())
        return std::nullopt;
    return enabled(kind, url.host());
}

std::optional<ProxyReading> fromResolvedAddress(const QString& address)
{
    const QString text = address.trimmed();
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    const bool socks = schemeEnd > 0 && text.left(schemeEnd).toLower().startsWith(QLatin1String("socks"));
    return fromAddress(text, socks ? QStringLiteral("SOCKS") : QStringLiteral("HTTPS"));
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
        return enabled(QStringLiteral("HTTPS"), proxy.hostName());
    case QNetworkProxy::FtpCachingProxy: // no proxy for the web
    case QNetworkProxy::NoProxy:
    case QNetworkProxy::DefaultProxy:
        break;
    }
    return std::nullopt;
}

std::optional<ProxyReading> fromEnvironment(const std::function<QString(const char*)>& variable)
{
    const struct {
        const char* name;
        const char* kind;
    } settings[] = {{"all_proxy", "SOCKS"},   {"ALL_PROXY", "SOCKS"}, {"https_proxy", "HTTPS"},
                    {"HTTPS_PROXY", "HTTPS"}, {"http_proxy", "HTTP"}, {"HTTP_PROXY", "HTTP"}};
    for (const auto& setting : settings) {
        if (auto reading = fromAddress(variable(setting.name), QString::fromLatin1(setting.kind)))
            return reading;
    }
    return std::nullopt;
}

QByteArray dconfStamp()
{
    const QString backend = qEnvironmentVariable("GSETTINGS_BACKEND");
    if (!backend.isEmpty() && backend != QLatin1String("dconf"))
        return {};
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    QStringList paths{config + QStringLiteral("/dconf/user"), QStringLiteral("/etc/dconf/profile"),
                      QStringLiteral("/etc/dconf/db"), QStringLiteral("/usr/share/glib-2.0/schemas/gschemas.compiled")};
    QByteArray stamp = backend.toUtf8();
    for (const char* name : {"DCONF_PROFILE", "XDG_DATA_DIRS", "GSETTINGS_SCHEMA_DIR"})
        stamp += '|' + qgetenv(name);
    // Databases are replaced whole when written (a new inode) and folders change when one is.
    for (const QString& path : paths) {
        struct stat st { };
        stamp += '|' + QFile::encodeName(path);
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            stamp += ":-";
            continue;
        }
        stamp += ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':'
            + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec))
            + ':' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.'
            + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
    }
    return stamp;
}

std::optional<QString> StampedReading::value(const QByteArray& stamp, double nowSeconds,
                                             const std::function<std::optional<QString>()>& read)
{
    std::lock_guard lock(m_lock);
    if (!stamp.isEmpty() && m_value && stamp == m_stamp && nowSeconds >= m_at && nowSeconds - m_at < m_maxAge)
        return m_value;
    std::optional<QString> fresh = read();
    m_value = stamp.isEmpty() ? std::nullopt : fresh;
    m_stamp = stamp;
    m_at = nowSeconds;
    return fresh;
}

} // namespace roror::LinuxProxy
