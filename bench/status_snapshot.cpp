// CPU cost of one status snapshot (with the process table) next to one run of ps.
//
// Usage: status_snapshot [snapshots=20] [ps-runs=20]
//        status_snapshot --figures    one snapshot's figures beside df, free, ps and the mount table
// The snapshot's CPU time is this process's user + system time around the call, so the 200 ms
// sampling sleep costs nothing; ps's is the child's user + system time from wait4.

#include "core/status/LocalSystemStatus.h"
#include "platform/ToolRunner.h"

#include <QFile>
#include <QRegularExpression>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so `posix_spawn` can hand `ps` this process's own environment.
extern char** environ;

namespace {

// CPU time summed over all threads of this process, so work a snapshot hands to another of its
// threads counts too; children are not included.
double processCPUSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// For example, 1 s and 250000 µs gives 1.25.
double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// One run of the reference command; its own CPU time, or a negative value when it failed.
double psRunCPUSeconds()
{
    const char* argv[] = {"/bin/ps", "-axo", "pid=,ppid=,pcpu=,pmem=,comm=", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of `ps` go to `/dev/null`, so its listing does not mix into the
    // benchmark's printout.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // `posix_spawn` returns an error number instead of setting `errno`; any nonzero value means no
    // child was started, so there is nothing to wait for.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    // Freed before the error check, so both the failing and the succeeding path release the
    // actions.
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // `wait4` blocks until this one child ends and fills `usage` with its own time only. A run
    // that ends by a signal or with a nonzero status is not counted.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QStringList words(const QString& line)
{
    // Runs of whitespace count as one separator and empty pieces are dropped. For example, "Mem:
    // 16   8" gives ["Mem:", "16", "8"].
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The last line of a tool's output, split into words.
QStringList lastLine(const QString& program, const QStringList& arguments)
{
    const QStringList lines
        = roror::runToolOutput(program, arguments).value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A tool that fails or prints nothing gives an empty list, so every `value(i)` on it yields an
    // empty string.
    return lines.isEmpty() ? QStringList() : words(lines.last());
}

long long number(const std::optional<qint64>& value)
{
    // A figure the snapshot lacks prints as -1, so it stays apart from a real 0.
    return static_cast<long long>(value.value_or(-1));
}

int printFigures()
{
    // This first snapshot is dropped, so the figures compared come from a later, steady one, as
    // `main` also keeps the first apart.
    roror::LocalSystemStatus::snapshot();
    const roror::SystemReport report = roror::LocalSystemStatus::snapshot();

    std::printf("%-28s %20s %20s\n", "figure", "snapshot", "system tool");
    QStringList mem;
    QStringList swap;
    for (const QString& line : roror::runToolOutput(QStringLiteral("/usr/bin/free"), {QStringLiteral("-b")})
                                   .value_or(QString())
                                   .split(QLatin1Char('\n'))) {
        // In each row of `free -b`, word 1 is the total and word 2 the used amount, in bytes.
        if (line.startsWith(QLatin1String("Mem:")))
            mem = words(line);
        else if (line.startsWith(QLatin1String("Swap:")))
            swap = words(line);
    }
    const auto row = [](const char* name, long long ours, const QString& theirs) {
        std::printf("%-28s %20lld %20s\n", name, ours, qPrintable(theirs));
    };
    row("memory total (free)", number(report.memory->total), mem.value(1));
    row("memory used (free)", number(report.memory->used), mem.value(2));
    row("swap total (free)", number(report.memory->swapTotal), swap.value(1));
    row("swap used (free)", number(report.memory->swapUsed), swap.value(2));
    // With `pid=`, `ps` prints no header and one process per line, so the number of lines is the
    // process count.
    const QStringList ps
        = roror::runToolOutput(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid=")})
              .value_or(QString())
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    row("processes (ps)", number(report.procs), QString::number(ps.size()));

    QFile mounts(QStringLiteral("/proc/self/mounts"));
    const QString table = mounts.open(QIODevice::ReadOnly) ? QString::fromUtf8(mounts.readAll()) : QString();
    for (const roror::SystemReport::Disk& disk : report.disks.value_or(QList<roror::SystemReport::Disk>())) {
        const QString mount = disk.mount.value_or(QString());
        // `-B1` gives bytes. `--` keeps a mount path that starts with '-' from being read as an
        // option. The last line is the data row below df's header.
        const QStringList df = lastLine(
            QStringLiteral("/usr/bin/df"),
            {QStringLiteral("-B1"), QStringLiteral("--output=size,used,avail,pcent"), QStringLiteral("--"), mount});
        std::printf("volume %s (%s, %s%s)\n", qPrintable(mount), qPrintable(disk.device.value_or(QStringLiteral("?"))),
                    qPrintable(disk.fstype.value_or(QStringLiteral("?"))),
                    disk.external.value_or(false) ? ", external" : "");
        row("  size (df)", number(disk.total), df.value(0));
        row("  used (df)", number(disk.used), df.value(1));
        row("  available (df)", number(disk.available), df.value(2));
        // Printed with one decimal, or -1.0 when the snapshot has no percent; df's own column
        // keeps its '%' sign.
        std::printf("%-28s %20.1f %20s\n", "  percent (df)", disk.usedPercent.value_or(-1), qPrintable(df.value(3)));
        // Builds "device mount fstype " as `/proc/self/mounts` writes it, where a space in a path
        // appears as \040. For example, "/mnt/my disk" becomes "/mnt/my\040disk". The closing
        // space stops one type from matching a longer one that begins with it.
        const QString entry = disk.device.value_or(QString()) + QLatin1Char(' ')
            + QString(mount).replace(QLatin1Char(' '), QLatin1String("\\040")) + QLatin1Char(' ')
            + disk.fstype.value_or(QString()) + QLatin1Char(' ');
        std::printf("%-28s %20s\n", "  in the mount table", table.contains(entry) ? "yes" : "NO");
    }
    // Printed only when the snapshot carries proxy settings.
    if (report.proxy)
        std::printf("proxy: %s %s %s\n", report.proxy->enabled.value_or(false) ? "on" : "off",
                    qPrintable(report.proxy->type.value_or(QString())),
                    qPrintable(report.proxy->host.value_or(QString())));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--figures") == 0)
        return printFigures();
    // `atoi` gives 0 for text that is not a number, so `std::max` keeps at least one snapshot and
    // one `ps` run, and the means below never divide by zero.
    const int snapshots = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int psRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    // The first snapshot also gathers the once-per-process facts and the process table's first
    // reading; it is shown apart from the steady state the live page runs in.
    double before = processCPUSeconds();
    // The report of the last snapshot is kept for the process count printed below.
    roror::SystemReport report = roror::LocalSystemStatus::snapshot();
    const double first = processCPUSeconds() - before;

    double total = 0;
    for (int i = 0; i < snapshots; ++i) {
        before = processCPUSeconds();
        report = roror::LocalSystemStatus::snapshot();
        total += processCPUSeconds() - before;
    }
    const double perSnapshot = total / snapshots;

    double psTotal = 0;
    int psDone = 0;
    for (int i = 0; i < psRuns; ++i) {
        const double cpu = psRunCPUSeconds();
        // A failed run is left out of both the sum and the count, so the mean covers successful
        // runs only.
        if (cpu >= 0) {
            psTotal += cpu;
            ++psDone;
        }
    }

    std::printf("processes listed:              %lld\n", static_cast<long long>(report.procs.value_or(0)));
    std::printf("first snapshot CPU:            %.3f ms\n", first * 1e3);
    std::printf("snapshot CPU (mean of %d):     %.3f ms\n", snapshots, perSnapshot * 1e3);
    // Checked after the snapshot figures are printed, so those still show when `ps` cannot run.
    if (psDone == 0) {
        std::printf("ps: could not run /bin/ps\n");
        return 1;
    }
    const double psPer = psTotal / psDone;
    std::printf("ps -axo ... CPU (mean of %d):  %.3f ms\n", psDone, psPer * 1e3);
    // getrusage ticks can be coarse; a zero reading leaves the ratio undefined.
    if (psPer > 0)
        std::printf("ratio snapshot / ps:           %.2f\n", perSnapshot / psPer);
    else
        std::printf("ratio snapshot / ps:           n/a (ps CPU time below the clock's resolution)\n");
    // Mean CPU per snapshot over the 2 s period. For example, 4 ms per snapshot gives 0.004 / 2 ×
    // 100 = 0.2 %.
    std::printf("share of one core at a 2 s refresh: %.3f %%\n", perSnapshot / 2.0 * 100.0);
    return 0;
}
