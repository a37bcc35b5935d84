// The probes on this machine, against what the system's own tools report.

#include "core/status/LocalSystemStatus.h"
#include "platform/StatusSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::LocalSystemStatus;

namespace {

QStringList toolLines(const QString& tool, const QStringList& arguments)
{
    // A tool that cannot be run or gives no output yields an empty list. Callers then skip or fail
    // on the line count instead of reading missing fields.
    const auto output = runCommand(tool, arguments);
    return output ? output->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QStringList fields(const QString& line)
{
    // Splits on runs of whitespace and drops empty pieces. "Mem:   100  40" gives ["Mem:", "100",
    // "40"], so index 0 is the label and the figures follow.
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// name -> received and sent bytes from /proc/net/dev.
QHash<QString, QPair<quint64, quint64>> procNetDev()
{
    QHash<QString, QPair<quint64, quint64>> counters;
    QFile file(QStringLiteral("/proc/net/dev"));
    if (!file.open(QIODevice::ReadOnly))
        return counters;
    // /proc/net/dev has two header lines without a colon, which are skipped. Every other line is
    // "name: " followed by eight receive fields and then the transmit fields.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringList values = fields(line.mid(colon + 1));
        // values[0] is received bytes and values[8], the first transmit field, is sent bytes. A
        // line with fewer than nine values is left out.
        if (values.size() >= 9)
            counters.insert(line.left(colon).trimmed(), {values[0].toULongLong(), values[8].toULongLong()});
    }
    return counters;
}

} // namespace

class LiveSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetStateForTesting();
        StatusSource::setCurrent(nullptr);
    }
    void TearDown() override { resetStateForTesting(); }
};

TEST_F(LiveSystem, MemoryAgreesWithFree)
{
    // free -b prints bytes. The Mem line reads "Mem: total used free shared buff/cache available",
    // which is why a full line has seven fields, mem[5] is buff/cache and the Swap line gives
    // total and used at [1] and [2].
    const QStringList lines = toolLines(QStringLiteral("/usr/bin/free"), {QStringLiteral("-b")});
    QStringList mem;
    QStringList swap;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Mem:")))
            mem = fields(line);
        else if (line.startsWith(QLatin1String("Swap:")))
            swap = fields(line);
    }
    if (mem.size() < 7)
        GTEST_SKIP() << "free -b gave no memory line";
    const SystemReport::Memory memory = memorySnapshot();
    EXPECT_EQ(memory.total, mem[1].toLongLong());
    // Both read total - available; memory moves between the two readings, so allow 2 % of total.
    ASSERT_TRUE(memory.used.has_value());
    // Memory changes between the two readings, so a gap of up to 2 % of total is allowed. With 16
    // GB total that is 320 MB.
    EXPECT_NEAR(double(*memory.used), mem[2].toDouble(), double(*memory.total) * 0.02);
    EXPECT_NEAR(double(memory.cached.value_or(0)), mem[5].toDouble(), double(*memory.total) * 0.02);
    ASSERT_GE(swap.size(), 3);
    EXPECT_EQ(memory.swapTotal, swap[1].toLongLong());
    EXPECT_NEAR(double(memory.swapUsed.value_or(-1)), swap[2].toDouble(), double(*memory.total) * 0.02);
    EXPECT_TRUE(memory.pressure.has_value());
}

TEST_F(LiveSystem, ProcessorCountsAgreeWithNproc)
{
    const auto online = runCommand(QStringLiteral("/usr/bin/nproc"), {});
    const auto all = runCommand(QStringLiteral("/usr/bin/nproc"), {QStringLiteral("--all")});
    ASSERT_TRUE(online && all);
    const SystemReport::CPU cpu = cpuSnapshot();
    ASSERT_TRUE(cpu.logicalCPU.has_value());
    // nproc counts the processors this process may use; the report counts those online.
    EXPECT_GE(*cpu.logicalCPU, online->toLongLong());
    EXPECT_LE(*cpu.logicalCPU, all->toLongLong());
    ASSERT_TRUE(cpu.perCore.has_value());
    // The report must have exactly one per-core figure per logical CPU, measured rather than
    // estimated.
    EXPECT_EQ(cpu.perCore->size(), *cpu.logicalCPU);
    EXPECT_EQ(cpu.perCoreEstimated, false);
    ASSERT_TRUE(cpu.usage.has_value());
    EXPECT_GE(*cpu.usage, 0.0);
    EXPECT_LE(*cpu.usage, 100.0);
    // The physical core count is optional, but when present it cannot exceed the logical count.
    if (cpu.coreCount) {
        EXPECT_LE(*cpu.coreCount, *cpu.logicalCPU);
    }
    // The three figures are the 1-, 5- and 15-minute load averages.
    EXPECT_EQ(cpu.loadAverage->size(), 3);
}

TEST_F(LiveSystem, VolumesAgreeWithDfAndTheMountTable)
{
    const QList<SystemReport::Disk> disks = diskSnapshots();
    ASSERT_FALSE(disks.isEmpty());
    // The root file system must be the one primaryDisk picks.
    EXPECT_EQ(primaryDisk(disks).mount, QStringLiteral("/"));
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(mounts.readAll());
    for (const auto& disk : disks) {
        ASSERT_TRUE(disk.mount.has_value());
        const QString mount = *disk.mount;
        SCOPED_TRACE(mount.toStdString());
        EXPECT_NE(disk.name, QStringLiteral("Macintosh HD"));
        // Listed as mounted, with that source and type (spaces in paths are escaped as \040).
        const QString escaped = QString(mount).replace(QLatin1Char(' '), QLatin1String("\\040"));
        EXPECT_TRUE(
            table.contains(QStringLiteral("%1 %2 %3 ")
                               .arg(disk.device.value_or(QString()), escaped, disk.fstype.value_or(QString()))));
        // squashfs mounts, which are read-only images, must not be listed.
        EXPECT_NE(disk.fstype, QStringLiteral("squashfs"));
        // -B1 makes df print bytes. The output is a header plus one line of values, hence the two
        // lines expected. The "--" keeps a mount path that starts with "-" from being read as an
        // option.
        const QStringList lines = toolLines(
            QStringLiteral("/usr/bin/df"),
            {QStringLiteral("-B1"), QStringLiteral("--output=size,used,avail,pcent"), QStringLiteral("--"), mount});
        ASSERT_EQ(lines.size(), 2);
        const QStringList values = fields(lines[1]);
        ASSERT_EQ(values.size(), 4);
        // Total size must match df exactly. Used and available may each drift by 1 GiB, and the
        // percentage by 1.5 points, because df rounds its percentage up.
        EXPECT_EQ(double(disk.total.value_or(-1)), values[0].toDouble());
        // Other programs write meanwhile; df rounds its percentage up to a whole number.
        EXPECT_NEAR(double(disk.used.value_or(-1)), values[1].toDouble(), 1024.0 * 1024 * 1024);
        EXPECT_NEAR(double(disk.available.value_or(-1)), values[2].toDouble(), 1024.0 * 1024 * 1024);
        EXPECT_NEAR(disk.usedPercent.value_or(-1), QString(values[3]).remove(QLatin1Char('%')).toDouble(), 1.5);
    }
}

TEST_F(LiveSystem, NetworkCountersAgreeWithProcNetDev)
{
    // The counters only grow, so each reported figure must lie between the reading taken before
    // the call and the one taken after. Only link-family entries with byte counts, under names
    // /proc/net/dev knew beforehand, are compared. At least one must be compared.
    const auto before = procNetDev();
    const auto entries = StatusSource::current()->interfaceEntries();
    const auto after = procNetDev();
    ASSERT_TRUE(entries.has_value());
    int compared = 0;
    for (const InterfaceEntry& entry : *entries) {
        if (entry.family != InterfaceEntry::Family::link || !entry.rxBytes || !before.contains(entry.name))
            continue;
        EXPECT_GE(*entry.rxBytes, before[entry.name].first) << entry.name.toStdString();
        EXPECT_LE(*entry.rxBytes, after[entry.name].first) << entry.name.toStdString();
        EXPECT_GE(*entry.txBytes, before[entry.name].second) << entry.name.toStdString();
        EXPECT_LE(*entry.txBytes, after[entry.name].second) << entry.name.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 0);

    // Rates appear from the second snapshot on and are never negative.
    networkSnapshot();
    for (const SystemReport::Network& n : networkSnapshot()) {
        EXPECT_NE(n.name, QStringLiteral("lo"));
        if (n.down) {
            EXPECT_GE(*n.down, 0.0);
        }
    }
}

// Every process whose program the kernel shows (this user's) lists that program's path. Links
// read before and after the table; a process that changed program meanwhile is not compared.
TEST_F(LiveSystem, ProcessPathsAgreeWithTheExeLinks)
{
    const auto links = [] {
        QHash<qint64, QString> exe;
        // Entries of /proc whose name is not a number convert to 0 and are dropped. Links of other
        // users' processes read as empty. A " (deleted)" target means the program file is gone, so
        // it cannot be compared.
        for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(name));
            if (name.toLongLong() > 0 && !target.isEmpty() && !target.endsWith(QLatin1String(" (deleted)")))
                exe.insert(name.toLongLong(), target);
        }
        return exe;
    };
    const QHash<qint64, QString> before = links();
    const ProcessList processes = processSnapshot();
    const QHash<qint64, QString> after = links();
    int compared = 0;
    for (const SystemReport::ProcessInfo& process : processes) {
        const qint64 pid = process.pid.value_or(0);
        // Only a pid whose link was read both times, to the same program, is compared.
        if (!before.contains(pid) || before.value(pid) != after.value(pid))
            continue;
        EXPECT_EQ(process.command, before.value(pid)) << pid;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(LiveSystem, WholeSnapshot)
{
    // The first snapshot primes the rates and histories. That is why the second has a disk read
    // rate and histories of two entries.
    const SystemReport first = snapshot();
    const SystemReport report = snapshot();
    EXPECT_TRUE(report.host && !report.host->isEmpty());
    EXPECT_TRUE(report.platform && report.platform->startsWith(QLatin1String("linux")));
    ASSERT_TRUE(report.uptimeSeconds.has_value());
    QFile uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    // The first field of /proc/uptime is seconds since boot. Five seconds of difference are
    // allowed.
    EXPECT_NEAR(double(*report.uptimeSeconds), uptime.readAll().split(' ').first().toDouble(), 5.0);

    const QStringList ps = toolLines(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid=")});
    // "pid=" prints one pid per line with no header, so the line count is the process count. The
    // allowance is the larger of 20 and 20 %; with 300 processes, a count within 60 passes.
    EXPECT_NEAR(double(report.procs.value_or(0)), double(ps.size()), std::max(20.0, ps.size() * 0.2));
    EXPECT_LE(report.topProcesses.size(), 5);
    // At most five top processes, ordered by CPU from highest to lowest, with a missing figure
    // taken as 0.
    for (int i = 1; i < report.topProcesses.size(); ++i)
        EXPECT_GE(report.topProcesses[i - 1].cpu.value_or(0), report.topProcesses[i].cpu.value_or(0));
    ASSERT_TRUE(report.diskIO.has_value());
    EXPECT_TRUE(report.diskIO->readRate.has_value());
    EXPECT_EQ(report.diskIOHistory->readHistory->size(), 2);
    EXPECT_EQ(report.networkHistory->rxHistory->size(), 2);
    // The score must equal healthScore applied to the report's own CPU, memory and primary-disk
    // percentages. The RAM text must equal gigabyteText of the memory total.
    EXPECT_EQ(report.healthScore,
              healthScore(report.cpu->usage, report.memory->usedPercent, primaryDisk(*report.disks).usedPercent));
    EXPECT_EQ(report.hardware->totalRAM, gigabyteText(report.memory->total));
    Q_UNUSED(first);
}
