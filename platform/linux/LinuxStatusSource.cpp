#include "platform/linux/LinuxStatusSource.h"

#include "base/LocalMounts.h"
#include "platform/linux/LinuxProcessFolders.h"
#include "platform/linux/LinuxProcfs.h"
#include "platform/linux/LinuxProxy.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace roror {

namespace {

// Reads at most `limit` bytes of a file with plain system calls (the process table reads
// hundreds of small files per snapshot).
std::optional<QByteArray> readFileBytes(const QByteArray& path, qsizetype limit = 1 << 20)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const qsizetype want = std::min<qsizetype>(sizeof buffer, limit - data.size());
        if (want <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

std::string_view view(const QByteArray& data)
{
    return {data.constData(), static_cast<size_t>(data.size())};
}

std::mutex& portalLookupLock()
{
    static std::mutex lock;
    return lock;
}

std::function<std::optional<QStringList>()>& portalLookup()
{
    static std::function<std::optional<QStringList>()> lookup;
    return lookup;
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QStringList folderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    std::sort(names.begin(), names.end());
    return names;
}

bool isPlaceholder(const QString& value)
{
    static const QStringList placeholders
        = {QStringLiteral("To Be Filled By O.E.M."), QStringLiteral("To be filled by O.E.M."),
           QStringLiteral("System Product Name"),    QStringLiteral("Default string"),
           QStringLiteral("Not Specified"),          QStringLiteral("None")};
    return placeholders.contains(value);
}

// The pci.ids name of a device: "Vendor Device" as lspci shows it.
std::optional<QString> pciName(const QByteArray& database, const QString& vendor, const QString& device)
{
    const QByteArray v = vendor.toLower().toLatin1();
    const QByteArray d = device.toLower().toLatin1();
    qsizetype pos = 0;
    QString vendorName;
    bool inVendor = false;
    while (pos < database.size()) {
        qsizetype end = database.indexOf('\n', pos);
        if (end < 0)
            end = database.size();
        const QByteArray line = database.mid(pos, end - pos);
        pos = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line[0] != '\t') {
            if (inVendor)
                break;
            if (line.startsWith(v + "  ")) {
                inVendor = true;
                vendorName = QString::fromUtf8(line.mid(v.size() + 2)).trimmed();
            }
            continue;
        }
        if (inVendor && line.size() > 1 && line[1] != '\t' && line.mid(1).startsWith(d + "  "))
            return vendorName + QLatin1Char(' ') + QString::fromUtf8(line.mid(d.size() + 3)).trimmed();
    }
    return std::nullopt;
}

} // namespace

LinuxStatusSource::LinuxStatusSource()
    : LinuxStatusSource(Options{})
{
}

LinuxStatusSource::LinuxStatusSource(Options options)
    : m_options(std::move(options))
    , m_proxyReading(std::chrono::milliseconds(m_options.desktopReadingWaitMs))
{
    // Canonical, so that resolved device links can be told apart from the root prefix.
    if (!m_options.root.isEmpty()) {
        const QString canonical = QFileInfo(m_options.root).canonicalFilePath();
        if (!canonical.isEmpty())
            m_options.root = canonical;
    }
    while (m_options.root.endsWith(QLatin1Char('/')))
        m_options.root.chop(1);
    if (!m_options.monotonicSeconds)
        m_options.monotonicSeconds = steadySeconds;
    if (!m_options.sleep)
        m_options.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!m_options.addressList)
        m_options.addressList = systemAddressList;
    if (!m_options.desktopProxySettings) {
        m_options.desktopProxySettings = [fake = !m_options.root.isEmpty()]() -> std::optional<QString> {
            static const QString tool = QStringLiteral("/usr/bin/gsettings");
            if (fake || !QFileInfo(tool).isExecutable())
                return std::nullopt;
            // Read again only when what the tool reads may have changed: started on every refresh,
            // the tool cost more than the rest of the refresh together where no portal answers. A
            // tool that failed or hangs is left alone for half a minute, and while it still runs.
            // Never destroyed: a reading may still run when the program ends.
            static auto* const kept = new LinuxProxy::StampedReading(30, 30);
            return kept->value(LinuxProxy::dconfStamp(), steadySeconds(), [] {
                ToolRunOptions run;
                run.timeoutMs = 2000;
                const ToolRunResult result = runTool(
                    tool, {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")}, run);
                LinuxProxy::StampedReading::Attempt attempt;
                if (result.succeeded())
                    attempt.value = QString::fromUtf8(result.standardOutput);
                if (const auto lingering = result.lingering)
                    attempt.stillRunning = [lingering] { return lingering->load(); };
                return attempt;
            });
        };
    }
    if (!m_options.kdeProxySettings) {
        m_options.kdeProxySettings = [fake = !m_options.root.isEmpty()]() -> std::optional<QString> {
            const auto variable = [](const char* name) { return qEnvironmentVariable(name); };
            if (fake || !LinuxProxy::isKdeSession(variable))
                return std::nullopt;
            return LinuxProxy::readKdeSettingsFiles(variable);
        };
    }
    if (!m_options.portalProxies) {
        m_options.portalProxies = [fake = !m_options.root.isEmpty()]() -> std::optional<QStringList> {
            if (fake)
                return std::nullopt;
            std::function<std::optional<QStringList>()> lookup;
            {
                std::lock_guard lock(portalLookupLock());
                lookup = portalLookup();
            }
            return lookup ? lookup() : std::nullopt;
        };
    }
    if (!m_options.systemProxies) {
        m_options.systemProxies = [fake = !m_options.root.isEmpty()]() -> QList<QNetworkProxy> {
            if (fake)
                return {};
            return QNetworkProxyFactory::systemProxyForQuery(
                QNetworkProxyQuery(QUrl(QStringLiteral("https://example.com/"))));
        };
    }
    // A file system that may hang is looked at by our helper program, so that it can hold neither
    // this program's end nor a thread for good; figures given by a test are asked for directly.
    const bool helperLooks = !m_options.fileSystemFigures;
    if (!m_options.fileSystemFigures) {
        m_options.fileSystemFigures = [root = m_options.root](const QString& at) -> std::optional<FileSystemFigures> {
            struct statvfs info { };
            if (::statvfs(QFile::encodeName(root + at).constData(), &info) != 0)
                return std::nullopt;
            return FileSystemFigures{info.f_blocks, info.f_bfree, info.f_bavail,
                                     info.f_frsize ? info.f_frsize : info.f_bsize};
        };
    }
    auto look = [root = m_options.root, figures = m_options.fileSystemFigures, helperLooks,
                 limit = std::chrono::milliseconds(m_options.probeLimits.answerLimitMs)](
                    const MountProbes::Request& request, MountProbes::Answered answered) {
        const QByteArray full = QFile::encodeName(root + request.path);
        if (helperLooks && request.mayHang) {
            lookInHelper(full, std::move(answered));
            return;
        }
        lookOnThread(
            [full, figures](const MountProbes::Request& asked) -> std::optional<MountAnswer> {
                struct stat st { };
                if (::stat(full.constData(), &st) != 0)
                    return std::nullopt;
                return MountAnswer{S_ISDIR(st.st_mode), figures(asked.path)};
            },
            request, std::move(answered), limit);
    };
    m_probes = std::make_unique<MountProbes>(MountProbes::StartLook(std::move(look)), m_options.probeLimits);
}

LinuxStatusSource::~LinuxStatusSource() = default;

QString LinuxStatusSource::path(const QString& absolute) const
{
    return m_options.root + absolute;
}

std::optional<QByteArray> LinuxStatusSource::read(const QString& absolute, qsizetype limit) const
{
    return readFileBytes(QFile::encodeName(path(absolute)), limit);
}

std::optional<QString> LinuxStatusSource::readTrimmed(const QString& absolute) const
{
    const auto data = read(absolute);
    if (!data)
        return std::nullopt;
    const QString text = QString::fromUtf8(*data).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> LinuxStatusSource::readCounter(const QString& absolute) const
{
    const auto data = read(absolute);
    if (!data)
        return std::nullopt;
    return LinuxProcfs::parseCounter(std::string_view(data->constData(), static_cast<size_t>(data->size())));
}

std::optional<qint64> LinuxStatusSource::readInteger(const QString& absolute) const
{
    const auto text = readTrimmed(absolute);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Processor ---------------------------------------------------------------------------------

std::optional<QList<CPUTickReading>> LinuxStatusSource::cpuTicks()
{
    const auto text = read(QStringLiteral("/proc/stat"));
    if (!text)
        return std::nullopt;
    return LinuxProcfs::parseProcStat(view(*text));
}

QList<double> LinuxStatusSource::loadAverages()
{
    // The file getloadavg() itself reads on Linux.
    const auto text = read(QStringLiteral("/proc/loadavg"));
    if (!text)
        return {};
    return LinuxProcfs::parseLoadavg(view(*text));
}

std::optional<QSet<int>> LinuxStatusSource::onlineCPUs() const
{
    const auto text = read(QStringLiteral("/sys/devices/system/cpu/online"));
    {
        // A CPU that went offline may come back elsewhere: the places read so far are forgotten.
        std::lock_guard lock(m_topologyLock);
        if (m_topologyOnline != text.value_or(QByteArray())) {
            m_topologyOnline = text.value_or(QByteArray());
            m_topology.clear();
        }
    }
    if (!text)
        return std::nullopt;
    auto cpus = LinuxProcfs::parseCPUList(view(*text));
    if (!cpus || cpus->isEmpty())
        return std::nullopt;
    return cpus;
}

std::optional<qint64> LinuxStatusSource::logicalCPUCount()
{
    // The same file sysconf(_SC_NPROCESSORS_ONLN) reads.
    if (const auto cpus = onlineCPUs())
        return cpus->size();
    if (!m_options.root.isEmpty())
        return std::nullopt;
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

qint64 LinuxStatusSource::activeProcessorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 1;
}

std::optional<qint64> LinuxStatusSource::physicalCoresAmong(const QSet<int>& cpus) const
{
    QSet<QPair<qint64, qint64>> cores;
    for (int cpu : cpus) {
        {
            std::lock_guard lock(m_topologyLock);
            if (const auto known = m_topology.constFind(cpu); known != m_topology.constEnd()) {
                cores.insert(*known);
                continue;
            }
        }
        const QString topology = QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/").arg(cpu);
        const auto package = readInteger(topology + QStringLiteral("physical_package_id"));
        const auto core = readInteger(topology + QStringLiteral("core_id"));
        if (!package || !core)
            return std::nullopt;
        cores.insert({*package, *core});
        std::lock_guard lock(m_topologyLock);
        m_topology.insert(cpu, {*package, *core});
    }
    if (cores.isEmpty())
        return std::nullopt;
    return cores.size();
}

std::optional<qint64> LinuxStatusSource::physicalCPUCount()
{
    const auto cpus = onlineCPUs();
    if (!cpus)
        return std::nullopt;
    return physicalCoresAmong(*cpus);
}

std::optional<qint64> LinuxStatusSource::performanceCoreCount()
{
    // Hybrid processors list their performance and efficiency CPUs under these two folders.
    const auto text = read(QStringLiteral("/sys/devices/cpu_core/cpus"));
    const auto cpus = text ? LinuxProcfs::parseCPUList(view(*text)) : std::nullopt;
    if (!cpus || cpus->isEmpty())
        return std::nullopt;
    const auto online = onlineCPUs();
    return physicalCoresAmong(online ? QSet<int>(*cpus).intersect(*online) : *cpus);
}

std::optional<qint64> LinuxStatusSource::efficiencyCoreCount()
{
    const auto text = read(QStringLiteral("/sys/devices/cpu_atom/cpus"));
    const auto cpus = text ? LinuxProcfs::parseCPUList(view(*text)) : std::nullopt;
    if (!cpus || cpus->isEmpty())
        return std::nullopt;
    const auto online = onlineCPUs();
    return physicalCoresAmong(online ? QSet<int>(*cpus).intersect(*online) : *cpus);
}

// Memory ------------------------------------------------------------------------------------

MemoryReading LinuxStatusSource::memory()
{
    MemoryReading reading;
    if (const auto text = read(QStringLiteral("/proc/meminfo")))
        reading = LinuxProcfs::parseMeminfo(view(*text));
    if (!reading.total)
        reading.total = physicalMemory();
    return reading;
}

std::optional<qint64> LinuxStatusSource::physicalMemory()
{
    if (!m_options.root.isEmpty()) {
        const auto text = read(QStringLiteral("/proc/meminfo"));
        return text ? LinuxProcfs::parseMeminfo(view(*text)).total : std::nullopt;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return std::nullopt;
    return static_cast<qint64>(pages) * size;
}

// Volumes -----------------------------------------------------------------------------------

namespace {

// df's figures: used counts the blocks in use, not the ones reserved for root.
void fillCapacities(VolumeReading& volume, const std::optional<LinuxStatusSource::FileSystemFigures>& figures)
{
    if (!figures)
        return;
    const auto bytes = [&](quint64 blocks) { return static_cast<qint64>(blocks * figures->fragmentSize); };
    volume.totalCapacity = bytes(figures->blocks);
    volume.availableCapacity = bytes(figures->availableBlocks);
    volume.usedCapacity = bytes(figures->blocks >= figures->freeBlocks ? figures->blocks - figures->freeBlocks : 0);
}

} // namespace

QString LinuxStatusSource::canonicalDevice(const QString& device) const
{
    const QString resolved = QFileInfo(path(device)).canonicalFilePath();
    if (resolved.isEmpty() || !resolved.startsWith(m_options.root))
        return device;
    return resolved.mid(m_options.root.size());
}

std::optional<QString> LinuxStatusSource::volumeLabel(const QString& device) const
{
    const QString labels = QStringLiteral("/dev/disk/by-label");
    const QString target = canonicalDevice(device);
    for (const QString& name : folderEntries(path(labels))) {
        if (canonicalDevice(labels + QLatin1Char('/') + name) == target)
            return LinuxProcfs::decodeUdevEscapes(name);
    }
    return std::nullopt;
}

bool LinuxStatusSource::sitsOnExternalBus(const QString& blockName, int depth) const
{
    // /sys/class/block/<name> links to the device's place on its buses, for a partition below its
    // disk: .../usb2/2-1/.../block/sdb/sdb1. A mapped device (an encrypted disk, LVM) sits on
    // whatever its "slaves" sit on.
    const QString link = QStringLiteral("/sys/class/block/") + blockName;
    const QString place = QFileInfo(path(link)).canonicalFilePath();
    if (place.contains(QLatin1String("/usb")) || place.contains(QLatin1String("thunderbolt")))
        return true;
    // A disk behind a Thunderbolt port is on PCIe: the kernel marks the devices below an
    // external-facing port "removable".
    const QString devices = path(QStringLiteral("/sys/devices/"));
    for (QString folder = place; folder.startsWith(devices);
         folder = folder.left(folder.lastIndexOf(QLatin1Char('/')))) {
        const auto data = readFileBytes(QFile::encodeName(folder + QStringLiteral("/removable")), 64);
        if (data && data->trimmed() == "removable")
            return true;
    }
    if (depth >= 4)
        return false;
    for (const QString& lower : folderEntries(path(link + QStringLiteral("/slaves")))) {
        if (sitsOnExternalBus(lower, depth + 1))
            return true;
    }
    return false;
}

bool LinuxStatusSource::isExternal(const LinuxProcfs::MountEntry& entry) const
{
    // Where desktops mount what is plugged in, and disks on a USB or Thunderbolt bus wherever they
    // are mounted. The kernel's "removable" flag is no guide: most USB disks report 0.
    if (entry.mountPath.startsWith(QLatin1String("/media/"))
        || entry.mountPath.startsWith(QLatin1String("/run/media/")))
        return true;
    if (!entry.device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString canonical = canonicalDevice(entry.device);
    const QString base = canonical.mid(canonical.lastIndexOf(QLatin1Char('/')) + 1);
    return !base.isEmpty() && sitsOnExternalBus(base, 0);
}

MountProbes::Request LinuxStatusSource::probeRequest(const LinuxProcfs::MountEntry& entry)
{
    const QString store = entry.deviceNumber.isEmpty() ? entry.device : entry.deviceNumber;
    // One store bound at many paths is one share: a look held by it holds one place, not one per path.
    const QString share = LocalMounts::shareName(entry.device, entry.deviceNumber, entry.fstype);
    return {store + QLatin1Char(' ') + entry.mountPath, entry.mountPath, !LinuxProcfs::isLocalFileSystem(entry.fstype),
            share};
}

VolumeReading LinuxStatusSource::volumeAt(const LinuxProcfs::MountEntry& entry,
                                          const std::optional<FileSystemFigures>& figures) const
{
    VolumeReading volume;
    volume.mountPath = entry.mountPath;
    volume.device = entry.device;
    volume.fstype = entry.fstype;
    fillCapacities(volume, figures);
    if (entry.device.startsWith(QLatin1String("/dev/")))
        volume.name = volumeLabel(entry.device);
    volume.removable = isExternal(entry);
    return volume;
}

std::optional<QList<LinuxProcfs::MountEntry>> LinuxStatusSource::mountTable() const
{
    if (const auto text = read(QStringLiteral("/proc/self/mountinfo")))
        return LinuxProcfs::parseProcMountinfo(view(*text));
    if (const auto text = read(QStringLiteral("/proc/self/mounts")))
        return LinuxProcfs::parseProcMounts(view(*text));
    return std::nullopt;
}

QList<VolumeReading> LinuxStatusSource::volumes()
{
    const auto table = mountTable();
    if (!table)
        return {};
    QList<LinuxProcfs::MountEntry> shown;
    QList<MountProbes::Request> requests;
    QSet<QString> present;
    for (const LinuxProcfs::MountEntry& entry : *table) {
        present.insert(probeRequest(entry).key);
        if (LinuxProcfs::isUserVolume(entry)) {
            shown.append(entry);
            requests.append(probeRequest(entry));
        }
    }
    // A mount that does not answer is left out until it does; what was learnt of mounts gone
    // from the table is dropped.
    m_probes->keepOnly(present);
    const auto answers = m_probes->ask(requests);
    QList<VolumeReading> result;
    QSet<QString> stores;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const LinuxProcfs::MountEntry& entry = shown[i];
        const std::optional<MountAnswer> answer = answers.value(requests[i].key);
        // Files bound into place (a container's /etc/hosts) are no volumes.
        if (!answer || !answer->isDirectory)
            continue;
        // One store mounted twice (bind mounts, btrfs subvolumes) is one volume: its first mount.
        // mountinfo numbers each store; the plainer list names a disk's store by its device.
        const QString store = !entry.deviceNumber.isEmpty()   ? entry.deviceNumber
            : entry.device.startsWith(QLatin1String("/dev/")) ? canonicalDevice(entry.device)
                                                              : entry.fstype + QLatin1Char(' ') + entry.device;
        if (stores.contains(store))
            continue;
        stores.insert(store);
        result.append(volumeAt(entry, answer->figures));
    }
    return result;
}

std::optional<VolumeReading> LinuxStatusSource::homeVolume()
{
    // The mount holding the home folder, named by its label or else its mount path; the last
    // mount of the longest matching path is the one in force.
    const QString home = QDir::homePath();
    std::optional<LinuxProcfs::MountEntry> holder;
    for (const LinuxProcfs::MountEntry& entry : mountTable().value_or(QList<LinuxProcfs::MountEntry>())) {
        const QString& mount = entry.mountPath;
        const bool holds = mount == QLatin1String("/") || home == mount || home.startsWith(mount + QLatin1Char('/'));
        if (holds && (!holder || mount.size() >= holder->mountPath.size()))
            holder = entry;
    }
    // Without a mount table the home folder is taken to be on the root volume, its figures
    // unknown when they cannot be read either.
    VolumeReading volume;
    if (holder) {
        const MountProbes::Request request = probeRequest(*holder);
        const std::optional<MountAnswer> answer = m_probes->ask({request}).value(request.key);
        volume = volumeAt(*holder, answer ? answer->figures : std::nullopt);
    } else {
        volume.mountPath = QStringLiteral("/");
        const MountProbes::Request request{QStringLiteral("home ") + home, home, true};
        const std::optional<MountAnswer> answer = m_probes->ask({request}).value(request.key);
        fillCapacities(volume, answer ? answer->figures : std::nullopt);
    }
    if (!volume.name)
        volume.name = volume.mountPath;
    return volume;
}

// Disk traffic ------------------------------------------------------------------------------

std::optional<QHash<QString, DiskByteReading>> LinuxStatusSource::diskCounters()
{
    const auto text = read(QStringLiteral("/proc/diskstats"));
    if (!text)
        return std::nullopt;
    QHash<QString, DiskByteReading> disks;
    const auto all = LinuxProcfs::parseDiskstats(view(*text));
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        // Whole physical disks only: partitions have no /sys/block folder, and virtual devices
        // (loop, zram, device-mapper, md) have no "device" link, so nothing is counted twice.
        if (QFileInfo::exists(path(QStringLiteral("/sys/block/%1/device").arg(it.key()))))
            disks.insert(it.key(), it.value());
    }
    return disks;
}

// Network -----------------------------------------------------------------------------------

std::optional<QList<InterfaceEntry>> LinuxStatusSource::systemAddressList()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    QList<InterfaceEntry> entries;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        InterfaceEntry entry;
        entry.name = QString::fromUtf8(a->ifa_name ? a->ifa_name : "");
        entry.up = a->ifa_flags & IFF_UP;
        entry.loopback = a->ifa_flags & IFF_LOOPBACK;
        entry.hasAddress = a->ifa_addr != nullptr;
        if (a->ifa_addr) {
            const int family = a->ifa_addr->sa_family;
            if (family == AF_PACKET) {
                entry.family = InterfaceEntry::Family::link;
            } else if (family == AF_INET || family == AF_INET6) {
                entry.family = family == AF_INET ? InterfaceEntry::Family::ipv4 : InterfaceEntry::Family::ipv6;
                const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
                char host[1025] = {};
                if (::getnameinfo(a->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0
                    && host[0] != '\0')
                    entry.address = QString::fromUtf8(host);
            }
        }
        entries.append(entry);
    }
    ::freeifaddrs(list);
    return entries;
}

std::optional<QList<InterfaceEntry>> LinuxStatusSource::interfaceEntries()
{
    auto entries = m_options.addressList();
    if (!entries)
        return std::nullopt;
    for (InterfaceEntry& entry : *entries) {
        if (entry.family != InterfaceEntry::Family::link || entry.name.contains(QLatin1Char('/')))
            continue;
        const QString stats = QStringLiteral("/sys/class/net/%1/statistics/").arg(entry.name);
        // 64-bit counters, unlike the ones carried in the address list.
        if (const auto rx = readInteger(stats + QStringLiteral("rx_bytes")); rx && *rx >= 0)
            entry.rxBytes = static_cast<quint64>(*rx);
        if (const auto tx = readInteger(stats + QStringLiteral("tx_bytes")); tx && *tx >= 0)
            entry.txBytes = static_cast<quint64>(*tx);
    }
    return entries;
}

void LinuxStatusSource::setPortalProxyLookup(std::function<std::optional<QStringList>()> lookup)
{
    std::lock_guard lock(portalLookupLock());
    portalLookup() = std::move(lookup);
}

namespace {

struct ProxyReaders {
    std::function<std::optional<QString>()> desktop;
    std::function<std::optional<QString>()> kde;
    std::function<QList<QNetworkProxy>()> system;
    std::function<std::optional<QStringList>()> portal;
};

ProxyReading readProxy(const ProxyReaders& readers)
{
    // The desktop's proxy first, as a program started from the menu gets it: the settings portal's
    // answer where a portal runs ("direct://" says the desktop has none); otherwise GNOME's own
    // settings, KDE's, then what Qt's query finds (a configuration script, another desktop).
    // Then the environment of this session. A resolver's answer takes its kind from the settings
    // that name its proxy: it falls back to the http proxy for https traffic, which is no HTTPS one.
    const auto variable = [](const char* name) { return qEnvironmentVariable(name); };
    const auto gnome = [&] {
        const auto text = readers.desktop();
        return text ? LinuxProxy::gnomeSettings(*text) : LinuxProxy::Settings{};
    };
    const auto kde = [&] {
        const auto text = readers.kde();
        return text ? LinuxProxy::kdeSettings(*text, variable) : LinuxProxy::Settings{};
    };
    const LinuxProxy::Settings environment = LinuxProxy::environmentSettings(variable);
    if (const auto portal = readers.portal()) {
        for (const QString& address : *portal) {
            if (auto answer = LinuxProxy::fromResolvedAddress(address))
                return LinuxProxy::resolvedBySettings(*answer, {gnome(), kde(), environment});
        }
    } else {
        if (const LinuxProxy::Settings desktop = gnome(); !desktop.isEmpty())
            return desktop.first();
        if (const LinuxProxy::Settings desktop = kde(); !desktop.isEmpty())
            return desktop.first();
        for (const QNetworkProxy& proxy : readers.system()) {
            if (auto answer = LinuxProxy::fromSystemProxy(proxy))
                return LinuxProxy::resolvedBySettings(*answer, {environment});
        }
    }
    if (!environment.isEmpty())
        return environment.first();
    return ProxyReading{};
}

} // namespace

std::optional<ProxyReading> LinuxStatusSource::proxy()
{
    // Every reader may wait on the home's file system, a tool or D-Bus: the snapshot takes the last
    // reading that came instead (none before the first).
    return m_proxyReading.value(
        [readers = ProxyReaders{m_options.desktopProxySettings, m_options.kdeProxySettings, m_options.systemProxies,
                                m_options.portalProxies}] { return readProxy(readers); });
}

// Power -------------------------------------------------------------------------------------

std::optional<QString> LinuxStatusSource::batteryFolder() const
{
    const QString supplies = QStringLiteral("/sys/class/power_supply/");
    for (const QString& name : folderEntries(path(supplies))) {
        const QString folder = supplies + name + QLatin1Char('/');
        // Batteries of mice and keyboards report the scope "Device".
        if (readTrimmed(folder + QStringLiteral("type")) == QStringLiteral("Battery")
            && readTrimmed(folder + QStringLiteral("scope")) != QStringLiteral("Device")
            && readInteger(folder + QStringLiteral("present")).value_or(1) != 0)
            return folder;
    }
    return std::nullopt;
}

std::optional<BatteryReading> LinuxStatusSource::battery()
{
    const auto folder = batteryFolder();
    if (!folder)
        return std::nullopt;
    auto value = [&](const char* name) { return readCounter(*folder + QLatin1String(name)); };
    LinuxProcfs::BatteryFiles files;
    files.capacity = value("capacity");
    files.status = readTrimmed(*folder + QStringLiteral("status"));
    files.energyNow = value("energy_now");
    files.energyFull = value("energy_full");
    files.powerNow = value("power_now");
    files.chargeNow = value("charge_now");
    files.chargeFull = value("charge_full");
    files.currentNow = value("current_now");
    files.timeToEmpty = value("time_to_empty_now");
    files.timeToFull = value("time_to_full_now");
    return LinuxProcfs::batteryReading(files);
}

BatteryFactsReading LinuxStatusSource::batteryFacts()
{
    BatteryFactsReading facts;
    const auto folder = batteryFolder();
    if (!folder)
        return facts;
    auto value = [&](const char* name) { return readCounter(*folder + QLatin1String(name)); };
    facts.health = readTrimmed(*folder + QStringLiteral("health"));
    facts.cycleCount = value("cycle_count");
    auto full = value("energy_full");
    auto design = value("energy_full_design");
    if (!full || !design) {
        full = value("charge_full");
        design = value("charge_full_design");
    }
    facts.capacity = LinuxProcfs::batteryCapacityPercent(full, design);
    if (const auto temp = readInteger(*folder + QStringLiteral("temp"))) // tenths of a degree, may be below zero
        facts.temperature = static_cast<double>(*temp) / 10.0;
    return facts;
}

// Host --------------------------------------------------------------------------------------

HardwareReading LinuxStatusSource::hardware()
{
    HardwareReading reading;
    reading.graphicsOnChip = false;
    if (auto product = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_name"));
        product && !isPlaceholder(*product))
        reading.modelName = product;

    // The first graphics card: its PCI name where the id database is installed, else its driver.
    const QString drm = QStringLiteral("/sys/class/drm/");
    QStringList cards;
    for (const QString& name : folderEntries(path(drm))) {
        static const QRegularExpression card(QStringLiteral("^card\\d+$"));
        if (card.match(name).hasMatch() && QFileInfo::exists(path(drm + name + QStringLiteral("/device"))))
            cards.append(name);
    }
    std::sort(cards.begin(), cards.end(),
              [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    if (!cards.isEmpty()) {
        const auto uevent = read(drm + cards.first() + QStringLiteral("/device/uevent"));
        QString driver;
        QString pciId;
        if (uevent) {
            for (const QByteArray& line : uevent->split('\n')) {
                if (line.startsWith("DRIVER="))
                    driver = QString::fromUtf8(line.mid(7)).trimmed();
                else if (line.startsWith("PCI_ID="))
                    pciId = QString::fromUtf8(line.mid(7)).trimmed();
            }
        }
        const QStringList ids = pciId.split(QLatin1Char(':'));
        if (ids.size() == 2) {
            for (const char* database : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
                const auto data = read(QString::fromLatin1(database), qsizetype(64) << 20);
                if (!data)
                    continue;
                reading.gpuName = pciName(*data, ids[0], ids[1]);
                break;
            }
        }
        if (!reading.gpuName && !driver.isEmpty())
            reading.gpuName = driver;
    }
    return reading;
}

std::optional<QString> LinuxStatusSource::cpuBrand()
{
    const auto text = read(QStringLiteral("/proc/cpuinfo"));
    if (!text)
        return std::nullopt;
    return LinuxProcfs::parseCpuinfoModelName(view(*text));
}

std::optional<QString> LinuxStatusSource::machineName()
{
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    const QString machine = QString::fromUtf8(names.machine);
    if (machine.isEmpty())
        return std::nullopt;
    return machine;
}

OSVersionReading LinuxStatusSource::osVersion()
{
    OSVersionReading reading;
    reading.platformName = QStringLiteral("linux");
    reading.productName = QStringLiteral("Linux");
    auto text = read(QStringLiteral("/etc/os-release"));
    if (!text)
        text = read(QStringLiteral("/usr/lib/os-release"));
    if (text) {
        const auto values = LinuxProcfs::parseOsRelease(view(*text));
        if (const QString name = values.value(QStringLiteral("NAME")).trimmed(); !name.isEmpty())
            reading.productName = name;
        if (const QString version = values.value(QStringLiteral("VERSION_ID")).trimmed(); !version.isEmpty())
            reading.version = version;
    }
    return reading;
}

std::optional<QString> LinuxStatusSource::hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return std::nullopt;
    return QString::fromUtf8(name);
}

std::optional<double> LinuxStatusSource::uptimeSeconds()
{
    const auto text = read(QStringLiteral("/proc/uptime"));
    if (!text)
        return std::nullopt;
    return LinuxProcfs::parseUptime(view(*text));
}

std::optional<QString> LinuxStatusSource::trashFolder()
{
    // The freedesktop Trash of the home volume keeps the trashed items under "files".
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.startsWith(QLatin1Char('/')))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash/files");
}

// Processes ---------------------------------------------------------------------------------

namespace {

// A file below an open folder, at most `limit` bytes of it.
std::optional<QByteArray> readAt(int folder, const char* name, qsizetype limit)
{
    QByteArray data(limit, Qt::Uninitialized);
    const auto used = LinuxProcessFolders::readIntoAt(folder, name, data.data(), static_cast<size_t>(limit), false);
    if (!used)
        return std::nullopt;
    data.resize(static_cast<qsizetype>(*used));
    return data;
}

// The target of a link below an open folder; absent when it cannot be read.
std::optional<QString> linkAt(int folder, const char* name)
{
    char target[4096];
    const ssize_t n = ::readlinkat(folder, name, target, sizeof target);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof target))
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, n));
}

// PATH of a process environment (NUL-separated NAME=value entries).
std::optional<QString> pathVariable(const QByteArray& environment)
{
    for (const QByteArray& entry : environment.split('\0')) {
        if (entry.startsWith("PATH="))
            return QFile::decodeName(entry.mid(5));
    }
    return std::nullopt;
}

constexpr unsigned kKernelThreadFlag = 0x00200000; // PF_KTHREAD in the flags of /proc/<pid>/stat
constexpr qint64 kKernelThreadDaemon = 2;          // kthreadd, the parent of every kernel thread

} // namespace

bool LinuxStatusSource::isExecutableFile(const QString& absolute, const QList<LinuxProcfs::MountEntry>& mounts) const
{
    // The path came from another user's process: it may lead into a share whose server went away.
    const auto st = LocalMounts::statStepByStep(
        absolute, [&](const QString& step) { return LinuxProcfs::crossesOnlyLocalMounts(step, mounts); },
        [this](const QString& step) { return path(step); });
    return st && S_ISREG(st->st_mode) && (st->st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

QString LinuxStatusSource::executablePath(int procFd, const char* pidFolder, const QByteArray& cmdline,
                                          const QString& comm,
                                          std::optional<QList<LinuxProcfs::MountEntry>>& mounts) const
{
    char file[64];
    std::snprintf(file, sizeof file, "%s/exe", pidFolder);
    if (auto exe = linkAt(procFd, file); exe && exe->startsWith(QLatin1Char('/'))) {
        // A program replaced on disk since it started (an upgrade): its path holds the new one.
        if (exe->endsWith(QLatin1String(" (deleted)")))
            exe->chop(10);
        return *exe;
    }
    if (!mounts)
        mounts = mountTable().value_or(QList<LinuxProcfs::MountEntry>());
    // Another user's process: its command line names the program, as typed or as it renamed
    // itself; the kernel's name is the program file's own name (cut at 15 characters).
    const QString command = LinuxProcfs::processCommand(cmdline, comm);
    QStringList candidates = {command};
    if (const QString word = command.section(QLatin1Char(' '), 0, 0); word != command)
        candidates.append(word);
    candidates.append(comm);
    QString folder;
    for (const QString& candidate : candidates) {
        if (candidate.startsWith(QLatin1Char('/'))) {
            if (isExecutableFile(candidate, *mounts))
                return candidate;
            continue;
        }
        if (candidate.isEmpty() || candidate.contains(QLatin1Char('/')))
            continue;
        // The process's own PATH where it can be read; a service's environment cannot, and the
        // init system starts services with this one.
        static const QString servicePath
            = QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
        if (folder.isEmpty()) {
            std::snprintf(file, sizeof file, "%s/environ", pidFolder);
            const auto environment = readAt(procFd, file, 1 << 16);
            folder = (environment ? pathVariable(*environment) : std::nullopt).value_or(servicePath);
        }
        for (const QString& directory : folder.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString full = directory + QLatin1Char('/') + candidate;
            if (directory.startsWith(QLatin1Char('/')) && isExecutableFile(full, *mounts))
                return full;
        }
    }
    return command;
}

LinuxStatusSource::ProcessTable LinuxStatusSource::readProcessTable()
{
    ProcessTable table;
    const QByteArray proc = QFile::encodeName(path(QStringLiteral("/proc")));
    DIR* dir = ::opendir(proc.constData());
    if (!dir)
        return table;
    const int procFd = ::dirfd(dir);

    const double pageSize = static_cast<double>(::sysconf(_SC_PAGESIZE));
    double memoryTotal = 0;
    if (const auto meminfo = readAt(procFd, "meminfo", 1 << 16))
        memoryTotal = static_cast<double>(LinuxProcfs::parseMeminfo(view(*meminfo)).total.value_or(0));

    QHash<qint64, ProcessIdentity> identities;
    identities.reserve(m_identities.size() + 16);
    table.rows.reserve(m_identities.size() + 16);
    table.times.reserve(m_identities.size() + 16);
    char file[64];
    bool kthreaddListed = false;
    std::optional<QList<LinuxProcfs::MountEntry>> mounts;
    m_statFiles.forEach(dir, [&](const char* name, const LinuxProcfs::ProcessStat& stat) {
        ProcessReading row;
        row.pid = stat.pid;
        row.ppid = stat.ppid;
        row.startTime = stat.startTime;
        row.kernelThread = (stat.flags & kKernelThreadFlag) != 0;
        if (row.pid == kKernelThreadDaemon && (row.kernelThread || stat.comm == QLatin1String("kthreadd")))
            kthreaddListed = true;
        if (row.kernelThread) {
            // Kernel threads have no command line and no memory of their own.
            row.name = stat.comm;
            row.command = stat.comm;
        } else {
            // The same pid, start time and kernel name are the same program as last time (an exec
            // renames the task): its command line need not be read again.
            const auto known = m_identities.constFind(row.pid);
            if (known != m_identities.constEnd() && known->startTime == stat.startTime && known->comm == stat.comm) {
                row.name = known->name;
                row.command = known->command;
            } else {
                std::snprintf(file, sizeof file, "%s/cmdline", name);
                const QByteArray cmdline = readAt(procFd, file, 4096).value_or(QByteArray());
                row.name = LinuxProcfs::processName(cmdline, stat.comm);
                row.command = executablePath(procFd, name, cmdline, stat.comm, mounts);
            }
            identities.insert(row.pid, ProcessIdentity{stat.startTime, stat.comm, row.name, row.command});
        }
        if (memoryTotal > 0)
            row.memory = static_cast<double>(stat.residentPages) * pageSize / memoryTotal * 100.0;
        table.times.insert(row.pid, CPUTime{stat.startTime, stat.utime + stat.stime});
        table.rows.append(std::move(row));
    });
    ::closedir(dir);
    m_identities = std::move(identities);

    // Every kernel thread is started by kthreadd, so its children count as kernel threads even
    // where the flag is not shown. Inside a pid namespace pid 2 is an ordinary process: the rule
    // holds only while pid 2 is kthreadd.
    if (kthreaddListed) {
        for (ProcessReading& row : table.rows) {
            if (row.pid == kKernelThreadDaemon || row.ppid == kKernelThreadDaemon)
                row.kernelThread = true;
        }
    }
    return table;
}

std::optional<QList<ProcessReading>> LinuxStatusSource::processes()
{
    if (!QFileInfo(path(QStringLiteral("/proc"))).isDir())
        return std::nullopt;
    std::lock_guard lock(m_processLock);

    // %CPU is the share of one processor used since the previous reading, at least
    // processWindowMs ago; the first call takes its own first reading, and so does a call after a
    // long pause, whose figure would otherwise be the average over the whole pause.
    if (!m_previousTimes || m_options.monotonicSeconds() - m_previousTime > processWindowLimitMs / 1000.0) {
        m_previousTimes = readProcessTable().times;
        m_previousTime = m_options.monotonicSeconds();
    }
    const double waited = m_options.monotonicSeconds() - m_previousTime;
    if (waited < processWindowMs / 1000.0)
        m_options.sleep(static_cast<int>(std::ceil(processWindowMs - waited * 1000.0)));

    ProcessTable table = readProcessTable();
    const double now = m_options.monotonicSeconds();
    const double elapsed = now - m_previousTime;
    const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    if (elapsed > 0 && ticksPerSecond > 0) {
        for (ProcessReading& row : table.rows) {
            const CPUTime current = table.times.value(row.pid);
            const auto previous = m_previousTimes->constFind(row.pid);
            quint64 ticks = current.ticks; // a process started since the last reading
            if (previous != m_previousTimes->constEnd() && previous->startTime == current.startTime)
                ticks = current.ticks >= previous->ticks ? current.ticks - previous->ticks : 0;
            row.cpu = static_cast<double>(ticks) / ticksPerSecond / elapsed * 100.0;
        }
    }
    m_previousTimes = table.times;
    m_previousTime = now;
    if (table.rows.isEmpty())
        return std::nullopt;
    return table.rows;
}

} // namespace roror
