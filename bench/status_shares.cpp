// CPU cost of one status snapshot with answering shares mounted, next to the same snapshot with
// none, in one run, for the whole process and for the snapshot's own thread: the share-free figure first, then with 3,
// then with 30 FUSE shares (mounted by tests/fixtures/status/fuse-shares.py). Counts this process's time and that of
// every process it started (the mount-look helper, or any child a look makes), so no look's cost is left out. Also how
// long the program takes to end while a share never answers.
//
// Must run inside a private mount namespace as root (bench/status_shares.sh sees to it).
// Usage: status_shares FUSE-SHARES-SCRIPT [snapshots=90]
//        status_shares --end-with-dead-share    (the timed end's own run; prints "ready")

#include "core/model/AppLocalization.h"
#include "core/status/LocalSystemStatus.h"
#include "platform/linux/LinuxStatusSource.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The window refreshes every 2 s and a share is looked at again after 5 s: both scaled down alike.
constexpr int refreshPeriodMs = 80;
constexpr int shareRefreshMs = 200;

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// This process, its ended children, and its live children's user + system time.
double treeCPUSeconds()
{
    rusage self{};
    rusage ended{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &ended);
    double total = seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(ended.ru_utime) + seconds(ended.ru_stime);
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After the name: state, ppid. The shares' servers are children too, but no part of the
        // program's cost.
        if (fields.size() < 2 || fields[1].toLongLong() != ::getpid() || line.contains("(python3)"))
            continue;
        // Every thread's run time in ns: finer than the clock ticks of stat.
        QDirIterator threads(it.filePath() + QStringLiteral("/task"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (threads.hasNext()) {
            QFile schedstat(threads.next() + QStringLiteral("/schedstat"));
            if (schedstat.open(QIODevice::ReadOnly))
                total += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        }
    }
    return total;
}

bool mounted(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(' ' + QFile::encodeName(path) + ' ');
}

struct Servers {
    QString script;
    QString folder;
    QList<QProcess*> running;
    QStringList mounts;

    bool add(const QString& mode, int count)
    {
        QStringList added;
        for (int i = 0; i < count; ++i) {
            const QString mount = folder + QStringLiteral("/share%1").arg(mounts.size() + i);
            QDir().mkpath(mount);
            added.append(mount);
        }
        auto* server = new QProcess;
        server->start(QStringLiteral("/usr/bin/python3"), QStringList{script, mode, QStringLiteral("-")} + added);
        running.append(server);
        mounts += added;
        QDeadlineTimer deadline(60000);
        for (const QString& mount : added) {
            while (!mounted(mount) && !deadline.hasExpired())
                QThread::msleep(20);
            if (!mounted(mount))
                return false;
        }
        return true;
    }
    ~Servers()
    {
        for (QProcess* server : running) {
            server->kill();
            server->waitForFinished(10000);
            delete server;
        }
        for (const QString& mount : mounts)
            ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    }
};

double threadCPUSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct SnapshotCPU {
    double tree = -1;   // the whole process and its helpers, per snapshot
    double thread = -1; // the snapshot's own thread alone, per snapshot
};

// CPU time of one steady snapshot, after a few that let every share be looked at once: the mean
// over a block of snapshots, the lowest of nine blocks (other work on the machine only adds). The
// snapshot thread's own time is the steadier figure: what runs beside it (the helper's looks, the
// proxy reading, the Trash measure) runs on other threads whose time a busy machine stretches.
SnapshotCPU snapshotCPU(int snapshots, qsizetype& listed)
{
    for (int i = 0; i < 5; ++i)
        roror::LocalSystemStatus::snapshot(QList<roror::SystemReport::ProcessInfo>{});
    constexpr int blocks = 9;
    const int block = std::max(1, snapshots / blocks);
    SnapshotCPU lowest;
    const auto keepLowest = [](double& kept, double value) { kept = kept < 0 ? value : std::min(kept, value); };
    for (int round = 0; round < blocks; ++round) {
        const double before = treeCPUSeconds();
        double thread = 0;
        for (int i = 0; i < block; ++i) {
            const double start = threadCPUSeconds();
            const auto report = roror::LocalSystemStatus::snapshot(QList<roror::SystemReport::ProcessInfo>{});
            thread += threadCPUSeconds() - start;
            listed = report.disks ? report.disks->size() : 0;
            // The Overview's 2-s refresh period, scaled down with the share refresh (see main).
            QThread::msleep(refreshPeriodMs);
        }
        keepLowest(lowest.tree, (treeCPUSeconds() - before) / block);
        keepLowest(lowest.thread, thread / block);
    }
    return lowest;
}

int endWithDeadShare()
{
    for (int i = 0; i < 3; ++i)
        roror::LocalSystemStatus::snapshot(QList<roror::SystemReport::ProcessInfo>{});
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    [[maybe_unused]] const char* got = std::fgets(line, sizeof line, stdin);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const roror::AppLocalization::LanguageScope language(roror::AppResolvedLanguage::english);
    if (argc > 1 && std::strcmp(argv[1], "--end-with-dead-share") == 0)
        return endWithDeadShare();
    if (argc < 2 || ::geteuid() != 0) {
        std::fprintf(stderr,
                     "usage (root, in a private mount namespace): status_shares FUSE-SHARES-SCRIPT [snapshots]\n");
        return 2;
    }
    const int snapshots = argc > 2 ? std::max(1, std::atoi(argv[2])) : 90;
    roror::LinuxStatusSource::Options options;
    options.probeLimits.shareRefreshMs = shareRefreshMs;
    roror::StatusSource::setCurrent(std::make_shared<roror::LinuxStatusSource>(options));
    QTemporaryDir folder;
    Servers servers{QString::fromLocal8Bit(argv[1]), folder.path(), {}, {}};

    qsizetype listed = 0;
    const auto print = [&](const char* what, const SnapshotCPU& cpu) {
        std::printf("%-10s %7.3f ms CPU per snapshot, %7.3f ms on its own thread (%lld volumes)\n", what,
                    cpu.tree * 1e3, cpu.thread * 1e3, static_cast<long long>(listed));
    };
    const SnapshotCPU none = snapshotCPU(snapshots, listed);
    print("no share:", none);
    if (!servers.add(QStringLiteral("answer"), 3))
        return 1;
    const SnapshotCPU three = snapshotCPU(snapshots, listed);
    print("3 shares:", three);
    if (!servers.add(QStringLiteral("answer"), 27))
        return 1;
    const SnapshotCPU thirty = snapshotCPU(snapshots, listed);
    print("30 shares:", thirty);
    std::printf("ratio 3 shares / none:   %.2fx, snapshot thread %.2fx (at most 1.3x)\n", three.tree / none.tree,
                three.thread / none.thread);
    std::printf("ratio 30 shares / none:  %.2fx, snapshot thread %.2fx (at most 2x)\n", thirty.tree / none.tree,
                thirty.thread / none.thread);

    // Ending with a share that never answers: the time from asking to end to the end.
    if (!servers.add(QStringLiteral("never"), 1))
        return 1;
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-with-dead-share")});
    QByteArray seen;
    while (!seen.contains("ready") && program.waitForReadyRead(60000))
        seen += program.readAll();
    QElapsedTimer clock;
    clock.start();
    program.write("quit\n");
    program.waitForFinished(60000);
    std::printf("ending with a dead share:  %lld ms\n", static_cast<long long>(clock.elapsed()));
    return 0;
}
