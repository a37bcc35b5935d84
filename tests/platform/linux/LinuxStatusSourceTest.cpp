// The Linux source against a fake root folder: a copy of tests/fixtures/status/linux-root that a
// test may change between readings.

#include "core/status/LocalSystemStatus.h"
#include "core/status/ProcessControl.h"
#include "platform/linux/LinuxStatusSource.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace roror;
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
    // of sda2 (/home) and the files bound into /etc.
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("/"), QStringLiteral("/boot/efi"), QStringLiteral("/media/usb stick")}));
    ASSERT_EQ(volumes.size(), 3);

    EXPECT_EQ(volumes[0].device, QStringLiteral("/dev/sda2"));
    EXPECT_EQ(volumes[0].fstype, QStringLiteral("ext4"));
    EXPECT_EQ(volumes[0].name, std::nullopt); // no label
    EXPECT_EQ(volumes[0].removable, false);
    EXPECT_GT(volumes[0].totalCapacity.value_or(0), 0);
    EXPECT_TRUE(volumes[0].availableCapacity.has_value());

    EXPECT_EQ(volumes[1].name, QStringLiteral("EFI"));
    EXPECT_EQ(volumes[1].removable, false); // from its disk, sda

    EXPECT_EQ(volumes[2].name, QStringLiteral("USB STICK"));
    EXPECT_EQ(volumes[2].removable, true);
    EXPECT_EQ(volumes[2].fstype, QStringLiteral("vfat"));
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

TEST(LinuxStatusSource, ProxyFromTheEnvironment)
{
    Environment env;
    for (const char* name : {"all_proxy", "ALL_PROXY", "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"})
        env.unset(name);
    LinuxStatusSource source;
    EXPECT_EQ(source.proxy(), ProxyReading{});

    env.set("HTTP_PROXY", "http://upper.example.test:8080");
    env.set("http_proxy", "lower.example.test:3128");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTP"), QStringLiteral("lower.example.test")}));

    // Only the host is passed on, never the credentials in the address.
    env.set("https_proxy", "http://user:secret@secure.example.test:3128/");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("HTTPS"), QStringLiteral("secure.example.test")}));

    env.set("all_proxy", "socks5://127.0.0.1:1080");
    EXPECT_EQ(source.proxy(), (ProxyReading{true, QStringLiteral("SOCKS"), QStringLiteral("127.0.0.1")}));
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
    ASSERT_EQ(report.disks->size(), 3);
    EXPECT_EQ(report.disks->at(0).mount, QStringLiteral("/"));
    EXPECT_EQ(report.disks->at(2).mount, QStringLiteral("/media/usb stick"));
    EXPECT_EQ(report.disks->at(2).external, true);
    EXPECT_EQ(report.disks->at(2).name, QStringLiteral("USB STICK"));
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
