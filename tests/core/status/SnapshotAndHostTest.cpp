// The assembled snapshot, the health score, the host line and the hardware texts.

#include "core/status/LocalSystemStatus.h"
#include "tests/core/status/FakeStatusSource.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/TestEnv.h"

#include <cmath>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::LocalSystemStatus;
using roror::test::FakeStatusScope;

namespace {

// Builds a process record whose name and command are both "p" followed by the pid, so records
// differ only in pid and CPU share, and the order checks below can compare pids alone.
SystemReport::ProcessInfo proc(qint64 pid, std::optional<double> cpu)
{
    SystemReport::ProcessInfo p;
    p.pid = pid;
    p.name = QStringLiteral("p%1").arg(pid);
    // name was set on the line above, so dereferencing the optional here cannot meet an empty
    // value.
    p.command = *p.name;
    p.cpu = cpu;
    return p;
}

// Maps records to their pids in order; a record without a pid shows up as -1 instead of being
// dropped, so a missing pid still fails the list comparison.
QList<qint64> pids(const QList<SystemReport::ProcessInfo>& list)
{
    QList<qint64> out;
    for (const auto& p : list)
        out.append(p.pid.value_or(-1));
    return out;
}

// 2^30 bytes, the unit the gigabyte texts divide by; 32 * GiB prints as "32.0 GB".
constexpr qint64 GiB = 1073741824;

} // namespace

// Health score -------------------------------------------------------------------------------

TEST(HealthScore, EdgeCases)
{
    // One row per input triple: the three usage percentages, the expected score, and the message
    // that score must map to.
    struct Case {
        std::optional<double> cpu, memory, disk;
        qint64 score;
        const char* message;
    };
    // A NaN input checks that a term which is no number adds nothing, unlike a missing term, which
    // is written as nullopt.
    const double nan = std::nan("");
    // The expected scores fit 100 minus 0.15 × CPU, 0.2 × memory and 0.2 × disk, rounded half away
    // from zero and clamped to 0..100. For example, 0, 0, 125 gives 100 − 25 = 75, and −1000 CPU
    // gives 250, clamped to 100.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 100, "Good"},
        {100, 100, 100, 45, "High Pressure"},
        {30, 50, 47.5, 76, "Good"},   // 100 - 4.5 - 10 - 9.5
        {0, 50, 72.5, 76, "Good"},    // 75.5 rounds away from zero
        {100, 100, 97.5, 46, "Fair"}, // 45.5 likewise
        {0, 0, 125, 75, "Fair"},
        {nan, 10, std::nullopt, 98, "Good"}, // a term that is no number counts 0
        {-1000, 0, 0, 100, "Good"},          // clamped
        {1000, 0, 0, 0, "High Pressure"},
    };
    // Each row checks both the score and the message derived from it, so the two functions are
    // also checked working together.
    for (const Case& c : cases) {
        const qint64 score = healthScore(c.cpu, c.memory, c.disk);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(healthScoreMessage(score), QString::fromUtf8(c.message));
    }
    // These probe the boundaries. Above 75 is "Good", 46 through 75 is "Fair", and 45 or below is
    // "High Pressure".
    EXPECT_EQ(healthScoreMessage(76), QStringLiteral("Good"));
    EXPECT_EQ(healthScoreMessage(75), QStringLiteral("Fair"));
    EXPECT_EQ(healthScoreMessage(46), QStringLiteral("Fair"));
    EXPECT_EQ(healthScoreMessage(45), QStringLiteral("High Pressure"));
}

// Snapshot -----------------------------------------------------------------------------------

TEST(Snapshot, AGivenProcessListIsUsedAsItIs)
{
    // The readings snapshot() uses come from scope.source; the test sets its fields and checks its
    // read counters.
    FakeStatusScope scope;
    // An empty table is present but must never be read; processReads stays 0 below.
    scope.source->processList = QList<ProcessReading>{};

    // An empty given list yields a count of 0 and no top processes.
    SystemReport report = snapshot(ProcessList{});
    EXPECT_EQ(report.procs, 0);
    EXPECT_TRUE(report.topProcesses.isEmpty());

    // Not sorted again: the first five in the given order, the count of all.
    const ProcessList six = {proc(1, 0.5), proc(2, 9.0), proc(3, std::nullopt), proc(4, 50), proc(5, 1), proc(6, 99)};
    // pid 6 has the highest CPU (99) and pid 3 has none, yet the top five are pids 1 to 5 as
    // given. procs still counts all six.
    report = snapshot(six);
    EXPECT_EQ(report.procs, 6);
    EXPECT_EQ(pids(report.topProcesses), (QList<qint64>{1, 2, 3, 4, 5}));
    report = snapshot(six.mid(0, 5));
    EXPECT_EQ(pids(report.topProcesses), (QList<qint64>{1, 2, 3, 4, 5}));
    // Passing any list, even an empty one, means the process table is never read.
    EXPECT_EQ(scope.source->processReads, 0);
}

TEST(Snapshot, WithoutAListTheTableIsReadAndSorted)
{
    FakeStatusScope scope;
    QList<ProcessReading> table;
    // Each CPU value is pid % 4, giving 201→1, 202→2, 203→3, 204→0, 205→1, 206→2 and 207→3.
    // Sorting by CPU descending and keeping five yields 203, 207, 202, 206, 201; within a tie the
    // lower pid comes first.
    for (qint64 pid = 201; pid <= 207; ++pid)
        table.append(ProcessReading{pid, 1, QStringLiteral("n"), QStringLiteral("/bin/n"), double(pid % 4), 0.1, 5});
    scope.source->processList = table;
    const SystemReport report = snapshot();
    EXPECT_EQ(scope.source->processReads, 1);
    EXPECT_EQ(report.procs, 7);
    EXPECT_EQ(pids(report.topProcesses), (QList<qint64>{203, 207, 202, 206, 201}));

    // With no readable table, the count falls to 0 rather than keeping the previous seven.
    scope.source->processList.reset();
    EXPECT_EQ(snapshot().procs, 0);
}

TEST(Snapshot, AnUptimeNoWholeCountOfSecondsHoldsIsLeftOut)
{
    FakeStatusScope scope;
    // None of these values fits a whole count of seconds. 1e19 already exceeds the largest signed
    // 64-bit integer, and a negative value or NaN is no count at all. Both the uptime text and the
    // seconds must then be absent.
    for (const double seconds : {1e90, 1e19, 9378446744073709551615.0, -1.0, std::nan("")}) {
        scope.source->uptime = seconds;
        const SystemReport report = snapshot(ProcessList{});
        EXPECT_EQ(report.uptime, std::nullopt) << seconds;
        EXPECT_EQ(report.uptimeSeconds, std::nullopt) << seconds;
    }
    // 93784.27 keeps its whole seconds, 93784, and the fraction is dropped; a text is still
    // produced.
    scope.source->uptime = 93784.27;
    const SystemReport report = snapshot(ProcessList{});
    EXPECT_EQ(report.uptimeSeconds, 93784);
    EXPECT_TRUE(report.uptime.has_value());
}

TEST(Snapshot, AlwaysPresentFieldsOnAnEmptyMachine)
{
    FakeStatusScope scope; // a source that can read nothing at all
    // Only the platform text is supplied; report.platform is expected to carry it through
    // unchanged.
    scope.source->os = OSVersionReading{QStringLiteral("linux"), QStringLiteral("Linux"), std::nullopt};
    const SystemReport report = snapshot(ProcessList{});
    EXPECT_EQ(report.healthScore, 100);
    EXPECT_EQ(report.healthScoreMsg, QStringLiteral("Good"));
    EXPECT_TRUE(report.hardware.has_value());
    ASSERT_TRUE(report.cpu.has_value());
    // With no CPU reading, one logical CPU is assumed and its per-core figures are marked as
    // estimated.
    EXPECT_EQ(report.cpu->perCoreEstimated, true);
    EXPECT_EQ(report.cpu->logicalCPU, 1);
    EXPECT_EQ(report.cpu->loadAverage, QList<double>{});
    ASSERT_TRUE(report.memory.has_value());
    EXPECT_EQ(report.memory->total, 0);
    EXPECT_EQ(report.memory->pressure, std::nullopt);
    ASSERT_TRUE(report.disks.has_value());
    // A disk list is reported even though no volume could be read.
    ASSERT_EQ(report.disks->size(), 1); // the made-up home volume
    EXPECT_EQ(report.disks->first().mount, QStringLiteral("/"));
    EXPECT_EQ(report.trashApprox, false);
    EXPECT_EQ(report.trashSize, std::nullopt);
    EXPECT_EQ(report.platform, QStringLiteral("linux"));
    EXPECT_EQ(report.uptime, std::nullopt);
    EXPECT_EQ(report.diskIO, std::nullopt);
    EXPECT_EQ(report.diskIOHistory, std::nullopt);
    EXPECT_EQ(report.proxy, std::nullopt);
    EXPECT_TRUE(report.gpu.isEmpty());
}

TEST(Snapshot, NoInterfaceStillGrowsTheNetworkHistory)
{
    FakeStatusScope scope;
    // The lone interface is named "lo"; the expected report shows it yields no network entry.
    scope.source->interfaces = QList<InterfaceEntry>{
        InterfaceEntry{QStringLiteral("lo"), true, true, true, InterfaceEntry::Family::link, 10, 10, std::nullopt}};
    SystemReport report = snapshot(ProcessList{});
    EXPECT_EQ(report.network, std::nullopt);
    // Even without an interface, each snapshot appends a 0.0 sample to both histories: one after
    // the first call, two after the second.
    EXPECT_EQ(report.networkHistory, (SystemReport::NetworkHistory{QList<double>{0.0}, QList<double>{0.0}}));
    report = snapshot(ProcessList{});
    EXPECT_EQ(report.networkHistory->rxHistory->size(), 2);
}

TEST(Snapshot, BatteryAndThermalFromTheOnceReadFacts)
{
    FakeStatusScope scope;
    // The expected values below show these facts carry the battery health "Good", a cycle count of
    // 312, a capacity of 88 and a battery temperature of 30.5.
    scope.source->facts = BatteryFactsReading{QStringLiteral("Good"), 312, 88, 30.5};
    SystemReport report = snapshot(ProcessList{});
    // Facts alone produce no battery entry, but the battery temperature from them still makes a
    // thermal record.
    EXPECT_TRUE(report.batteries.isEmpty());
    ASSERT_TRUE(report.thermal.has_value());
    EXPECT_EQ(report.thermal->batteryTemp, 30.5);
    EXPECT_EQ(report.thermal->cpuTemp, std::nullopt);

    scope.source->batteryReading = BatteryReading{57, QStringLiteral("discharging"), QStringLiteral("2:30")};
    scope.source->facts.cycleCount = 999; // read once per process: not seen any more
    report = snapshot(ProcessList{});
    ASSERT_EQ(report.batteries.size(), 1);
    SystemReport::Battery expected;
    expected.percent = 57;
    expected.charging = false;
    expected.status = QStringLiteral("discharging");
    expected.timeLeft = QStringLiteral("2:30");
    expected.health = QStringLiteral("Good");
    expected.cycleCount = 312;
    expected.capacity = 88;
    EXPECT_EQ(report.batteries.first(), expected);
    // Two snapshots with one facts read: the later change to cycleCount never reaches the report,
    // which keeps 312.
    EXPECT_EQ(scope.source->factsReads, 1);
}

TEST(Snapshot, ThermalAbsentWithoutTemperature)
{
    FakeStatusScope scope;
    // The default fake source gives no temperature at all, so no thermal record is built.
    EXPECT_EQ(snapshot(ProcessList{}).thermal, std::nullopt);
}

TEST(Snapshot, HostFallbackSaysComputerOnLinux)
{
    // TestEnv lets the language preference change between snapshot() calls.
    test::TestEnv env;
    FakeStatusScope scope;
    // With the Linux desktop place, the fallback host names a computer rather than a Mac.
    test::PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    // With no OS version, the expected host is the bare fallback text with nothing appended.
    scope.source->os.version.reset();
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(snapshot(ProcessList{}).host, QStringLiteral("这台电脑"));
    env.setLanguagePreference(QStringLiteral("english"));
    EXPECT_EQ(snapshot(ProcessList{}).host, QStringLiteral("This computer"));
}

TEST(Snapshot, HostFallbackFollowsTheLanguage)
{
    // Without a place override, the fallback names a Mac.
    test::TestEnv env;
    FakeStatusScope scope;
    scope.source->os.version.reset();
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(snapshot(ProcessList{}).host, QStringLiteral("这台 Mac"));
    env.setLanguagePreference(QStringLiteral("english"));
    EXPECT_EQ(snapshot(ProcessList{}).host, QStringLiteral("This Mac"));
    // A host name read from the source replaces the fallback text.
    scope.source->host = QStringLiteral("studio");
    EXPECT_EQ(snapshot(ProcessList{}).host, QStringLiteral("studio"));
}

TEST(Snapshot, HealthScoreUsesCPUMemoryAndPrimaryDisk)
{
    FakeStatusScope scope;
    // CPU 30 % busy over the sampling window, memory 50 %, the data volume 47.5 % full.
    scope.source->ticksFirst = QList<CPUTickReading>{{0, 0, 0, 0}};
    scope.source->ticksSecond = QList<CPUTickReading>{{30, 0, 70, 0}};
    // Memory is 500 of 1000, which the expected score counts as 50 %.
    scope.source->memoryReading = MemoryReading{1000, 500, 100, std::nullopt, std::nullopt};
    // The data volume has 475 of 1000 used (47.5 %). "/" is empty, so scoring it would give 100 −
    // 4.5 − 10 = 85.5, rounded to 86, not 76.
    scope.source->volumeList = {VolumeReading{QStringLiteral("/"), QStringLiteral("Root"), 1000, 1000, false, {}, {}},
                                VolumeReading{QStringLiteral("/System/Volumes/Data"), {}, 1000, 525, false, {}, {}}};
    const SystemReport report = snapshot(ProcessList{});
    EXPECT_EQ(report.healthScore, 76);
    EXPECT_EQ(report.healthScoreMsg, QStringLiteral("Good"));
    EXPECT_EQ(report.disks->size(), 1); // the data volume stands in for "/"
}

// Host line and hardware texts -------------------------------------------------------------

TEST(HostLine, Slots)
{
    FakeStatusScope scope;
    LocalSystemOverview overview;
    overview.modelName = QStringLiteral("MacBook Pro");
    overview.chipName = QStringLiteral("Apple M2 Pro");
    overview.gpuCoreCount = 19;
    overview.displayRefreshRate = 120;
    overview.osVersion = QStringLiteral("14.4.1");
    SystemReport::Memory memory;
    memory.total = 32 * GiB;
    SystemReport::Disk disk;
    disk.total = 994706432410; // 926.4 GB by the 2^30 rule

    // When a model name is known it replaces the computer's name. The slots then follow: chip with
    // GPU cores, memory/disk, refresh rate, and OS.
    EXPECT_EQ(decoratedHost(QStringLiteral("Anna's Mac"), memory, disk, overview),
              QStringLiteral("MacBook Pro · Apple M2 Pro, 19GPU · 32.0 GB/926.4 GB · 120Hz · macOS 14.4.1"));
    // A base that already contains " · " comes back unchanged, so a line is never decorated twice.
    EXPECT_EQ(decoratedHost(QStringLiteral("a · b"), memory, disk, overview), QStringLiteral("a · b"));

    // Without a model name the computer's name leads; without a memory total the physical
    // memory stands in.
    overview.modelName.reset();
    overview.gpuCoreCount.reset();
    overview.displayRefreshRate.reset();
    // physicalBytes supplies the memory slot when the memory record has no total.
    scope.source->physicalBytes = 16 * GiB;
    // The base is trimmed, and with no disk the memory slot shows only "16.0 GB".
    EXPECT_EQ(decoratedHost(QStringLiteral(" studio "), SystemReport::Memory{}, std::nullopt, overview),
              QStringLiteral("studio · Apple M2 Pro · 16.0 GB · macOS 14.4.1"));

    // No facts at all: the base unchanged.
    scope.source->physicalBytes.reset();
    // With nothing to add, the base is returned exactly as given, whitespace included, not
    // trimmed.
    EXPECT_EQ(decoratedHost(QStringLiteral("  "), std::nullopt, std::nullopt, LocalSystemOverview{}),
              QStringLiteral("  "));
}

TEST(HostLine, LinuxOperatingSystemName)
{
    LocalSystemOverview overview;
    // The version is trimmed and follows the OS name, giving "Debian GNU/Linux 12".
    overview.osVersion = QStringLiteral(" 12 ");
    overview.osName = QStringLiteral("Debian GNU/Linux");
    EXPECT_EQ(osText(overview), QStringLiteral("Debian GNU/Linux 12"));
    // A blank version yields no OS text at all, even when a name is present.
    overview.osVersion = QStringLiteral(" ");
    EXPECT_EQ(osText(overview), std::nullopt);
    // A release file that gives a version without a name never makes a Linux machine a Mac.
    overview.osName.reset();
    overview.osVersion = QStringLiteral("12");
    // On the Linux desktop place, a version without a name is prefixed "Linux" instead of "macOS".
    const test::PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    EXPECT_EQ(osText(overview), QStringLiteral("Linux 12"));
}

TEST(HostLine, ChipDescriptionFallbacks)
{
    FakeStatusScope scope;
    // The brand is trimmed. A brand that is blank after trimming falls through to the machine text
    // below.
    scope.source->brand = QStringLiteral(" Intel(R) Core(TM) i7 ");
    EXPECT_EQ(chipDescription(), QStringLiteral("Intel(R) Core(TM) i7"));
    scope.source->brand = QStringLiteral(" ");
    scope.source->machine = QStringLiteral("arm64");
    // arm64 maps to a fixed text; any other machine string is returned as it is, and a missing one
    // gives nullopt.
    EXPECT_EQ(chipDescription(), QStringLiteral("Apple Silicon"));
    scope.source->machine = QStringLiteral("x86_64");
    EXPECT_EQ(chipDescription(), QStringLiteral("x86_64"));
    scope.source->machine.reset();
    EXPECT_EQ(chipDescription(), std::nullopt);
}

TEST(HostLine, OverviewAndHardwareRecord)
{
    FakeStatusScope scope;
    // Only these three hardware fields are set; the OS version comes from the fake's defaults.
    scope.source->hardwareReading.modelIdentifier = QStringLiteral("Mac14,9");
    scope.source->hardwareReading.chipsetModel = QStringLiteral("Apple M2 Pro");
    scope.source->hardwareReading.gpuCoreCount = 19;
    LocalSystemOverview overview = makeSystemOverview();
    EXPECT_EQ(overview.chipName, QStringLiteral("Apple M2 Pro")); // the displays profile stands in for "Chip"
    EXPECT_EQ(overview.osVersion, QStringLiteral("14.4.1"));

    SystemReport::Memory memory; // no total: no RAM text in the record
    SystemReport::Disk disk;
    disk.total = 500 * GiB;
    // Here the model comes from modelIdentifier, and the OS text gains a "macOS " prefix. diskSize
    // is 500 × 2^30 bytes printed as "500.0 GB", and refreshRate is absent because the overview
    // has none.
    const SystemReport::Hardware hardware = hardwareSnapshot(overview, memory, disk);
    EXPECT_EQ(hardware.model, QStringLiteral("Mac14,9"));
    EXPECT_EQ(hardware.cpuModel, QStringLiteral("Apple M2 Pro"));
    EXPECT_EQ(hardware.totalRAM, std::nullopt);
    EXPECT_EQ(hardware.diskSize, QStringLiteral("500.0 GB"));
    EXPECT_EQ(hardware.osVersion, QStringLiteral("macOS 14.4.1"));
    EXPECT_EQ(hardware.refreshRate, std::nullopt);

    // Neither profile names a chip: the processor brand.
    scope.source->hardwareReading = HardwareReading{};
    scope.source->brand = QStringLiteral("Intel(R) Xeon(R)");
    EXPECT_EQ(makeSystemOverview().chipName, QStringLiteral("Intel(R) Xeon(R)"));
}

TEST(HostLine, GigabyteText)
{
    // 17179869184 is 16 × 2^30, hence "16.0 GB". Zero and missing inputs both give no text.
    EXPECT_EQ(gigabyteText(17179869184), QStringLiteral("16.0 GB"));
    EXPECT_EQ(gigabyteText(0), std::nullopt);
    EXPECT_EQ(gigabyteText(std::nullopt), std::nullopt);
}

TEST(HostLine, GraphicsList)
{
    // A chip name alone lists one GPU named after the chip with " GPU" appended.
    LocalSystemOverview chip;
    chip.chipName = QStringLiteral("Apple M2");
    SystemReport::GPU named;
    named.name = QStringLiteral("Apple M2 GPU");
    EXPECT_EQ(gpuSnapshot(chip), QList<SystemReport::GPU>{named});

    LocalSystemOverview cores;
    // A core count alone lists one unnamed GPU carrying that count; with neither field set, the
    // list is empty.
    cores.gpuCoreCount = 10;
    SystemReport::GPU unnamed;
    unnamed.coreCount = 10;
    EXPECT_EQ(gpuSnapshot(cores), QList<SystemReport::GPU>{unnamed});
    EXPECT_TRUE(gpuSnapshot(LocalSystemOverview{}).isEmpty());

    // A PC's processor is no graphics chip: only an adapter of its own is listed.
    LocalSystemOverview pc;
    pc.chipName = QStringLiteral("AMD EPYC");
    // With graphicsOnChip false, the chip name never becomes a GPU entry.
    pc.graphicsOnChip = false;
    EXPECT_TRUE(gpuSnapshot(pc).isEmpty());
    // A separate adapter name is listed under its own name, unchanged.
    pc.gpuName = QStringLiteral("Intel Corporation UHD Graphics 620");
    SystemReport::GPU adapter;
    adapter.name = pc.gpuName;
    EXPECT_EQ(gpuSnapshot(pc), QList<SystemReport::GPU>{adapter});
}

TEST(HostLine, UptimeText)
{
    test::TestEnv env;
    // Below an hour only minutes show, below a day hours and minutes, and from 86400 on days and
    // hours. 90061 is 1 d 1 h 1 m 1 s, which prints "1d 1h"; seconds never show, so 59 prints
    // "0m".
    const struct {
        double seconds;
        const char* english;
        const char* chinese;
    } cases[] = {
        {59, "0m", "0 分钟"},
        {3599, "59m", "59 分钟"},
        {3600, "1h 0m", "1 小时 0 分钟"},
        {86399, "23h 59m", "23 小时 59 分钟"},
        {86400, "1d 0h", "1 天 0 小时"},
        {90061, "1d 1h", "1 天 1 小时"},
    };
    // Both languages are checked for each case, with the preference switched between calls.
    for (const auto& c : cases) {
        env.setLanguagePreference(QStringLiteral("english"));
        EXPECT_EQ(uptimeText(c.seconds), QString::fromUtf8(c.english));
        env.setLanguagePreference(QStringLiteral("chinese"));
        EXPECT_EQ(uptimeText(c.seconds), QString::fromUtf8(c.chinese));
    }
}

// Concurrent snapshots -----------------------------------------------------------------------

TEST(Snapshot, ConcurrentSnapshotsShareOneOverviewAndConsistentHistories)
{
    FakeStatusScope scope;
    LocalSystemStatus::setClockForTesting({}, {}); // real clock and sleep: several threads use them
    scope.source->interfaces = QList<InterfaceEntry>{
        InterfaceEntry{QStringLiteral("en0"), true, false, true, InterfaceEntry::Family::link, 10, 10, std::nullopt}};
    scope.source->disks = QHash<QString, DiskByteReading>{{QStringLiteral("disk0"), {1, 1}}};
    std::vector<std::thread> threads;
    // Eight snapshots run at once against the same fake source.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { snapshot(ProcessList{}); });
    for (auto& t : threads)
        t.join();
    // The hardware and facts are read once in total, however many threads ask at the same time.
    EXPECT_EQ(scope.source->hardwareReads, 1);
    EXPECT_EQ(scope.source->factsReads, 1);
    const SystemReport report = snapshot(ProcessList{});
    // Eight concurrent snapshots plus this one give 9 entries in each history, so no concurrent
    // append was lost or doubled.
    EXPECT_EQ(report.networkHistory->rxHistory->size(), 9);
    EXPECT_EQ(report.networkHistory->txHistory->size(), 9);
    EXPECT_EQ(report.diskIOHistory->readHistory->size(), 9);
    EXPECT_EQ(report.diskIOHistory->writeHistory->size(), 9);
}
