/*
 * Turns each place a Linux session keeps its proxy (gsettings output, joined kioslaverc text,
 * environment variables, Qt's proxy answers and resolver addresses) into Settings lists, each
 * ordered SOCKS, HTTPS, HTTP, and maps a resolver's answer back to the setting that names its
 * host. readProxy gathers these lists and passes them to resolvedBySettings in the order it trusts
 * them. dconfStamp fingerprints what gsettings reads. StampedReading keeps one costly tool answer
 * under a mutex, reusing it while that fingerprint, its age and any lingering run allow, so the
 * stamp must be taken before value() is called.
 */
#include "platform/linux/LinuxProxy.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <sys/stat.h>

namespace roror::LinuxProxy {

namespace {

// An empty host leaves reading.host unset rather than holding an empty string.
ProxyReading enabled(std::optional<QString> type, const QString& host)
{
    ProxyReading reading;
    reading.enabled = true;
    reading.type = std::move(type);
    if (!host.isEmpty())
        reading.host = host;
    return reading;
}

// The settings a desktop keeps per traffic, in the order a reading takes them.
const struct {
    // Both the suffix of GNOME's schema ("org.gnome.system.proxy.<key>") and the prefix of KDE's
    // key ("<key>Proxy").
    const char* key;
    // The kind a reading gets; the array order is the order of every Settings list, so its first
    // entry is the SOCKS one.
    const char* type;
} kKinds[] = {{"socks", "SOCKS"}, {"https", "HTTPS"}, {"http", "HTTP"}};

// A GVariant text as gsettings prints it: 'text' with backslash escapes, or a bare number.
QString unquoted(QString value)
{
    value = value.trimmed();
    // Only text wrapped in one kind of matching quote is unescaped; bare numbers and mismatched
    // quotes come back trimmed but otherwise unchanged.
    if (value.size() < 2 || value.front() != value.back()
        || (value.front() != QLatin1Char('\'') && value.front() != QLatin1Char('"')))
        return value;
    QString out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // A backslash takes the next character literally, unless that character is the closing
        // quote: "'x\\'" (x, two backslashes) gives x\, and "'x\'" also gives x\.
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
    const Settings settings = gnomeSettings(text);
    return settings.isEmpty() ? std::nullopt : std::optional(settings.first());
}

Settings gnomeSettings(const QString& text)
{
    // "org.gnome.system.proxy.http host 'proxy.example'": schema, key, value.
    QHash<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Values may contain spaces, so everything after the second word is joined again before
        // unquoting; a repeated schema and key keeps its last value.
        const QStringList parts = line.trimmed().split(QLatin1Char(' '));
        if (parts.size() < 3)
            continue;
        values.insert(parts[0] + QLatin1Char(' ') + parts[1], unquoted(parts.mid(2).join(QLatin1Char(' '))));
    }
    Settings settings;
    // The mode is compared after unquoting, so gsettings' 'manual' matches; 'auto' and 'none' give
    // an empty list.
    if (values.value(QStringLiteral("org.gnome.system.proxy mode")) != QLatin1String("manual"))
        return settings;
    for (const auto& kind : kKinds) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind.key);
        const QString host = values.value(schema + QStringLiteral(" host"));
        // A host counts only with a port above zero ("0" or text fails toInt); the port itself is
        // not kept.
        if (!host.isEmpty() && values.value(schema + QStringLiteral(" port")).toInt() > 0)
            settings.append(enabled(QString::fromLatin1(kind.type), host));
    }
    return settings;
}

Settings kdeSettings(const QString& text, const std::function<QString(const char*)>& variable)
{
    // KConfig's format: [Group] lines, key=value lines; a key may carry flags ("key[$e]").
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every header switches the group, so joined files that each reopen [Proxy Settings]
            // all contribute, later files overwriting earlier keys.
            inGroup = line == QLatin1String("[Proxy Settings]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' or with an empty key are skipped.
        if (!inGroup || equals <= 0)
            continue;
        QString key = line.left(equals).trimmed();
        if (const qsizetype flags = key.indexOf(QLatin1Char('[')); flags > 0)
            key.truncate(flags);
        // KConfig writes a leading or trailing space as \s.
        values.insert(key, line.mid(equals + 1).trimmed().replace(QLatin1String("\\s"), QLatin1String(" ")));
    }
    Settings settings;
    const QString mode = values.value(QStringLiteral("ProxyType"));
    // ProxyType 1 is manual, 4 takes addresses from the environment; any other value yields no
    // setting.
    if (mode != QLatin1String("1") && mode != QLatin1String("4"))
        return settings;
    for (const auto& kind : kKinds) {
        QString address = values.value(QLatin1String(kind.key) + QStringLiteral("Proxy"));
        // In mode 4 the stored value is a variable name such as http_proxy, looked up through
        // `variable`.
        if (mode == QLatin1String("4"))
            address = address.isEmpty() ? QString() : variable(address.toLocal8Bit().constData());
        // Older settings keep the port after a space: "http://proxy.example 3128".
        static const QRegularExpression spacedPort(QStringLiteral("\\s+(\\d+)$"));
        address.replace(spacedPort, QStringLiteral(":\\1"));
        if (auto reading = fromAddress(address, QString::fromLatin1(kind.type)))
            settings.append(*reading);
    }
    return settings;
}

std::optional<ProxyReading> fromSystemProxy(const QNetworkProxy& proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::Socks5Proxy:
        return enabled(QStringLiteral("SOCKS"), proxy.hostName());
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        // Both HTTP proxy types serve the https query that was asked, so they read as HTTPS.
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
    const Settings settings = environmentSettings(variable);
    return settings.isEmpty() ? std::nullopt : std::optional(settings.first());
}

Settings environmentSettings(const std::function<QString(const char*)>& variable)
{
    const struct {
        const char* name;
        const char* kind;
    } names[] = {{"all_proxy", "SOCKS"},   {"ALL_PROXY", "SOCKS"}, {"https_proxy", "HTTPS"},
                 {"HTTPS_PROXY", "HTTPS"}, {"http_proxy", "HTTP"}, {"HTTP_PROXY", "HTTP"}};
    Settings settings;
    for (const auto& name : names) {
        if (auto reading = fromAddress(variable(name.name), QString::fromLatin1(name.kind)))
            settings.append(*reading);
    }
    return settings;
}

ProxyReading resolvedBySettings(const ProxyReading& answer, const QList<Settings>& sources)
{
    const QString host = answer.host.value_or(QString());
    // A hostless answer cannot be matched to any setting.
    if (host.isEmpty())
        return answer;
    const auto isSocks = [](const ProxyReading& reading) { return reading.type == QLatin1String("SOCKS"); };
    // Sources are tried in order and the first with any matching host decides. Example: an HTTPS
    // answer for host h against [SOCKS h, HTTP h] remembers the SOCKS one, then returns the HTTP
    // one, whose kind matches.
    for (const Settings& source : sources) {
        // Two settings may name one host (an http and a SOCKS proxy on one machine): the answer's
        // scheme tells which of them it is.
        const ProxyReading* named = nullptr;
        for (const ProxyReading& setting : source) {
            if (!setting.host || setting.host->compare(host, Qt::CaseInsensitive) != 0)
                continue;
            if (isSocks(setting) == isSocks(answer))
                return setting;
            if (!named)
                named = &setting;
        }
        if (named)
            return *named;
    }
    return answer;
}

bool isKdeSession(const std::function<QString(const char*)>& variable)
{
    if (!variable("KDE_FULL_SESSION").isEmpty())
        return true;
    // A colon list such as "ubuntu:KDE"; the match ignores case.
    const QStringList desktops = variable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

std::optional<QString> readKdeSettingsFiles(const std::function<QString(const char*)>& variable)
{
    QString home = variable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is replaced by HOME/.config.
    if (!home.startsWith(QLatin1Char('/')))
        home = variable("HOME") + QStringLiteral("/.config");
    QStringList folders = variable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (folders.isEmpty())
        folders = {QStringLiteral("/etc/xdg")};
    // The first system folder matters most, the user's folder more than any.
    std::reverse(folders.begin(), folders.end());
    folders.append(home);
    std::optional<QString> text;
    for (const QString& folder : folders) {
        QFile file(folder + QStringLiteral("/kioslaverc"));
        if (!folder.startsWith(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
            continue;
        // Each file is capped at 1 MiB; the result stays absent when no file opens, and a newline
        // keeps a file's last line apart from the next file's header.
        text = text.value_or(QString()) + QString::fromUtf8(file.read(1 << 20)) + QLatin1Char('\n');
    }
    return text;
}

QByteArray dconfStamp()
{
    const QString backend = qEnvironmentVariable("GSETTINGS_BACKEND");
    // Another backend gives an empty stamp, which StampedReading treats as never reusable.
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
            // A missing path still changes the stamp when it later appears.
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
                                             const std::function<Attempt()>& read)
{
    // The lock is held through read(), so concurrent callers wait and at most one tool run is
    // started at a time.
    std::lock_guard lock(m_lock);
    // While the last run's tool still lingers, its stored answer, possibly none, is returned
    // without starting another.
    if (m_stillRunning && m_stillRunning())
        return m_value;
    // A clock reading earlier than the stored time skips both reuse checks and reads again.
    if (m_read && nowSeconds >= m_at) {
        const double age = nowSeconds - m_at;
        if (!m_value && age < m_retry)
            return std::nullopt;
        // With (30, 30): a success at 100 under stamp S is reused at 120 with S, but read again at
        // 131 or at 105 under a different stamp.
        if (m_value && !stamp.isEmpty() && stamp == m_stamp && age < m_maxAge)
            return m_value;
    }
    // Failure and success are both recorded with the current stamp and time, restarting the retry
    // or age window.
    Attempt attempt = read();
    m_read = true;
    m_value = std::move(attempt.value);
    m_stillRunning = std::move(attempt.stillRunning);
    m_stamp = stamp;
    m_at = nowSeconds;
    return m_value;
}

} // namespace roror::LinuxProxy
