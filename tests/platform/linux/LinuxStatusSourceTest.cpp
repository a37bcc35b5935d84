// The Linux source against a fake root folder: a copy of tests/fixtures/status/linux-root that a
// test may change between readings.

#include "core/status/LocalSystemStatus.h"
#include "core/status/ProcessControl.h"
#include "platform/linux/LinuxProcfs.h"
#include "platform/linux/LinuxStatusSource.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <list>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace roror;

namespace roror {
// Readable proxy readings in test failures.
inline void PrintTo(const ProxyReading& reading, std::ostream* out)
{
    *out << (reading.enabled ? "on " : "off ") << reading.type.value_or(QStringLiteral("-")).toStdString() << ' '
         << reading.host.value_or(QStringLiteral("-")).toStdString();
}
} // namespace roror
using Family = InterfaceEntry::Family;

namespace {

// Copies a folder tree; links are copied as links.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString target = to + path.mid(from.size());
        if (info.isSymLink()) {
            char link[4096] = {};
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), link, sizeof link - 1);
            if (n > 0)
                QFile::link(QFile::decodeName(QByteArray(link, n)), target);
        } else if (info.isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(path, target);
        }
    }
}

class FakeRoot {
public:
    FakeRoot()
    {
        root = dir.path() + QStringLiteral("/root");
        copyTree(test::fixturePath(QStringLiteral("status/linux-root")), root);
    }
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        file.write(content);
    }
    void remove(const QString& relative) const
    {
        const QString path = root + QLatin1Char('/') + relative;
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively(); // a folder copied from the fixture, not a link
        else
            QFile::remove(path);
    }

    QTemporaryDir dir;
    QString root;
};

// A source on the fake root with a clock that only moves when told to (or when it sleeps).
struct Harness {
    FakeRoot fake;
    double clock = 1000.0;
    QList<int> sleeps;
    std::optional<QList<InterfaceEntry>> addresses;
    std::shared_ptr<LinuxStatusSource> source;

    Harness()
    {
        LinuxStatusSource::Options options;
        options.root = fake.root;
        options.monotonicSeconds = [this] { return clock; };
        options.sleep = [this](int ms) {
            sleeps.append(ms);
            clock += ms / 1000.0;
        };
        options.addressList = [this] { return addresses; };
        source = std::make_shared<LinuxStatusSource>(options);
    }
};

// Sets environment variables for one test and restores them afterwards.
class Environment {
public:
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~Environment()
    {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

private:
    void remember(const char* name)
    {
        if (m_saved.find(name) == m_saved.end())
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

const ProcessReading* row(const QList<ProcessReading>& rows, qint64 pid)
{
    for (const ProcessReading& r : rows) {
        if (r.pid == pid)
            return &r;
    }
    return nullptr;
}

constexpr qint64 KiB = 1024;

} // namespace

TEST(LinuxStatusSource, ProcessorAndMemory)
{
    Harness h;
    EXPECT_EQ(h.source->cpuTicks()->size(), 4);
    EXPECT_EQ(h.source->loadAverages(), (QList<double>{0.52, 0.58, 0.59}));
    EXPECT_EQ(h.source->logicalCPUCount(), 4);
    EXPECT_EQ(h.source->physicalCPUCount(), 2); // two threads per core
    EXPECT_EQ(h.source->performanceCoreCount(), std::nullopt);
    EXPECT_EQ(h.source->efficiencyCoreCount(), std::nullopt);

    // A hybrid processor lists its two kinds of CPUs.
    h.fake.write(QStringLiteral("sys/devices/cpu_core/cpus"), "0-1\n");
    h.fake.write(QStringLiteral("sys/devices/cpu_atom/cpus"), "2-3\n");
    EXPECT_EQ(h.source->performanceCoreCount(), 1);
    EXPECT_EQ(h.source->efficiencyCoreCount(), 1);

    const MemoryReading memory = h.source->memory();
    EXPECT_EQ(memory.total, 16303428 * KiB);
    EXPECT_EQ(memory.used, (16303428 - 9840220) * KiB);
    EXPECT_EQ(h.source->physicalMemory(), 16303428 * KiB);
    EXPECT_EQ(h.source->uptimeSeconds(), 93784.27);
}

// A CPU's place (package and core) is read once while the online CPUs stay the same; when they
// change, every place is read anew, as a CPU brought back may sit elsewhere.
TEST(LinuxStatusSource, ProcessorPlacesFollowTheOnlineCPUs)
{
    Harness h;
    const QString core3 = QStringLiteral("sys/devices/system/cpu/cpu3/topology/core_id");
    ASSERT_EQ(h.source->physicalCPUCount(), 2);

    // Nothing went offline: cpu3 is where it was, whatever its file says meanwhile.
    h.fake.write(core3, "7\n");
    EXPECT_EQ(h.source->physicalCPUCount(), 2);

    struct Step {
        QByteArray online;
        qint64 cores;
    };
    for (const Step& step : {Step{"0-2\n", 2}, Step{"0-3\n", 3}}) {
        h.fake.write(QStringLiteral("sys/devices/system/cpu/online"), step.online);
        EXPECT_EQ(h.source->physicalCPUCount(), step.cores) << step.online.constData();
    }
}

TEST(LinuxStatusSource, RealVolumesOnly)
{
    Harness h;
    const QList<VolumeReading> volumes = h.source->volumes();
    QStringList paths;
    for (const VolumeReading& v : volumes)
        paths.append(v.mountPath);
    // Left out: pseudo and RAM file systems, the snap's loop image, the overlay, the second mount
    // of sda2 (/home), the files bound into /etc and the system's own /boot/efi.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/"), QStringLiteral("/media/usb stick")}));
    ASSERT_EQ(volumes.size(), 2);

    EXPECT_EQ(volumes[0].device, QStringLiteral("/dev/sda2"));
    EXPECT_EQ(volumes[0].fstype, QStringLiteral("ext4"));
    EXPECT_EQ(volumes[0].name, std::nullopt); // no label
    EXPECT_EQ(volumes[0].removable, false);
    EXPECT_GT(volumes[0].totalCapacity.value_or(0), 0);
    EXPECT_TRUE(volumes[0].availableCapacity.has_value());

    EXPECT_EQ(volumes[1].name, QStringLiteral("USB STICK"));
    EXPECT_EQ(volumes[1].removable, true);
    EXPECT_EQ(volumes[1].fstype, QStringLiteral("vfat"));
}

TEST(LinuxStatusSource, WholePhysicalDisksOnly)
{
    Harness h;
    const auto disks = h.source->diskCounters();
    ASSERT_TRUE(disks.has_value());
    EXPECT_EQ(disks->keys().size(), 2); // sda and sdb: no partitions, loop, device-mapper or zram
    EXPECT_EQ(disks->value(QStringLiteral("sda")), (DiskByteReading{14212706ULL * 512, 19484386ULL * 512}));
    EXPECT_EQ(disks->value(QStringLiteral("sdb")), (DiskByteReading{2048ULL * 512, 4096ULL * 512}));
    h.fake.remove(QStringLiteral("proc/diskstats"));
    EXPECT_EQ(h.source->diskCounters(), std::nullopt);
}

TEST(LinuxStatusSource, InterfaceCountersFromSysfs)
{
    Harness h;
    h.addresses = QList<InterfaceEntry>{
        {QStringLiteral("lo"), true, true, true, Family::link, {}, {}, {}},
        {QStringLiteral("eth0"), true, false, true, Family::link, {}, {}, {}},
        {QStringLiteral("eth0"), true, false, true, Family::ipv4, {}, {}, QStringLiteral("192.168.1.20")},
        {QStringLiteral("wlan0"), true, false, true, Family::link, {}, {}, {}},
        {QStringLiteral("docker0"), false, false, true, Family::link, {}, {}, {}},
    };
    const auto entries = h.source->interfaceEntries();
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 5);
    EXPECT_EQ(entries->at(1).rxBytes, 5000000000ULL); // beyond 32 bits
    EXPECT_EQ(entries->at(1).txBytes, 1048576ULL);
    EXPECT_EQ(entries->at(2).rxBytes, std::nullopt); // address entries carry no counters
    EXPECT_EQ(entries->at(3).rxBytes, 2097152ULL);
    EXPECT_EQ(entries->at(4).rxBytes, std::nullopt); // no statistics folder

    h.addresses.reset();
    EXPECT_EQ(h.source->interfaceEntries(), std::nullopt);
}

// A source whose desktop proxy settings and Qt's answers a test sets.
LinuxStatusSource proxySource(std::optional<QString> desktop, QList<QNetworkProxy> system = {},
                              std::optional<QStringList> portal = std::nullopt,
                              std::optional<QString> kde = std::nullopt)
{
    LinuxStatusSource::Options options;
    options.portalProxies = [portal] { return portal; };
    options.desktopProxySettings = [desktop] { return desktop; };
    options.kdeProxySettings = [kde] { return kde; };
    options.systemProxies = [system] { return system; };
    options.desktopReadingWaitMs = 60000; // the reading only has to come
    return LinuxStatusSource(options);
}

const char* const proxyVariables[]
    = {"all_proxy", "ALL_PROXY", "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};

TEST(LinuxStatusSource, ProxyFromTheEnvironment)
{
    Environment env;
    for (const char* name : proxyVariables)
        env.unset(name);
    LinuxStatusSource source = proxySource(std::nullopt);
    EXPECT_EQ(source.proxy(), ProxyReading{});

    env.set("HTTP_PROXY", "http://upper.example.test:8080");
    env.set("http_proxy", "lower.example.test:3128");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTP"), QStringLiteral("lower.example.test")}));

    // Only the host is passed on, never the credentials in the address; the kind is the address's.
    env.set("https_proxy", "https://user:secret@secure.example.test:3128/");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTPS"), QStringLiteral("secure.example.test")}));

    env.set("all_proxy", "socks5://127.0.0.1:1080");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("SOCKS"), QStringLiteral("127.0.0.1")}));
}

// The desktop's proxy comes first (the settings portal where one runs, else GNOME's settings, then
// Qt's query), then the environment. Whichever source answers, the kind is the traffic its setting
// serves, never the scheme of the proxy's address: SOCKS for a setting of every connection, HTTPS
// for https traffic (what the portal and Qt's query are asked about), HTTP for plain http.
TEST(LinuxStatusSource, ProxyOfTheDesktopThenTheEnvironment)
{
    const auto gnome = [](const char* mode, const char* kind, const char* host, int port) {
        QString text = QStringLiteral("org.gnome.system.proxy autoconfig-url ''\n"
                                      "org.gnome.system.proxy ignore-hosts ['localhost', '127.0.0.0/8']\n"
                                      "org.gnome.system.proxy mode '%1'\n")
                           .arg(QLatin1String(mode));
        for (const char* k : {"ftp", "http", "https", "socks"}) {
            const bool set = qstrcmp(k, kind) == 0;
            text += QStringLiteral("org.gnome.system.proxy.%1 host '%2'\norg.gnome.system.proxy.%1 port %3\n")
                        .arg(QLatin1String(k), set ? QLatin1String(host) : QLatin1String(""))
                        .arg(set ? port : 0);
        }
        return text;
    };
    const QNetworkProxy qtSocks(QNetworkProxy::Socks5Proxy, QStringLiteral("qt.example.test"), 1080);
    const QNetworkProxy qtNone(QNetworkProxy::NoProxy);
    struct Case {
        const char* what;
        std::optional<QString> desktop;
        QList<QNetworkProxy> system;
        QList<std::pair<const char*, QByteArray>> environment;
        ProxyReading expected;
        std::optional<QStringList> portal = std::nullopt;
        std::optional<QString> kde = std::nullopt;
    };
    const auto kde = [](const char* mode, QList<std::pair<const char*, const char*>> keys) {
        QString text = QStringLiteral("[General]\nhttpProxy=http://elsewhere.example.test:1\n[Proxy Settings]\n"
                                      "ProxyType=%1\nNoProxyFor=localhost\n")
                           .arg(QLatin1String(mode));
        for (const auto& [key, value] : keys)
            text += QString::fromLatin1(key) + QLatin1Char('=') + QString::fromUtf8(value) + QLatin1Char('\n');
        return std::optional(text);
    };
    const QNetworkProxy qtHttp(QNetworkProxy::HttpProxy, QStringLiteral("h.example.test"), 3128);
    const auto on = [](const char* type, const char* host) {
        return ProxyReading{true, type ? std::optional(QString::fromLatin1(type)) : std::nullopt,
                            QString::fromLatin1(host)};
    };
    const Case cases[] = {
        {"all_proxy with an http address",
         std::nullopt,
         {},
         {{"all_proxy", "http://proxy.example.test:8080"}},
         on("SOCKS", "proxy.example.test")},
        {"all_proxy with a socks address",
         std::nullopt,
         {},
         {{"ALL_PROXY", "socks5h://s.example.test:1080"}},
         on("SOCKS", "s.example.test")},
        {"https_proxy with an http address",
         std::nullopt,
         {},
         {{"https_proxy", "http://p.example.test:3128"}},
         on("HTTPS", "p.example.test")},
        {"https_proxy with a socks address",
         std::nullopt,
         {},
         {{"HTTPS_PROXY", "socks5h://s.example.test:1080"}},
         on("HTTPS", "s.example.test")},
        {"https_proxy with no scheme",
         std::nullopt,
         {},
         {{"https_proxy", "p.example.test:3128"}},
         on("HTTPS", "p.example.test")},
        {"http_proxy with an https address",
         std::nullopt,
         {},
         {{"http_proxy", "https://h.example.test:443"}},
         on("HTTP", "h.example.test")},
        {"an address of another scheme",
         std::nullopt,
         {},
         {{"http_proxy", "quic://q.example.test:443"}},
         on("HTTP", "q.example.test")},
        {"https_proxy before http_proxy",
         std::nullopt,
         {},
         {{"http_proxy", "http://h.example.test:3128"}, {"https_proxy", "http://s.example.test:3128"}},
         on("HTTPS", "s.example.test")},
        {"GNOME's HTTP proxy", gnome("manual", "http", "gh.example.test", 3128), {}, {}, on("HTTP", "gh.example.test")},
        {"GNOME's manual proxy over the environment",
         gnome("manual", "socks", "g.example.test", 1080),
         {},
         {{"http_proxy", "http://env.example.test:3128"}},
         on("SOCKS", "g.example.test")},
        {"GNOME's HTTPS proxy",
         gnome("manual", "https", "gs.example.test", 3129),
         {},
         {},
         on("HTTPS", "gs.example.test")},
        {"GNOME manual without a host: the environment",
         gnome("manual", "http", "", 0),
         {},
         {{"http_proxy", "env.example.test:3128"}},
         on("HTTP", "env.example.test")},
        {"GNOME off, Qt's query answers",
         gnome("none", "http", "old.example.test", 8080),
         {qtNone, qtSocks},
         {{"http_proxy", "env.example.test:3128"}},
         on("SOCKS", "qt.example.test")},
        {"a configuration script is left to Qt's query", gnome("auto", "", "", 0), {qtNone}, {}, ProxyReading{}},
        {"nothing anywhere", std::nullopt, {qtNone}, {}, ProxyReading{}},
        {"Qt's query answers an HTTP proxy for https traffic",
         std::nullopt,
         {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("qh.example.test"), 3128)},
         {},
         on("HTTPS", "qh.example.test")},
        {"the portal's proxy first",
         gnome("manual", "http", "g.example.test", 3128),
         {qtSocks},
         {},
         on("HTTPS", "p.example.test"),
         QStringList{QStringLiteral("https://p.example.test:443")}},
        {"the portal's http address for https traffic (GNOME's HTTPS key)",
         gnome("manual", "https", "gs.example.test", 3129),
         {},
         {},
         on("HTTPS", "gs.example.test"),
         QStringList{QStringLiteral("http://gs.example.test:3129")}},
        {"the portal's socks addresses (GNOME's SOCKS key)",
         gnome("manual", "socks", "g.example.test", 1080),
         {},
         {},
         on("SOCKS", "g.example.test"),
         QStringList{QStringLiteral("socks5://g.example.test:1080"), QStringLiteral("socks4a://g.example.test:1080")}},
        {"the portal says direct: the environment",
         gnome("manual", "socks", "g.example.test", 1080),
         {qtSocks},
         {{"http_proxy", "env.example.test:3128"}},
         on("HTTP", "env.example.test"),
         QStringList{QStringLiteral("direct://")}},
        // A resolver falls back to the http proxy for https traffic: the settings tell it is HTTP.
        {"http_proxy alone, which Qt's query gives for https traffic too",
         std::nullopt,
         {qtHttp},
         {{"http_proxy", "http://h.example.test:3128"}},
         on("HTTP", "h.example.test")},
        {"HTTP_PROXY alone, in upper case",
         std::nullopt,
         {qtHttp},
         {{"HTTP_PROXY", "h.example.test:3128"}},
         on("HTTP", "h.example.test")},
        {"https_proxy and http_proxy, Qt's query gives the https one",
         std::nullopt,
         {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("s.example.test"), 3128)},
         {{"http_proxy", "http://h.example.test:3128"}, {"https_proxy", "http://s.example.test:3128"}},
         on("HTTPS", "s.example.test")},
        {"all_proxy and http_proxy, Qt's query gives the http one",
         std::nullopt,
         {qtHttp},
         {{"http_proxy", "http://h.example.test:3128"}, {"all_proxy", "socks5://a.example.test:1080"}},
         on("HTTP", "h.example.test")},
        {"the portal's answer from GNOME's HTTP proxy",
         gnome("manual", "http", "gh.example.test", 3128),
         {},
         {},
         on("HTTP", "gh.example.test"),
         QStringList{QStringLiteral("http://gh.example.test:3128")}},
        {"the portal's answer from http_proxy",
         std::nullopt,
         {},
         {{"http_proxy", "http://h.example.test:3128"}},
         on("HTTP", "h.example.test"),
         QStringList{QStringLiteral("http://H.example.test:3128")}},
        {"the portal's answer from KDE's HTTP proxy",
         std::nullopt,
         {},
         {},
         on("HTTP", "k.example.test"),
         QStringList{QStringLiteral("http://k.example.test:3128")},
         kde("1", {{"httpProxy", "http://k.example.test:3128"}})},
        // KDE's own settings.
        {"KDE's HTTP proxy, its port after a space",
         std::nullopt,
         {qtHttp},
         {{"https_proxy", "http://env.example.test:3128"}},
         on("HTTP", "k.example.test"),
         std::nullopt,
         kde("1", {{"httpProxy", "http://k.example.test 3128"}, {"httpsProxy", ""}, {"socksProxy", ""}})},
        {"KDE's HTTPS proxy before its HTTP one",
         std::nullopt,
         {},
         {},
         on("HTTPS", "ks.example.test"),
         std::nullopt,
         kde("1", {{"httpProxy", "http://k.example.test:3128"}, {"httpsProxy", "http://ks.example.test:3129"}})},
        {"KDE's SOCKS proxy",
         std::nullopt,
         {},
         {},
         on("SOCKS", "kk.example.test"),
         std::nullopt,
         kde("1", {{"httpProxy", "http://k.example.test:3128"}, {"socksProxy", "socks://kk.example.test:1080"}})},
        {"KDE's proxy from the variables it names",
         std::nullopt,
         {},
         {{"http_proxy", "http://h.example.test:3128"}},
         on("HTTP", "h.example.test"),
         std::nullopt,
         kde("4", {{"httpProxy", "http_proxy"}, {"httpsProxy", "https_proxy"}, {"socksProxy", "all_proxy"}})},
        {"KDE's manual proxy switched off",
         std::nullopt,
         {},
         {{"https_proxy", "http://env.example.test:3128"}},
         on("HTTPS", "env.example.test"),
         std::nullopt,
         kde("0", {{"httpProxy", "http://k.example.test:3128"}})},
        {"GNOME's manual proxy before KDE's",
         gnome("manual", "http", "gh.example.test", 3128),
         {},
         {},
         on("HTTP", "gh.example.test"),
         std::nullopt,
         kde("1", {{"socksProxy", "socks://kk.example.test:1080"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Environment env;
        for (const char* name : proxyVariables)
            env.unset(name);
        for (const auto& [name, value] : c.environment)
            env.set(name, value);
        EXPECT_EQ(proxySource(c.desktop, c.system, c.portal, c.kde).proxy(), c.expected);
    }
}

// A source may set several proxies: the card names the one the resolver answered, its kind and its
// host, not the source's first. An answer of SOCKS is a SOCKS setting where one has that host.
TEST(LinuxStatusSource, ProxyNamesTheSettingTheResolverAnswered)
{
    const auto gnome = [](QList<std::pair<const char*, const char*>> hosts) {
        QString text = QStringLiteral("org.gnome.system.proxy mode 'manual'\n");
        for (const auto& [kind, host] : hosts)
            text += QStringLiteral("org.gnome.system.proxy.%1 host '%2'\norg.gnome.system.proxy.%1 port 3128\n")
                        .arg(QLatin1String(kind), QLatin1String(host));
        return std::optional(text);
    };
    const auto kde = [](QList<std::pair<const char*, const char*>> keys) {
        QString text = QStringLiteral("[Proxy Settings]\nProxyType=1\n");
        for (const auto& [key, value] : keys)
            text += QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(value) + QLatin1Char('\n');
        return std::optional(text);
    };
    const auto on = [](const char* type, const char* host) {
        return ProxyReading{true, QString::fromLatin1(type), QString::fromLatin1(host)};
    };
    const auto gnomeBoth = gnome({{"http", "a.http.test"}, {"socks", "b.socks.test"}});
    const auto gnomeThree = gnome({{"http", "a.http.test"}, {"https", "c.https.test"}, {"socks", "b.socks.test"}});
    const auto gnomeOneHost = gnome({{"http", "p.example.test"}, {"socks", "p.example.test"}});
    const QList<std::pair<const char*, QByteArray>> environment = {{"http_proxy", "http://h.env.test:3128"},
                                                                   {"https_proxy", "http://s.env.test:3128"},
                                                                   {"all_proxy", "socks5://a.env.test:1080"}};
    const auto kdeAll = kde({{"httpProxy", "http://k.kde.test:3128"},
                             {"httpsProxy", "http://ks.kde.test:3129"},
                             {"socksProxy", "socks://kk.kde.test:1080"}});
    const struct {
        const char* what;
        std::optional<QString> desktop;
        std::optional<QString> kde;
        QList<std::pair<const char*, QByteArray>> environment;
        QString answer; // the portal's
        ProxyReading expected;
    } cases[] = {
        {"GNOME http and SOCKS, the http one answers",
         gnomeBoth,
         {},
         {},
         "http://a.http.test:3128",
         on("HTTP", "a.http.test")},
        {"GNOME http and SOCKS, the SOCKS one answers",
         gnomeBoth,
         {},
         {},
         "socks://b.socks.test:1080",
         on("SOCKS", "b.socks.test")},
        {"GNOME http, https and SOCKS, the https one answers",
         gnomeThree,
         {},
         {},
         "http://c.https.test:3128",
         on("HTTPS", "c.https.test")},
        {"GNOME http and SOCKS on one host, http answers",
         gnomeOneHost,
         {},
         {},
         "http://p.example.test:3128",
         on("HTTP", "p.example.test")},
        {"GNOME http and SOCKS on one host, SOCKS answers",
         gnomeOneHost,
         {},
         {},
         "socks5://p.example.test:3128",
         on("SOCKS", "p.example.test")},
        {"the environment, http_proxy answers",
         {},
         {},
         environment,
         "http://h.env.test:3128",
         on("HTTP", "h.env.test")},
        {"the environment, https_proxy answers",
         {},
         {},
         environment,
         "http://s.env.test:3128",
         on("HTTPS", "s.env.test")},
        {"the environment, all_proxy answers",
         {},
         {},
         environment,
         "socks5://a.env.test:1080",
         on("SOCKS", "a.env.test")},
        {"KDE, its http proxy answers", {}, kdeAll, {}, "http://k.kde.test:3128", on("HTTP", "k.kde.test")},
        {"KDE, its https proxy answers", {}, kdeAll, {}, "http://ks.kde.test:3129", on("HTTPS", "ks.kde.test")},
        {"KDE, its SOCKS proxy answers", {}, kdeAll, {}, "socks://kk.kde.test:1080", on("SOCKS", "kk.kde.test")},
        {"a host no setting names: the resolver's own reading", gnomeBoth, kdeAll, environment,
         "http://pac.example.test:8080", on("HTTPS", "pac.example.test")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Environment env;
        for (const char* name : proxyVariables)
            env.unset(name);
        for (const auto& [name, value] : c.environment)
            env.set(name, value);
        EXPECT_EQ(proxySource(c.desktop, {}, QStringList{c.answer}, c.kde).proxy(), c.expected);
    }
}

// KDE's settings files as a KDE session keeps them: the user's kioslaverc over the system's, in
// the fake home; outside a KDE session they are not read.
TEST(LinuxStatusSource, ProxyOfKdesSettingsFiles)
{
    test::TestEnv home;
    Environment env;
    for (const char* name : proxyVariables)
        env.unset(name);
    env.unset("KDE_FULL_SESSION");
    const QString system = home.makeDir(home.outside() + QStringLiteral("/xdg"));
    env.set("XDG_CONFIG_DIRS", QFile::encodeName(home.home() + QStringLiteral("/missing:") + system));
    home.writeFile(system + QStringLiteral("/kioslaverc"),
                   "[Proxy Settings]\nProxyType=1\nsocksProxy=socks://sys.example.test:1080\n"
                   "httpProxy=http://sys.example.test:3128\n");
    home.writeFile(QStringLiteral(".config/kioslaverc"),
                   "[Proxy Settings]\nsocksProxy=\nhttpProxy[$e]=http://user.example.test 3128\n");
    LinuxStatusSource::Options options;
    options.portalProxies = [] { return std::optional<QStringList>(); };
    options.desktopProxySettings = [] { return std::optional<QString>(); };
    options.systemProxies = [] { return QList<QNetworkProxy>{}; };
    options.desktopReadingWaitMs = 60000;
    LinuxStatusSource source(options);

    env.set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    EXPECT_EQ(source.proxy(), ProxyReading{});
    env.set("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTP"), QStringLiteral("user.example.test")}));
    env.unset("XDG_CURRENT_DESKTOP");
    env.set("KDE_FULL_SESSION", "true");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTP"), QStringLiteral("user.example.test")}));
    home.writeFile(QStringLiteral(".config/kioslaverc"), "[Proxy Settings]\nProxyType=0\n");
    EXPECT_EQ(source.proxy(), ProxyReading{});
}

// Qt's own system query, which reads the environment where no desktop says otherwise, in a session
// of no desktop: http_proxy alone is an HTTP proxy.
TEST(LinuxStatusSource, ProxyOfQtsQueryFromTheEnvironment)
{
    test::TestEnv home;
    Environment env;
    for (const char* name : proxyVariables)
        env.unset(name);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "XDG_SESSION_DESKTOP", "PX_CONFIG_ORDER"})
        env.unset(name);
    LinuxStatusSource::Options options;
    options.portalProxies = [] { return std::optional<QStringList>(); };
    options.desktopProxySettings = [] { return std::optional<QString>(); };
    options.desktopReadingWaitMs = 60000;
    LinuxStatusSource source(options);
    const struct {
        const char* name;
        const char* value;
        ProxyReading expected;
    } cases[] = {
        {"http_proxy", "http://127.0.0.1:3128", {true, QStringLiteral("HTTP"), QStringLiteral("127.0.0.1")}},
        {"https_proxy", "http://127.0.0.2:3128", {true, QStringLiteral("HTTPS"), QStringLiteral("127.0.0.2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.set(c.name, c.value);
        EXPECT_EQ(source.proxy(), c.expected);
    }
}

TEST(LinuxStatusSource, Battery)
{
    Harness h;
    const QString bat = QStringLiteral("sys/class/power_supply/BAT0/");
    // 28.5 Wh left at 11.4 W: two and a half hours.
    EXPECT_EQ(h.source->battery(), (BatteryReading{57, QStringLiteral("discharging"), QStringLiteral("2:30")}));
    EXPECT_EQ(h.source->batteryFacts(), (BatteryFactsReading{std::nullopt, 312, 88, 30.1}));

    h.fake.write(bat + QStringLiteral("status"), "Charging\n"); // 21.5 Wh to go at 11.4 W
    EXPECT_EQ(h.source->battery()->timeLeft, QStringLiteral("1:53"));
    h.fake.write(bat + QStringLiteral("time_to_full_now"), "3600\n");
    EXPECT_EQ(h.source->battery()->timeLeft, QStringLiteral("1:00"));
    h.fake.write(bat + QStringLiteral("status"), "Full\n");
    EXPECT_EQ(h.source->battery(), (BatteryReading{57, QStringLiteral("charged"), std::nullopt}));
    h.fake.write(bat + QStringLiteral("status"), "Not charging\n");
    EXPECT_EQ(h.source->battery()->status, QStringLiteral("not charging"));

    // A desktop with a wireless mouse: the mouse's battery is no system battery.
    h.fake.remove(QStringLiteral("sys/class/power_supply/BAT0"));
    EXPECT_EQ(h.source->battery(), std::nullopt);
    EXPECT_EQ(h.source->batteryFacts(), BatteryFactsReading{});
}

TEST(LinuxStatusSource, HardwareAndOperatingSystem)
{
    Harness h;
    HardwareReading hardware = h.source->hardware();
    EXPECT_EQ(hardware.modelName, QStringLiteral("XPS 13 9370"));
    EXPECT_EQ(hardware.chip, std::nullopt);
    EXPECT_FALSE(hardware.graphicsOnChip);
    EXPECT_EQ(hardware.gpuName, QStringLiteral("Intel Corporation UHD Graphics 620"));
    EXPECT_EQ(h.source->cpuBrand(), QStringLiteral("Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"));
    EXPECT_EQ(h.source->osVersion(),
              (OSVersionReading{QStringLiteral("linux"), QStringLiteral("Debian GNU/Linux"), QStringLiteral("12")}));

    // Without the PCI name list the driver names the adapter; a placeholder is no model name.
    h.fake.remove(QStringLiteral("usr/share/misc/pci.ids"));
    h.fake.write(QStringLiteral("sys/class/dmi/id/product_name"), "To Be Filled By O.E.M.\n");
    hardware = h.source->hardware();
    EXPECT_EQ(hardware.gpuName, QStringLiteral("i915"));
    EXPECT_EQ(hardware.modelName, std::nullopt);

    h.fake.remove(QStringLiteral("sys/class/drm"));
    h.fake.remove(QStringLiteral("etc/os-release"));
    EXPECT_EQ(h.source->hardware().gpuName, std::nullopt);
    EXPECT_EQ(h.source->osVersion(),
              (OSVersionReading{QStringLiteral("linux"), QStringLiteral("Linux"), std::nullopt}));
}

TEST(LinuxStatusSource, ProcessTableWithARecentCPUFigure)
{
    Harness h;
    auto rows = h.source->processes();
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 4);
    // The first reading takes its own first sample and waits out the window.
    EXPECT_EQ(h.sleeps, QList<int>{LinuxStatusSource::processWindowMs});

    const ProcessReading* bash = row(*rows, 202);
    ASSERT_NE(bash, nullptr);
    EXPECT_EQ(bash->name, QStringLiteral("bash"));
    EXPECT_EQ(bash->command, QStringLiteral("/usr/bin/bash"));
    EXPECT_EQ(bash->ppid, 101);
    EXPECT_EQ(bash->startTime, 16543u);
    EXPECT_EQ(bash->cpu, 0.0); // nothing ran during the window: not the lifetime average
    EXPECT_EQ(row(*rows, 101)->name, QStringLiteral("sshd"));
    EXPECT_EQ(row(*rows, 303)->name, QStringLiteral("Web Content"));
    EXPECT_EQ(row(*rows, 2)->name, QStringLiteral("kworker/u16:3-events_unbound"));
    EXPECT_EQ(row(*rows, 2)->command, QStringLiteral("kworker/u16:3-events_unbound"));
    const double page = double(::sysconf(_SC_PAGESIZE));
    EXPECT_DOUBLE_EQ(*row(*rows, 303)->memory, 65536 * page / double(16303428 * KiB) * 100.0);

    // Two seconds later the content process has used 100 more ticks; bash's pid now belongs to a
    // new process (another start time) that has used 40 ticks so far.
    const double hz = double(::sysconf(_SC_CLK_TCK));
    h.clock += 2.0;
    h.fake.write(QStringLiteral("proc/303/stat"),
                 "303 (Web Content) R 202 303 202 34816 303 4194304 100 0 0 0 250 50 0 0 20 0 12 0 90000 1048576000 "
                 "65536 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0\n");
    h.fake.write(QStringLiteral("proc/202/stat"),
                 "202 (bash) S 101 202 202 34816 5029 4194304 5466 62434 0 2 30 10 129 43 20 0 1 0 99999 8790016 "
                 "1401 18446744073709551615 1 1 0 0 0 0 65536 3670020 1266777851 1 0 0 17 1 0 0 0 0 0\n");
    rows = h.source->processes();
    EXPECT_EQ(h.sleeps.size(), 1); // the last reading is old enough
    EXPECT_DOUBLE_EQ(*row(*rows, 303)->cpu, 100 / hz / 2.0 * 100.0);
    EXPECT_DOUBLE_EQ(*row(*rows, 202)->cpu, 40 / hz / 2.0 * 100.0);
    EXPECT_EQ(row(*rows, 101)->cpu, 0.0);

    // Asked again at once, it waits until the window has passed.
    rows = h.source->processes();
    EXPECT_EQ(h.sleeps.size(), 2);

    // After a long pause (the page was away) the figure covers a fresh window, not the pause.
    h.clock += 600.0;
    h.fake.write(QStringLiteral("proc/303/stat"),
                 "303 (Web Content) R 202 303 202 34816 303 4194304 100 0 0 0 60250 50 0 0 20 0 12 0 90000 1048576000 "
                 "65536 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0\n");
    rows = h.source->processes();
    EXPECT_EQ(h.sleeps.size(), 3);
    EXPECT_EQ(row(*rows, 303)->cpu, 0.0);

    // A process that ended disappears; an unreadable table is absent.
    h.fake.remove(QStringLiteral("proc/303"));
    h.clock += 1.0;
    EXPECT_EQ(row(*h.source->processes(), 303), nullptr);
    h.fake.remove(QStringLiteral("proc"));
    EXPECT_EQ(h.source->processes(), std::nullopt);
}

// The command line is read once per process: a later reading keeps the names while the pid, start
// time and kernel name stay, and reads it anew after an exec (a new kernel name) or for a new
// process under the same pid (another start time).
TEST(LinuxStatusSource, ProcessNamesFollowExecAndReusedPids)
{
    Harness h;
    const auto stat = [](const char* comm, const char* start) {
        return QByteArray("303 (") + comm + ") R 202 303 202 34816 303 4194304 100 0 0 0 150 50 0 0 20 0 12 0 " + start
            + " 1048576000 65536 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0\n";
    };
    struct Case {
        const char* what;
        const char* comm;
        const char* start;
        QByteArray cmdline;
        const char* name;
        const char* command;
    };
    const Case cases[] = {
        {"first reading", "Web Content", "90000", QByteArrayLiteral("/usr/lib/firefox/firefox\0-contentproc\0"),
         "Web Content", "/usr/lib/firefox/firefox"},
        // The arguments changed, the process did not: what was read stays.
        {"same process", "Web Content", "90000", QByteArrayLiteral("/usr/bin/other\0"), "Web Content",
         "/usr/lib/firefox/firefox"},
        {"exec", "python3", "90000", QByteArrayLiteral("/usr/bin/python3\0tool.py\0"), "python3", "/usr/bin/python3"},
        {"reused pid", "vim", "95000", QByteArrayLiteral("/usr/bin/vim\0"), "vim", "/usr/bin/vim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.fake.write(QStringLiteral("proc/303/stat"), stat(c.comm, c.start));
        h.fake.write(QStringLiteral("proc/303/cmdline"), c.cmdline);
        h.clock += 2.0;
        const auto rows = h.source->processes();
        ASSERT_TRUE(rows.has_value());
        const ProcessReading* process = row(*rows, 303);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->name, QString::fromUtf8(c.name));
        EXPECT_EQ(process->command, QString::fromUtf8(c.command));
    }
}

// A refresh reads the stat files of known processes through the files it kept open. A process
// that ended has its file closed; a new process under a reused pid (a new pid folder) is read
// from its own file, not from the file of the process that had the pid before.
TEST(LinuxStatusSource, KeptStatFilesFollowTheProcesses)
{
    Harness h;
    const QString procFolder = h.fake.root + QStringLiteral("/proc/");
    // The descriptors of this process open on the fake /proc stat files, by file, those of files
    // since removed marked " (deleted)".
    const auto openStatFiles = [&] {
        QStringList files;
        for (const QFileInfo& link : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = link.symLinkTarget();
            if (target.startsWith(procFolder) && target.contains(QLatin1String("/stat")))
                files.append(target.mid(procFolder.size()));
        }
        files.sort();
        return files;
    };
    ASSERT_TRUE(h.source->processes().has_value());
    EXPECT_EQ(openStatFiles(), (QStringList{"101/stat", "2/stat", "202/stat", "303/stat"}));

    h.fake.remove(QStringLiteral("proc/303"));
    h.fake.write(QStringLiteral("proc/303/stat"),
                 "303 (vim) S 202 303 202 34816 303 4194304 100 0 0 0 40 10 0 0 20 0 1 0 95000 1048576000 "
                 "4096 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0\n");
    h.fake.write(QStringLiteral("proc/303/cmdline"), QByteArrayLiteral("/usr/bin/vim\0notes.txt\0"));
    h.clock += 2.0;
    auto rows = h.source->processes();
    ASSERT_TRUE(rows.has_value());
    const ProcessReading* vim = row(*rows, 303);
    ASSERT_NE(vim, nullptr);
    EXPECT_EQ(vim->startTime, 95000u);
    EXPECT_EQ(vim->name, QStringLiteral("vim"));
    EXPECT_EQ(vim->command, QStringLiteral("/usr/bin/vim"));
    EXPECT_EQ(openStatFiles(), (QStringList{"101/stat", "2/stat", "202/stat", "303/stat"}));

    h.fake.remove(QStringLiteral("proc/303"));
    h.fake.remove(QStringLiteral("proc/202"));
    h.clock += 2.0;
    rows = h.source->processes();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2);
    EXPECT_EQ(openStatFiles(), (QStringList{"101/stat", "2/stat"}));
}

// A process's path is its program's: the exe link where it can be read, else its command line's
// program (or the kernel's name for it) along the process's own PATH, or the services' PATH when
// its environment cannot be read. So the file can be shown wherever it exists.
namespace {

struct ProcessPathCase {
    const char* what;
    const char* comm;
    QByteArray cmdline;
    std::optional<QString> exe;
    std::optional<QByteArray> environ;
    QStringList programs;    // executable files of the fake root
    QStringList nonPrograms; // files without an execute bit
    const char* expected;
};

// Writes one process per case into the fake root and checks the path each one reads with.
void checkProcessPaths(Harness& h, const QList<ProcessPathCase>& cases)
{
    qint64 pid = 500;
    for (const ProcessPathCase& c : cases) {
        ++pid;
        const QString folder = QStringLiteral("proc/%1/").arg(pid);
        h.fake.write(folder + QStringLiteral("stat"),
                     QByteArray::number(pid) + " (" + c.comm
                         + ") S 1 500 500 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 1 0 5000 8790016 100 "
                           "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 1 0 0 0 0 0\n");
        h.fake.write(folder + QStringLiteral("cmdline"), c.cmdline);
        if (c.exe)
            QFile::link(*c.exe, h.fake.root + QLatin1Char('/') + folder + QStringLiteral("exe"));
        if (c.environ)
            h.fake.write(folder + QStringLiteral("environ"), *c.environ);
        for (const QString& program : c.programs) {
            h.fake.write(program.mid(1), "#!/bin/sh\n");
            QFile::setPermissions(h.fake.root + program, QFile::ReadOwner | QFile::ExeOwner | QFile::ExeOther);
        }
        for (const QString& file : c.nonPrograms)
            h.fake.write(file.mid(1), "data\n");
    }
    const auto rows = h.source->processes();
    ASSERT_TRUE(rows.has_value());
    pid = 500;
    for (const ProcessPathCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessReading* process = row(*rows, ++pid);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->command, QString::fromLatin1(c.expected));
    }
}

} // namespace

TEST(LinuxStatusSource, ProcessPathIsTheExecutable)
{
    const QList<ProcessPathCase> cases = {
        {"the exe link",
         "bash",
         QByteArrayLiteral("-bash\0"),
         QStringLiteral("/usr/bin/bash"),
         std::nullopt,
         {},
         {},
         "/usr/bin/bash"},
        {"a program replaced since it started",
         "Xvfb",
         QByteArrayLiteral("Xvfb\0:99\0"),
         QStringLiteral("/usr/bin/Xvfb (deleted)"),
         std::nullopt,
         {},
         {},
         "/usr/bin/Xvfb"},
        {"the process's own PATH",
         "python3",
         QByteArrayLiteral("python3\0tool.py\0"),
         std::nullopt,
         QByteArrayLiteral("HOME=/home/a\0PATH=/opt/tools/bin:/usr/bin\0"),
         {QStringLiteral("/opt/tools/bin/python3"), QStringLiteral("/usr/bin/python3")},
         {},
         "/opt/tools/bin/python3"},
        {"a file that cannot run is passed over",
         "tool",
         QByteArrayLiteral("tool\0"),
         std::nullopt,
         QByteArrayLiteral("PATH=/a:/b\0"),
         {QStringLiteral("/b/tool")},
         {QStringLiteral("/a/tool")},
         "/b/tool"},
        {"a renamed service: the kernel's name along the services' PATH",
         "nginx",
         QByteArrayLiteral("nginx: master process /usr/sbin/nginx -g daemon on;\0"),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("/usr/sbin/nginx")},
         {},
         "/usr/sbin/nginx"},
        {"an absolute command line",
         "cron",
         QByteArrayLiteral("/usr/sbin/cron\0-f\0"),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("/usr/sbin/cron")},
         {},
         "/usr/sbin/cron"},
        {"nothing found: the command as it reads",
         "sshd",
         QByteArrayLiteral("sshd: alice@pts/0\0"),
         std::nullopt,
         std::nullopt,
         {},
         {},
         "sshd: alice@pts/0"},
    };
    Harness h;
    checkProcessPaths(h, cases);
}

// Where the exe link cannot be read (another user's process), the path its command line names is
// looked up only on this machine's own file systems: a share or FUSE mount that stopped answering
// would hold the process table, and a link into one is not followed either.
TEST(LinuxStatusSource, ProcessPathNeverLooksIntoASharedMount)
{
    const QList<ProcessPathCase> cases = {
        {"along PATH into a share",
         "tool",
         QByteArrayLiteral("tool\0"),
         std::nullopt,
         QByteArrayLiteral("PATH=/mnt/remote/bin\0"),
         {QStringLiteral("/mnt/remote/bin/tool")},
         {},
         "tool"},
        {"the local one of two",
         "other",
         QByteArrayLiteral("other\0-x\0"),
         std::nullopt,
         QByteArrayLiteral("PATH=/mnt/remote/bin:/usr/bin\0"),
         {QStringLiteral("/mnt/remote/bin/other"), QStringLiteral("/usr/bin/other")},
         {},
         "/usr/bin/other"},
        {"a local link into the share",
         "linked",
         QByteArrayLiteral("linked\0"),
         std::nullopt,
         QByteArrayLiteral("PATH=/opt/app/bin\0"),
         {QStringLiteral("/mnt/remote/bin/linked")},
         {},
         "linked"},
        {"a local link to a local program is followed",
         "local",
         QByteArrayLiteral("local\0"),
         std::nullopt,
         QByteArrayLiteral("PATH=/opt/local/bin\0"),
         {QStringLiteral("/usr/lib/local/local")},
         {},
         "/opt/local/bin/local"},
    };
    Harness h;
    QFile mounts(h.fake.root + QStringLiteral("/proc/self/mounts"));
    ASSERT_TRUE(mounts.open(QIODevice::Append));
    mounts.write("server:/export /mnt/remote fuse.sshfs rw,nosuid,nodev 0 0\n");
    mounts.close();
    QDir().mkpath(h.fake.root + QStringLiteral("/opt/app"));
    QDir().mkpath(h.fake.root + QStringLiteral("/opt/local"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../mnt/remote/bin"), h.fake.root + QStringLiteral("/opt/app/bin")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../usr/lib/local"), h.fake.root + QStringLiteral("/opt/local/bin")));
    checkProcessPaths(h, cases);
}

// A process this test starts under its bare name, as a shell does: its path is the program's file.
TEST(LinuxStatusSource, ProcessPathOfAChildProcess)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (sleep.isEmpty() || bash.isEmpty())
        GTEST_SKIP() << "no sleep or bash here";
    QProcess child;
    child.start(bash, {QStringLiteral("-c"), QStringLiteral("exec -a sleep sleep 30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    LinuxStatusSource source;
    const auto rows = source.processes();
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(rows.has_value());
    const ProcessReading* process = row(*rows, pid);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->name, QStringLiteral("sleep"));
    EXPECT_EQ(QFileInfo(process->command).canonicalFilePath(), QFileInfo(sleep).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(process->command));
}

// Kernel threads ignore signals: the list never offers to end one, whether the kernel marks it
// (PF_KTHREAD in the flags) or only its parent, kthreadd, tells it apart.
TEST(LinuxStatusSource, KernelThreadsAreNeverOfferedForEnding)
{
    Harness h;
    // Flags 0x208040 hold PF_KTHREAD (0x200000); 0x400100 and 0 do not.
    h.fake.write(QStringLiteral("proc/2/stat"),
                 "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 3 0 0 20 0 1 0 2 0 0 18446744073709551615 0 0 0 0 0 0 0 "
                 "2147483647 0 0 0 0 17 1 0 0 0 0 0\n");
    h.fake.write(
        QStringLiteral("proc/350/stat"),
        "350 (kdamond.0) I 2 0 0 0 -1 2129984 0 0 0 0 0 17299 0 0 20 0 1 0 1750 0 0 18446744073709551615 0 0 0 "
        "0 0 0 0 2147483647 0 0 0 0 17 5 0 0 0 0 0\n");
    h.fake.write(QStringLiteral("proc/360/stat"),
                 "360 (kworker/0:2) I 2 0 0 0 -1 0 0 0 0 0 0 12 0 0 20 0 1 0 1800 0 0 18446744073709551615 0 0 0 0 0 0 "
                 "0 2147483647 0 0 0 0 17 0 0 0 0 0 0\n");

    QList<qint64> signalled;
    ProcessControl::Hooks hooks;
    hooks.sendSignal = [&](qint64 pid, int, std::optional<quint64>) {
        signalled.append(pid);
        return 0;
    };
    hooks.ownPid = [] { return qint64(9999); };
    hooks.maximumPid = [] { return qint64(4194304); };
    ProcessControl::setHooksForTesting(hooks);
    LocalSystemStatus::resetStateForTesting();
    StatusSource::setCurrent(h.source);

    const auto listed = [](const LocalSystemStatus::ProcessList& list, qint64 pid) {
        return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.pid == pid; });
    };
    LocalSystemStatus::ProcessList processes = LocalSystemStatus::processSnapshot();
    const std::pair<qint64, bool> cases[] = {{2, false}, {350, false}, {360, false}, {101, true}, {202, true}};
    for (const auto& [pid, expected] : cases) {
        EXPECT_TRUE(listed(processes, pid)) << pid;
        EXPECT_EQ(ProcessControl::canTerminate(pid), expected) << pid;
    }
    EXPECT_TRUE(row(*h.source->processes(), 350)->kernelThread);
    try {
        ProcessControl::terminate(350, true);
        ADD_FAILURE() << "a kernel thread was signalled";
    } catch (const ProcessControl::Failure& failure) {
        EXPECT_EQ(failure, ProcessControl::Failure::systemProcess());
    }
    EXPECT_TRUE(signalled.isEmpty());

    // In a pid namespace pid 2 is an ordinary process and so are its children; the flag still
    // marks a kernel thread. The list on screen may lag one table, so two tables are taken.
    h.fake.write(QStringLiteral("proc/2/stat"),
                 "2 (sh) S 1 2 2 0 -1 4194560 0 0 0 0 0 3 0 0 20 0 1 0 2 8790016 100 18446744073709551615 1 1 0 0 0 0 "
                 "0 0 0 0 0 0 17 1 0 0 0 0 0\n");
    LocalSystemStatus::processSnapshot();
    processes = LocalSystemStatus::processSnapshot();
    EXPECT_TRUE(listed(processes, 360));
    EXPECT_TRUE(ProcessControl::canTerminate(360));
    EXPECT_FALSE(ProcessControl::canTerminate(350));

    StatusSource::setCurrent(nullptr);
    LocalSystemStatus::resetStateForTesting();
    ProcessControl::setHooksForTesting({});
    ProcessControl::rememberListedProcesses({});
    ProcessControl::rememberListedProcesses({});
}

TEST(LinuxStatusSource, TrashFolderIsTheFreedesktopTrash)
{
    test::TestEnv env;
    LinuxStatusSource source;
    EXPECT_EQ(source.trashFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files"));
}

// The whole snapshot, read from the fake root through the status probes.
TEST(LinuxStatusSource, SnapshotFromAFakeRoot)
{
    test::TestEnv env;
    env.setLanguagePreference(QStringLiteral("english"));
    Harness h;
    h.addresses = QList<InterfaceEntry>{
        {QStringLiteral("eth0"), true, false, true, Family::link, {}, {}, {}},
        {QStringLiteral("eth0"), true, false, true, Family::ipv4, {}, {}, QStringLiteral("192.168.1.20")},
    };
    LocalSystemStatus::resetStateForTesting();
    StatusSource::setCurrent(h.source);
    const SystemReport report = LocalSystemStatus::snapshot();
    StatusSource::setCurrent(nullptr);
    LocalSystemStatus::resetStateForTesting();

    EXPECT_EQ(report.procs, 4);
    EXPECT_EQ(report.platform, QStringLiteral("linux 12"));
    EXPECT_EQ(report.uptime, QStringLiteral("1d 2h"));
    EXPECT_EQ(report.uptimeSeconds, 93784);
    EXPECT_EQ(report.memory->total, 16303428 * KiB);
    EXPECT_EQ(report.memory->pressure, QStringLiteral("normal"));
    EXPECT_EQ(report.cpu->logicalCPU, 4);
    EXPECT_EQ(report.cpu->coreCount, 2);
    // The fixture's tick counters do not move: no measurement, the load average stands in.
    EXPECT_EQ(report.cpu->perCore, std::nullopt);
    EXPECT_EQ(report.cpu->perCoreEstimated, true);
    EXPECT_DOUBLE_EQ(report.cpu->usage.value_or(-1), 0.52 / 4 * 100);
    ASSERT_EQ(report.disks->size(), 2);
    EXPECT_EQ(report.disks->at(0).mount, QStringLiteral("/"));
    EXPECT_EQ(report.disks->at(1).mount, QStringLiteral("/media/usb stick"));
    EXPECT_EQ(report.disks->at(1).external, true);
    EXPECT_EQ(report.disks->at(1).name, QStringLiteral("USB STICK"));
    EXPECT_EQ(report.diskIO, SystemReport::DiskIO{});
    ASSERT_TRUE(report.network.has_value());
    EXPECT_EQ(report.network->first().ip, QStringLiteral("192.168.1.20"));
    ASSERT_EQ(report.batteries.size(), 1);
    EXPECT_EQ(report.batteries.first().charging, false);
    EXPECT_EQ(report.batteries.first().capacity, 88);
    EXPECT_EQ(report.thermal->batteryTemp, 30.1);
    EXPECT_EQ(report.hardware->model, QStringLiteral("XPS 13 9370"));
    EXPECT_EQ(report.hardware->cpuModel, QStringLiteral("Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"));
    EXPECT_EQ(report.hardware->osVersion, QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(report.hardware->totalRAM, QStringLiteral("15.5 GB"));
    ASSERT_EQ(report.gpu.size(), 1);
    EXPECT_EQ(report.gpu.first().name, QStringLiteral("Intel Corporation UHD Graphics 620"));
    EXPECT_TRUE(
        report.host->startsWith(QStringLiteral("XPS 13 9370 · Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz · 15.5 GB/")));
    EXPECT_TRUE(report.host->endsWith(QStringLiteral(" · Debian GNU/Linux 12")));
}

namespace {

// A bare fake root for the volume readers: a mount table, device files, udev labels and the
// /sys/class/block links that place each disk on its buses, with statvfs figures per mount.
class VolumeTree {
public:
    explicit VolumeTree(const QByteArray& mountinfo)
    {
        root = dir.path();
        write(QStringLiteral("proc/self/mountinfo"), mountinfo);
        for (const auto& entry : LinuxProcfs::parseProcMountinfo(view(mountinfo)))
            QDir().mkpath(root + entry.mountPath);
        LinuxStatusSource::Options options;
        options.root = root;
        options.fileSystemFigures = [this](const QString& at) -> std::optional<LinuxStatusSource::FileSystemFigures> {
            if (const auto it = figures.find(at); it != figures.end())
                return it->second;
            return LinuxStatusSource::FileSystemFigures{1000, 800, 750, 4096};
        };
        source = std::make_shared<LinuxStatusSource>(options);
    }
    static std::string_view view(const QByteArray& data) { return {data.constData(), size_t(data.size())}; }
    void write(const QString& relative, const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(root + QLatin1Char('/') + relative).absolutePath());
        QFile file(root + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A device file and, when `place` is given, its block link to that place below /sys/devices.
    void disk(const QString& name, const QString& place = {}) const
    {
        write(QStringLiteral("dev/") + name, {});
        if (place.isEmpty())
            return;
        QDir().mkpath(root + QStringLiteral("/sys/devices/") + place);
        QDir().mkpath(root + QStringLiteral("/sys/class/block"));
        QFile::link(QStringLiteral("../../devices/") + place, root + QStringLiteral("/sys/class/block/") + name);
    }
    void label(const QString& label, const QString& device) const
    {
        QDir().mkpath(root + QStringLiteral("/dev/disk/by-label"));
        QFile::link(QStringLiteral("../../") + device, root + QStringLiteral("/dev/disk/by-label/") + label);
    }
    // "mount name ext": the name "-" when the reading has none, ext 1 for an external volume.
    QStringList shown() const
    {
        QStringList out;
        for (const VolumeReading& v : source->volumes())
            out.append(QStringLiteral("%1 %2 %3")
                           .arg(v.mountPath, v.name.value_or(QStringLiteral("-")))
                           .arg(v.removable.value_or(false) ? 1 : 0));
        return out;
    }

    QTemporaryDir dir;
    QString root;
    std::map<QString, std::optional<LinuxStatusSource::FileSystemFigures>> figures; // per path; default for others
    std::shared_ptr<LinuxStatusSource> source;
};

const QByteArray pseudoMounts = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
                                "24 28 0:5 / /dev rw,relatime - devtmpfs udev rw,size=8126428k\n"
                                "26 28 0:24 / /run rw,nosuid - tmpfs tmpfs rw,size=1630344k\n"
                                "27 26 0:25 / /run/user/1000/doc rw - fuse.portal portal rw\n";

const QString usbPlace = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
const QString nvmePlace = QStringLiteral("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1");

} // namespace

// Volumes are listed by mount whatever their source, each store once; the system's own volumes
// (/boot, /boot/efi, squashfs images) are hidden; external means a disk on a USB or Thunderbolt
// bus, or a mount where desktops mount what is plugged in.
TEST(LinuxStatusSource, VolumesByMountWhateverTheirSource)
{
    struct Case {
        const char* what;
        QByteArray mountinfo;
        std::function<void(VolumeTree&)> prepare;
        QStringList expected;
    };
    const Case cases[] = {
        {"ZFS root with /home and /boot datasets",
         "25 1 0:23 / / rw,relatime shared:1 - zfs rpool/ROOT/ubuntu_x1 rw,xattr,posixacl\n"
         "40 25 0:41 / /home rw,relatime shared:20 - zfs rpool/USERDATA/u_x1 rw,xattr,posixacl\n"
         "41 25 0:42 / /boot rw,relatime shared:21 - zfs bpool/BOOT/ubuntu_x1 rw,xattr,posixacl\n"
         "42 41 259:1 / /boot/efi rw,relatime shared:22 - vfat /dev/nvme0n1p1 rw,fmask=0077\n",
         [](VolumeTree& t) { t.disk(QStringLiteral("nvme0n1p1"), nvmePlace + QStringLiteral("/nvme0n1p1")); },
         {QStringLiteral("/ - 0"), QStringLiteral("/home - 0")}},
        {"btrfs subvolumes of one device",
         "28 1 0:30 /@ / rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@\n"
         "29 28 0:30 /@home /home rw,relatime shared:2 - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@home\n"
         "30 28 0:30 /@snapshots /.snapshots rw,relatime shared:3 - btrfs /dev/nvme0n1p2 rw,subvol=/@snapshots\n"
         "31 28 259:1 / /boot rw,relatime shared:4 - ext4 /dev/nvme0n1p1 rw\n",
         [](VolumeTree& t) {
             t.disk(QStringLiteral("nvme0n1p2"), nvmePlace + QStringLiteral("/nvme0n1p2"));
             t.label(QStringLiteral("fedora"), QStringLiteral("nvme0n1p2"));
         },
         {QStringLiteral("/ fedora 0")}},
        {"NFS share beside an ext4 root",
         "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
         "50 28 0:52 / /mnt/share rw,relatime shared:30 - nfs4 nas.local:/export/share rw,vers=4.2\n"
         "51 28 0:52 / /srv/share rw,relatime shared:30 - nfs4 nas.local:/export/share rw,vers=4.2\n",
         [](VolumeTree& t) { t.disk(QStringLiteral("vda")); },
         {QStringLiteral("/ - 0"), QStringLiteral("/mnt/share - 0")}},
        {"live session on an overlay root",
         "28 1 0:27 / / rw,relatime - overlay /cow rw,lowerdir=//filesystem.squashfs,upperdir=/cow/upper\n"
         "29 28 7:0 / /rofs ro,noatime - squashfs /dev/loop0 ro\n"
         "60 28 0:60 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/a\n",
         [](VolumeTree& t) { t.disk(QStringLiteral("loop0")); },
         {QStringLiteral("/ - 0")}},
        {"USB and Thunderbolt disks that report removable 0",
         "28 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
         "70 28 8:17 / /mnt/backup rw,relatime - ext4 /dev/sdb1 rw\n"
         "71 28 259:5 / /srv/fast rw,relatime - ext4 /dev/nvme1n1p1 rw\n",
         [](VolumeTree& t) {
             t.disk(QStringLiteral("nvme0n1p2"), nvmePlace + QStringLiteral("/nvme0n1p2"));
             t.disk(QStringLiteral("sdb1"), usbPlace + QStringLiteral("/sdb1"));
             t.write(QStringLiteral("sys/block/sdb/removable"), "0\n");
             // Behind a Thunderbolt port the disk is on PCIe: the port's device says "removable".
             const QString tb = QStringLiteral("pci0000:00/0000:00:07.0/0000:05:00.0");
             t.disk(QStringLiteral("nvme1n1p1"), tb + QStringLiteral("/nvme/nvme1/nvme1n1/nvme1n1p1"));
             t.write(QStringLiteral("sys/devices/") + tb + QStringLiteral("/removable"), "removable\n");
         },
         {QStringLiteral("/ - 0"), QStringLiteral("/mnt/backup - 1"), QStringLiteral("/srv/fast - 1")}},
        {"an encrypted USB disk: the mapped device sits on its disk's bus",
         "28 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
         "72 28 253:3 / /mnt/vault rw,relatime - ext4 /dev/dm-3 rw\n",
         [](VolumeTree& t) {
             t.disk(QStringLiteral("nvme0n1p2"), nvmePlace + QStringLiteral("/nvme0n1p2"));
             t.disk(QStringLiteral("sdb1"), usbPlace + QStringLiteral("/sdb1"));
             t.disk(QStringLiteral("dm-3"), QStringLiteral("virtual/block/dm-3"));
             t.write(QStringLiteral("sys/devices/virtual/block/dm-3/slaves/.keep"), {});
             QFile::link(QStringLiteral("../../../../") + usbPlace + QStringLiteral("/sdb1"),
                         t.root + QStringLiteral("/sys/devices/virtual/block/dm-3/slaves/sdb1"));
         },
         {QStringLiteral("/ - 0"), QStringLiteral("/mnt/vault - 1")}},
        {"mounts under /media and /run/media",
         "28 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
         "80 28 179:1 / /media/user/CARD rw,nosuid - exfat /dev/mmcblk0p1 rw\n"
         "81 26 8:33 / /run/media/user/DATA rw,nosuid - ntfs3 /dev/sdc1 rw\n",
         [](VolumeTree& t) {
             t.disk(QStringLiteral("nvme0n1p2"), nvmePlace + QStringLiteral("/nvme0n1p2"));
             t.disk(QStringLiteral("mmcblk0p1"));
             t.disk(QStringLiteral("sdc1"));
             t.label(QStringLiteral("CARD"), QStringLiteral("mmcblk0p1"));
         },
         {QStringLiteral("/ - 0"), QStringLiteral("/media/user/CARD CARD 1"),
          QStringLiteral("/run/media/user/DATA - 1")}},
        {"squashfs images: snaps and others",
         "28 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
         "90 28 7:3 / /snap/firefox/4336 ro,nodev - squashfs /dev/loop3 ro\n"
         "91 28 7:4 / /opt/tools ro,nodev - squashfs /dev/loop4 ro\n"
         "92 28 7:5 / /var/lib/snapd/hostfs ro - squashfs /dev/loop5 ro\n",
         [](VolumeTree& t) { t.disk(QStringLiteral("nvme0n1p2"), nvmePlace + QStringLiteral("/nvme0n1p2")); },
         {QStringLiteral("/ - 0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeTree tree(c.mountinfo + pseudoMounts);
        c.prepare(tree);
        EXPECT_EQ(tree.shown(), c.expected);
    }
}

// Used is what df shows: the blocks in use, without the ones reserved for root; the percentage is
// of used + available. With ext4's 5 % reserve, total - available would overstate it by 5 points.
TEST(LinuxStatusSource, DiskUseAsDfShowsIt)
{
    test::TestEnv env;
    env.setLanguagePreference(QStringLiteral("english"));
    VolumeTree tree("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n");
    tree.disk(QStringLiteral("vda"));
    // 100,000 blocks of 4 KiB: 5,000 reserved, 20,000 in use, 75,000 available.
    tree.figures[QStringLiteral("/")] = {100000, 80000, 75000, 4096};
    LocalSystemStatus::resetStateForTesting();
    StatusSource::setCurrent(tree.source);
    const QList<SystemReport::Disk> disks = LocalSystemStatus::diskSnapshots();
    StatusSource::setCurrent(nullptr);
    ASSERT_EQ(disks.size(), 1);
    EXPECT_EQ(disks[0].total, 100000 * 4096LL);
    EXPECT_EQ(disks[0].used, 20000 * 4096LL);
    EXPECT_DOUBLE_EQ(disks[0].usedPercent.value_or(-1), 20000.0 / 95000.0 * 100.0);
    EXPECT_EQ(disks[0].available, 75000 * 4096LL); // what is left, not total - used
    EXPECT_EQ(disks[0].name, QStringLiteral("/"));
}

// Nothing to list (a root on a memory file system): the home folder's volume stands in, named by
// its mount, never by a made-up name.
TEST(LinuxStatusSource, HomeVolumeNamedByItsMount)
{
    test::TestEnv env;
    VolumeTree tree("28 1 0:40 / / rw,relatime - tmpfs tmpfs rw\n");
    tree.figures[QStringLiteral("/")] = {1000, 600, 600, 4096};
    LocalSystemStatus::resetStateForTesting();
    StatusSource::setCurrent(tree.source);
    const QList<SystemReport::Disk> disks = LocalSystemStatus::diskSnapshots();
    const SystemReport::Disk primary = LocalSystemStatus::primaryDisk(disks);
    StatusSource::setCurrent(nullptr);
    ASSERT_EQ(disks.size(), 1);
    EXPECT_EQ(disks[0].name, QStringLiteral("/"));
    EXPECT_EQ(disks[0].mount, QStringLiteral("/"));
    EXPECT_EQ(disks[0].used, 400 * 4096LL);
    EXPECT_EQ(primary.name, QStringLiteral("/"));

    // Neither a mount table nor figures: the root, named by its path, its sizes unknown.
    VolumeTree bare("");
    QFile::remove(bare.root + QStringLiteral("/proc/self/mountinfo"));
    bare.figures[env.home()] = std::nullopt;
    const auto unknown = bare.source->homeVolume();
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->name, QStringLiteral("/"));
    EXPECT_EQ(unknown->mountPath, QStringLiteral("/"));

    // Its label where it has one.
    const QByteArray homeMount = QFile::encodeName(env.home());
    VolumeTree labelled("28 1 0:40 / / rw - tmpfs tmpfs rw\n29 28 8:2 / " + homeMount + " rw - ext4 /dev/sda2 rw\n");
    labelled.disk(QStringLiteral("sda2"));
    labelled.label(QStringLiteral("Home\\x20Disk"), QStringLiteral("sda2"));
    const auto home = labelled.source->homeVolume();
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->name, QStringLiteral("Home Disk"));
    EXPECT_EQ(home->mountPath, env.home());
}

namespace {

// A stand-in for a file system whose server went away: every look at it waits until released.
struct SilentMount {
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    int looks = 0;

    void wait()
    {
        std::unique_lock held(lock);
        ++looks;
        wake.wait(held, [this] { return released; });
    }
    void release()
    {
        std::lock_guard held(lock);
        released = true;
        wake.notify_all();
    }
    int lookCount()
    {
        std::lock_guard held(lock);
        return looks;
    }
};

// Runs a call on a thread of its own and gives its result if it ends within the budget; the thread
// is joined on destruction, after whatever holds it has been released.
template <typename T>
class Bounded {
public:
    explicit Bounded(std::function<T()> call)
    {
        std::packaged_task<T()> task(std::move(call));
        m_result = task.get_future();
        m_thread = std::thread(std::move(task));
    }
    ~Bounded() { m_thread.join(); }
    std::optional<T> within(std::chrono::seconds budget)
    {
        if (m_result.wait_for(budget) != std::future_status::ready)
            return std::nullopt;
        return m_result.get();
    }

private:
    std::future<T> m_result;
    std::thread m_thread;
};

} // namespace

// A share that stops answering holds neither the volume list nor the status snapshot: it is left
// out while every other figure keeps coming, it is asked once at a time however often the list is
// read, and it is back once it answers.
TEST(LinuxStatusSource, AVolumeThatStopsAnsweringHoldsNothing)
{
    test::TestEnv env;
    env.setLanguagePreference(QStringLiteral("english"));
    SilentMount silent;
    VolumeTree tree("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                    "60 28 0:61 / /mnt/remote rw,nosuid,nodev - fuse.sshfs server:/export rw\n");
    tree.disk(QStringLiteral("vda"));
    LinuxStatusSource::Options options;
    options.root = tree.root;
    options.fileSystemFigures = [&silent](const QString& at) -> std::optional<LinuxStatusSource::FileSystemFigures> {
        if (at == QLatin1String("/mnt/remote"))
            silent.wait();
        return LinuxStatusSource::FileSystemFigures{1000, 800, 750, 4096};
    };
    const auto source = std::make_shared<LinuxStatusSource>(options);
    LocalSystemStatus::resetStateForTesting();
    StatusSource::setCurrent(source);
    struct Restore {
        ~Restore() { StatusSource::setCurrent(nullptr); }
    } restore;
    std::list<Bounded<QStringList>> calls; // joined after the release below, even on a failure
    struct Release {
        SilentMount& mount;
        ~Release() { mount.release(); }
    } release{silent};

    // The whole snapshot, as the Overview takes it every 2 s; the root comes once its look is in.
    const auto snapshotMounts = [] {
        QStringList mounts;
        for (const SystemReport::Disk& disk : LocalSystemStatus::snapshot(QList<SystemReport::ProcessInfo>{})
                                                  .disks.value_or(QList<SystemReport::Disk>()))
            mounts.append(disk.mount.value_or(QString()));
        return mounts;
    };
    QStringList shown;
    for (int i = 0; i < 40 && !shown.contains(QStringLiteral("/")); ++i) {
        const std::optional<QStringList> mounts = calls.emplace_back(snapshotMounts).within(std::chrono::seconds(20));
        ASSERT_TRUE(mounts.has_value()) << "the snapshot waited on the silent mount";
        shown = *mounts;
        EXPECT_FALSE(shown.contains(QStringLiteral("/mnt/remote")));
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("/")});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(calls.emplace_back(snapshotMounts).within(std::chrono::seconds(20)).has_value());
    EXPECT_EQ(silent.lookCount(), 1) << "a mount that has not answered is asked again";

    silent.release();
    for (int i = 0; i < 40 && !shown.contains(QStringLiteral("/mnt/remote")); ++i)
        shown = calls.emplace_back(snapshotMounts).within(std::chrono::seconds(20)).value_or(QStringList());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("/"), QStringLiteral("/mnt/remote")}));
}
