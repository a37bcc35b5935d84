// FUSE shares mounted in a private mount namespace, answering, never answering or flapping, read
// through the real status source and its helper: every share is shown whatever the count, a share
// that answers is shown whatever hangs before it, a home on a dead share holds no snapshot, and a
// program ended with dead shares leaves no process of ours and no copy of its memory.

#include "core/model/AppLocalization.h"
#include "core/status/LocalSystemStatus.h"
#include "platform/SettingsStore.h"
#include "platform/linux/LinuxStatusSource.h"
#include "base/MountLookHelper.h"
#include "base/MountProbes.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace roror;

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

// Why the shares cannot be mounted here, or nothing.
QString missingForShares()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse here");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import fusepy")}) != 0)
        return QStringLiteral("python3-fusepy is not installed (scripts/setup installs it)");
    return {};
}

#define ROROR_NEEDS_SHARES()                                                                                           \
    do {                                                                                                               \
        if (const QString missing = missingForShares(); !missing.isEmpty())                                            \
            GTEST_SKIP() << missing.toStdString();                                                                     \
    } while (false)

// FUSE servers for a set of mount points, stopped and unmounted at the end. Mounts in order: each
// set is mounted before the next one is started.
class Shares {
public:
    explicit Shares(const QString& folder)
        : m_folder(folder)
    {
    }
    ~Shares()
    {
        for (QProcess* server : m_servers) {
            server->kill();
            server->waitForFinished(10000);
            delete server;
        }
        for (const QString& mount : m_mounts)
            ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    }
    Shares(const Shares&) = delete;
    Shares& operator=(const Shares&) = delete;

    // Ends every server: what waits on their shares fails.
    void stop()
    {
        for (QProcess* server : m_servers) {
            server->kill();
            server->waitForFinished(10000);
        }
    }

    // `count` shares named stem0, stem1, ...; their mount paths.
    QStringList add(const QString& mode, const QString& stem, int count, const QString& control = QStringLiteral("-"))
    {
        QStringList mounts;
        for (int i = 0; i < count; ++i) {
            const QString mount = m_folder + QLatin1Char('/') + stem + QString::number(i);
            QDir().mkpath(mount);
            mounts.append(mount);
        }
        auto* server = new QProcess;
        server->setProcessChannelMode(QProcess::ForwardedChannels);
        server->start(python,
                      QStringList{test::fixturePath(QStringLiteral("status/fuse-shares.py")), mode, control} + mounts);
        m_servers.append(server);
        m_mounts += mounts;
        QDeadlineTimer deadline(60000); // only a server that never mounts runs into it
        for (const QString& mount : mounts) {
            while (!test::mounted(mount) && !deadline.hasExpired())
                QThread::msleep(20);
            EXPECT_TRUE(test::mounted(mount)) << mount.toStdString() << " was not mounted";
        }
        return mounts;
    }

private:
    QString m_folder;
    QList<QProcess*> m_servers;
    QStringList m_mounts;
};

// The real source, reading the real mount table through the helper, with a short answer limit.
struct RealSource {
    RealSource(int answerLimitMs = 1000, int shareRefreshMs = 5000)
    {
        LinuxStatusSource::Options options;
        options.probeLimits.answerLimitMs = answerLimitMs;
        options.probeLimits.shareRefreshMs = shareRefreshMs;
        LocalSystemStatus::resetStateForTesting();
        StatusSource::setCurrent(std::make_shared<LinuxStatusSource>(options));
    }
    ~RealSource() { StatusSource::setCurrent(nullptr); }
};

QStringList listedMounts(const SystemReport& report)
{
    QStringList mounts;
    for (const SystemReport::Disk& disk : report.disks.value_or(QList<SystemReport::Disk>()))
        mounts.append(disk.mount.value_or(QString()));
    return mounts;
}

// A snapshot as the Overview takes it, on a thread of its own and handed the language; none when
// it has not come within the budget (the thread is then left to whatever holds it; it ends with
// this process).
std::optional<QStringList> snapshotWithin(int budgetMs)
{
    auto promise = std::make_shared<std::promise<QStringList>>();
    std::future<QStringList> result = promise->get_future();
    std::thread([promise] {
        const AppLocalization::LanguageScope language(AppResolvedLanguage::english);
        promise->set_value(listedMounts(LocalSystemStatus::snapshot(QList<SystemReport::ProcessInfo>{})));
    }).detach();
    if (result.wait_for(std::chrono::milliseconds(budgetMs)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

// Snapshots until `done` says so, for a minute at most (a share's figures are kept a few seconds,
// and only a fault runs into the budget); the last one's mounts.
QStringList snapshotsUntil(const std::function<bool(const QStringList&)>& done)
{
    QStringList mounts;
    for (QDeadlineTimer budget(60000); !budget.hasExpired();) {
        const std::optional<QStringList> taken = snapshotWithin(60000);
        EXPECT_TRUE(taken.has_value()) << "a snapshot did not come";
        mounts = taken.value_or(QStringList());
        if (done(mounts))
            break;
        QThread::msleep(100);
    }
    return mounts;
}

QStringList missingFrom(const QStringList& listed, const QStringList& expected)
{
    QStringList missing;
    for (const QString& mount : expected) {
        if (!listed.contains(mount))
            missing.append(mount);
    }
    return missing;
}

} // namespace

TEST(MountedShares, ThirtyAnsweringSharesAreAllShown)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    Shares shares(env.outside());
    const QStringList mounts = shares.add(QStringLiteral("answer"), QStringLiteral("share"), 30);
    RealSource source;
    const QStringList listed
        = snapshotsUntil([&](const QStringList& now) { return missingFrom(now, mounts).isEmpty(); });
    const QStringList missing = missingFrom(listed, mounts);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of 30 shares never shown";
}

TEST(MountedShares, AShareMountedAfterTwentyDeadOnesIsShown)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    Shares shares(env.outside());
    const QStringList dead = shares.add(QStringLiteral("never"), QStringLiteral("dead"), 20);
    const QString last = shares.add(QStringLiteral("answer"), QStringLiteral("last"), 1).value(0);
    RealSource source;
    const QStringList listed = snapshotsUntil([&](const QStringList& now) { return now.contains(last); });
    EXPECT_TRUE(listed.contains(last)) << "the answering share is never shown: " << listed.join(' ').toStdString();
    EXPECT_TRUE(missingFrom(listed, dead).size() == dead.size()) << "a dead share is listed";
}

TEST(MountedShares, AShareThatFlapsIsLeftOutAndComesBack)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    const QString control = env.writeFile(env.outside() + QStringLiteral("/control"), "answer");
    Shares shares(env.outside());
    const QString flapping = shares.add(QStringLiteral("flap"), QStringLiteral("flap"), 1, control).value(0);
    const QStringList others = shares.add(QStringLiteral("answer"), QStringLiteral("share"), 3);
    RealSource source;
    const auto say = [&](const QByteArray& word) { env.writeFile(control, word); };

    for (int round = 0; round < 2; ++round) {
        QStringList listed = snapshotsUntil([&](const QStringList& now) { return now.contains(flapping); });
        EXPECT_TRUE(listed.contains(flapping)) << "round " << round << ": the answering share is not shown";
        say("hang");
        listed = snapshotsUntil([&](const QStringList& now) { return !now.contains(flapping); });
        EXPECT_FALSE(listed.contains(flapping)) << "round " << round << ": the silent share stays listed";
        EXPECT_TRUE(missingFrom(listed, others).isEmpty()) << "round " << round << ": the other shares went";
        say("answer");
    }
    EXPECT_TRUE(snapshotsUntil([&](const QStringList& now) { return now.contains(flapping); }).contains(flapping));
}

// The settings file, the Trash and the home folder itself on a share that never answers.
TEST(MountedShares, AHomeOnADeadShareHoldsNoSnapshot)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    Shares shares(env.outside());
    const QString dead = shares.add(QStringLiteral("never"), QStringLiteral("home"), 1).value(0);
    const QString settings = SettingsStore::filePath();
    SettingsStore::setFilePath(dead + QStringLiteral("/settings.ini"));
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(dead));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dead + QStringLiteral("/.local/share")));
    struct Restore {
        QString settings;
        QByteArray home;
        QByteArray data;
        ~Restore()
        {
            SettingsStore::setFilePath(settings);
            qputenv("HOME", home);
            qputenv("XDG_DATA_HOME", data);
        }
    } restore{settings, home, data};
    RealSource source;

    for (int i = 0; i < 3; ++i) {
        // The Overview takes one every 2 s; one held by the share never comes.
        const std::optional<QStringList> listed = snapshotWithin(20000);
        ASSERT_TRUE(listed.has_value()) << "snapshot " << i << " waited on the home's share";
        EXPECT_FALSE(listed->contains(dead));
    }
}

namespace {

// The threads of a process (1 when it cannot be read).
int threadsOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 1;
}

} // namespace

// The helper killed while two dead shares hold a thread of it each: those threads keep it (and its
// socket) until the shares answer, so it never says it ended. It is replaced, the answering share is
// listed again through the new one, and the old one is reaped once the dead shares let it go.
TEST(MountedShares, AHelperKilledDuringTwoStuckLooksIsReplaced)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    Shares dead(env.outside());
    dead.add(QStringLiteral("never"), QStringLiteral("dead"), 2);
    Shares live(env.outside());
    const QString answering = live.add(QStringLiteral("answer"), QStringLiteral("share"), 1).value(0);
    // Each snapshot looks at the answering share again.
    RealSource source(1000, 0);
    ASSERT_TRUE(snapshotsUntil([&](const QStringList& now) { return now.contains(answering); }).contains(answering));

    const qint64 killed = MountLookHelper::shared().helperPid();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    QElapsedTimer sinceKill;
    sinceKill.start();
    // Listed again in a snapshot taken after a look sent to the killed helper has run past its
    // answer limit (1 s): only a new helper can have answered it. The budget is the one the
    // Overview is held to.
    bool listed = false;
    for (QDeadlineTimer budget(10000); !listed && !budget.hasExpired(); QThread::msleep(100)) {
        const bool late = sinceKill.elapsed() > 2500;
        const std::optional<QStringList> taken = snapshotWithin(10000);
        ASSERT_TRUE(taken.has_value()) << "a snapshot did not come";
        listed = late && taken->contains(answering);
    }
    EXPECT_TRUE(listed) << "the answering share is not listed again after the helper was killed";
    const qint64 now = MountLookHelper::shared().helperPid();
    EXPECT_TRUE(now > 0 && now != killed) << "the killed helper was not replaced";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(killed)))
        << "the killed helper ended although the dead shares hold its threads";

    // The dead shares let go: the killed helper ends and is reaped.
    dead.stop();
    bool gone = false;
    for (QDeadlineTimer budget(30000); !gone && !budget.hasExpired(); QThread::msleep(50))
        gone = !QFileInfo::exists(QStringLiteral("/proc/%1").arg(killed));
    EXPECT_TRUE(gone) << "the killed helper is never reaped";
}

// One share bound at 1,100 paths stops answering, beside another dead share: it holds one of the
// helper's threads, not one per path, and the answering share is shown throughout.
TEST(MountedShares, ADeadShareBoundAtManyPathsHoldsOneLook)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    const QString control = env.writeFile(env.outside() + QStringLiteral("/control"), "answer");
    Shares shares(env.outside());
    const QString bound = shares.add(QStringLiteral("flap"), QStringLiteral("bound"), 1, control).value(0);
    QStringList paths{bound};
    struct Detached {
        QStringList* paths;
        ~Detached()
        {
            for (const QString& path : std::as_const(*paths))
                ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        }
    } detached{&paths};
    for (int i = 0; i < 1100; ++i) {
        const QString path = env.outside() + QStringLiteral("/bind/") + QString::number(i);
        QDir().mkpath(path);
        ASSERT_EQ(::mount(QFile::encodeName(bound).constData(), QFile::encodeName(path).constData(), nullptr, MS_BIND,
                          nullptr),
                  0)
            << path.toStdString() << ": " << std::strerror(errno);
        paths.append(path);
    }
    const QString dead = shares.add(QStringLiteral("never"), QStringLiteral("dead"), 1).value(0);
    const QString answering = shares.add(QStringLiteral("answer"), QStringLiteral("share"), 1).value(0);
    env.writeFile(control, "hang");

    // A look out for 50 ms no longer takes a place: every call may start looks at new paths.
    LinuxStatusSource::Options options;
    options.probeLimits = {50, 50, 16, 0};
    LinuxStatusSource source(options);
    const auto listing = [&] {
        QStringList mounts;
        for (const VolumeReading& volume :
             test::endsWithinBudget<QList<VolumeReading>>([&] { return source.volumes(); }, "a volume listing"))
            mounts.append(volume.mountPath);
        return mounts;
    };
    // Every path of the dead share is offered a place many times over.
    QStringList last;
    for (int call = 0; call < 100; ++call)
        last = listing();
    // A share's look is judged against 50 ms here: on a busy machine the answering one may miss a
    // listing, but it must come.
    for (QDeadlineTimer budget(30000); !last.contains(answering) && !budget.hasExpired(); QThread::msleep(50))
        last = listing();
    EXPECT_TRUE(last.contains(answering)) << "the answering share is not shown";
    EXPECT_TRUE(missingFrom(last, paths + QStringList{dead}).size() == paths.size() + 1) << "a dead path is listed";
    const qint64 helper = MountLookHelper::shared().helperPid();
    ASSERT_GT(helper, 0);
    // The two dead shares, the answering one, the helper's own: a few, however many paths.
    EXPECT_LE(threadsOf(helper), 8) << "the helper's threads are held by the paths of one share";
}

namespace {

const char* const loopVariable = "ROROR_TEST_SNAPSHOT_LOOP";

qint64 parentOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return 0;
}

// The processes running one of `programs` (by their executable), this one and those that started
// it (the same test program outside the namespace) left out.
// The processes running one of `programs` that carry `marker` in their environment: those the
// program started, not other runs of the same test binary beside this one.
QList<qint64> processesOf(const QStringList& programs, const QByteArray& marker)
{
    QSet<qint64> ancestors;
    for (qint64 pid = ::getpid(); pid > 1; pid = parentOf(pid))
        ancestors.insert(pid);
    QList<qint64> found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool number = false;
        const qint64 pid = it.fileName().toLongLong(&number);
        if (!number || ancestors.contains(pid))
            continue;
        const QString exe = QFileInfo(it.filePath() + QStringLiteral("/exe")).symLinkTarget();
        if (!programs.contains(exe))
            continue;
        QFile environment(it.filePath() + QStringLiteral("/environ"));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(marker))
            found.append(pid);
    }
    return found;
}

// The children of a process with their resident memory in KiB.
QHash<qint64, qint64> childrenMemory(qint64 parent)
{
    QHash<qint64, qint64> found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QFile status(it.filePath() + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 ppid = -1;
        qint64 resident = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                ppid = line.mid(5).trimmed().toLongLong();
            else if (line.startsWith("VmRSS:"))
                resident = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        if (ppid == parent)
            found.insert(it.fileName().toLongLong(), resident);
    }
    return found;
}

// The program's side: 256 MiB of its own, snapshots until asked to end.
void snapshotLoop()
{
    test::TestEnv env;
    QByteArray held(256 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < held.size(); i += 4096)
        held[i] = static_cast<char>(i);
    RealSource source;
    for (int i = 0; i < 4; ++i) {
        const SystemReport report = LocalSystemStatus::snapshot(QList<SystemReport::ProcessInfo>{});
        std::printf("snapshot %lld\n", static_cast<long long>(listedMounts(report).size()));
        std::fflush(stdout);
    }
    std::printf("ready %d\n", held.at(4096));
    std::fflush(stdout);
    char line[64];
    [[maybe_unused]] const char* got = std::fgets(line, sizeof line, stdin);
}

} // namespace

TEST(MountedShares, AProgramEndedWithDeadSharesLeavesNothing)
{
    if (qEnvironmentVariableIsSet(loopVariable)) {
        snapshotLoop();
        return;
    }
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    Shares shares(env.outside());
    shares.add(QStringLiteral("never"), QStringLiteral("dead"), 3);
    const QString helper = mountLookHelperPath();
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString token = QStringLiteral("%1-%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch());
    environment.insert(QString::fromLatin1(loopVariable), token);
    const QByteArray marker = QByteArray(loopVariable) + '=' + token.toLatin1();
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=MountedShares.AProgramEndedWithDeadSharesLeavesNothing")});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray seen;
    QDeadlineTimer deadline(120000); // only a program that hangs runs into it
    while (!seen.contains("ready") && !deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        seen += program.readAll();
    }
    ASSERT_TRUE(seen.contains("ready")) << seen.toStdString();

    // What looks at the dead shares keeps memory of its own, not a copy of the program's 256 MiB.
    const QHash<qint64, qint64> children = childrenMemory(program.processId());
    for (auto it = children.begin(); it != children.end(); ++it)
        EXPECT_LT(it.value(), 64 * 1024) << "process " << it.key() << " holds " << it.value() << " KiB";

    const QStringList ours{QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(),
                           QFileInfo(helper).canonicalFilePath()};
    ASSERT_TRUE(processesOf(ours, marker).contains(program.processId())) << "the program is not told by its marker";
    program.write("quit\n");
    ASSERT_TRUE(program.waitForFinished(60000));
    // Gone at once in practice; the budget is one a busy machine holds.
    QList<qint64> left = processesOf(ours, marker);
    for (QDeadlineTimer gone(10000); !left.isEmpty() && !gone.hasExpired(); left = processesOf(ours, marker))
        QThread::msleep(50);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " processes of ours outlived the program";
}

namespace {

const char* const settingsTool = "/usr/bin/gsettings";

// GNOME's settings tool as this namespace sees it: `script` bound over the real one (mode 0755), or a
// file that cannot be run (the tool not installed).
class FakeSettingsTool {
public:
    FakeSettingsTool(const test::TestEnv& env, const QByteArray& script, bool runnable = true)
    {
        const QString file = env.writeFile(env.outside() + QStringLiteral("/gsettings"), script);
        QFile::setPermissions(file,
                              runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                       : QFile::ReadOwner | QFile::WriteOwner);
        m_bound = ::mount(QFile::encodeName(file).constData(), settingsTool, nullptr, MS_BIND, nullptr) == 0;
        EXPECT_TRUE(m_bound) << "the settings tool could not be replaced";
    }
    ~FakeSettingsTool()
    {
        if (m_bound)
            ::umount2(settingsTool, MNT_DETACH);
    }
    FakeSettingsTool(const FakeSettingsTool&) = delete;
    FakeSettingsTool& operator=(const FakeSettingsTool&) = delete;

private:
    bool m_bound = false;
};

// The children of this process whose command line holds `marker`: the tools it started that still run.
int toolsRunning(const QByteArray& marker)
{
    int count = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool number = false;
        const qint64 pid = it.fileName().toLongLong(&number);
        if (!number || parentOf(pid) != ::getpid())
            continue;
        QFile command(it.filePath() + QStringLiteral("/cmdline"));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(marker))
            ++count;
    }
    return count;
}

// The session's desktop and proxy variables for a test, restored at the end.
struct DesktopSession {
    explicit DesktopSession(const QByteArray& desktop, const QString& home, const QString& systemConfig)
    {
        for (const char* name :
             {"all_proxy", "ALL_PROXY", "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "GSETTINGS_BACKEND", "DCONF_PROFILE"})
            set(name, std::nullopt);
        set("XDG_CURRENT_DESKTOP", desktop);
        set("HOME", QFile::encodeName(home));
        set("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        set("XDG_CONFIG_DIRS", QFile::encodeName(systemConfig));
    }
    ~DesktopSession()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }
    void set(const char* name, const std::optional<QByteArray>& value)
    {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
};

// A snapshot as the Overview takes it, on a thread of its own; none when it has not come within
// the budget (one held by a share never comes).
std::optional<SystemReport> reportWithin(int budgetMs)
{
    auto promise = std::make_shared<std::promise<SystemReport>>();
    std::future<SystemReport> result = promise->get_future();
    std::thread([promise] {
        const AppLocalization::LanguageScope language(AppResolvedLanguage::english);
        promise->set_value(LocalSystemStatus::snapshot(QList<SystemReport::ProcessInfo>{}));
    }).detach();
    if (result.wait_for(std::chrono::milliseconds(budgetMs)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

QString proxyText(const std::optional<SystemReport::Proxy>& proxy)
{
    if (!proxy)
        return QStringLiteral("unknown");
    return QStringLiteral("%1 %2 %3")
        .arg(proxy->enabled.value_or(false) ? 1 : 0)
        .arg(proxy->type.value_or(QString()), proxy->host.value_or(QString()));
}

// Snapshots at a refresh's pace: each must come (the budget only tells one that never does), and
// the stuck settings tools are counted after them.
void snapshotsKeepComing(int count, const QByteArray& marker, const std::optional<QString>& proxy, const char* phase)
{
    for (int i = 0; i < count; ++i) {
        const std::optional<SystemReport> report = reportWithin(20000);
        ASSERT_TRUE(report.has_value()) << phase << ": snapshot " << i << " waited on a share";
        if (proxy) {
            EXPECT_EQ(proxyText(report->proxy), *proxy) << phase << ": snapshot " << i;
        }
        QThread::msleep(100);
    }
    EXPECT_LE(toolsRunning(marker), 1) << phase << ": a settings tool was started again while one hangs";
}

} // namespace

// The home, its settings and KDE's settings file on a share that stops answering while the Overview
// takes snapshots: they keep coming and show the proxy read before, whichever desktop's settings
// were being read when the share went.
TEST(MountedShares, AHomeWhoseShareDiesHoldsNoSnapshotAndKeepsTheProxyRead)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    const struct {
        const char* what;
        QByteArray desktop;
        QByteArray tool;
        bool runnable;
        const char* proxy;
    } cases[] = {
        {"GNOME: the settings database", "GNOME",
         "#!/bin/sh\nprintf '%s\\n' \"org.gnome.system.proxy mode 'manual'\" "
         "\"org.gnome.system.proxy.http host 'g.example.test'\" \"org.gnome.system.proxy.http port 3128\"\n",
         true, "1 HTTP g.example.test"},
        {"KDE: kioslaverc", "KDE", "#!/bin/sh\nexit 1\n", false, "1 HTTP k.example.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestEnv env;
        const QString control = env.writeFile(env.outside() + QStringLiteral("/control"), "answer");
        const QString system = env.makeDir(env.outside() + QStringLiteral("/xdg"));
        env.writeFile(system + QStringLiteral("/kioslaverc"),
                      "[Proxy Settings]\nProxyType=1\nhttpProxy=http://k.example.test:3128\n");
        Shares shares(env.outside());
        const QString home = shares.add(QStringLiteral("flap"), QStringLiteral("home"), 1, control).value(0);
        const DesktopSession session(c.desktop, home, system);
        const FakeSettingsTool tool(env, c.tool, c.runnable);
        const QByteArray marker = settingsTool;
        RealSource source;

        // The reading only has to come.
        QString shown;
        for (QDeadlineTimer budget(60000); shown != QLatin1String(c.proxy) && !budget.hasExpired();) {
            const std::optional<SystemReport> report = reportWithin(20000);
            ASSERT_TRUE(report.has_value()) << "a snapshot did not come while the share answers";
            shown = proxyText(report->proxy);
        }
        ASSERT_EQ(shown, QLatin1String(c.proxy));

        env.writeFile(control, "hang");
        snapshotsKeepComing(20, marker, QString::fromLatin1(c.proxy), "the home's share dead");
    }
}

// Two stuck at once: GNOME's settings tool hangs in a share that never answers (a kill cannot end
// it), then the home's share dies too. Snapshots keep coming, and the tool is not started again
// while it hangs.
TEST(MountedShares, AHangingSettingsToolAndADeadHomeAtOnce)
{
    ROROR_IN_PRIVATE_MOUNTS();
    ROROR_NEEDS_SHARES();
    test::TestEnv env;
    const QString control = env.writeFile(env.outside() + QStringLiteral("/control"), "answer");
    Shares shares(env.outside());
    const QString home = shares.add(QStringLiteral("flap"), QStringLiteral("home"), 1, control).value(0);
    const QString dead = shares.add(QStringLiteral("never"), QStringLiteral("tool"), 1).value(0);
    const DesktopSession session("X-Test", home, env.makeDir(env.outside() + QStringLiteral("/xdg")));
    // The marker names the file the tool waits on: only our own tools carry it.
    const QString waitedOn = dead + QStringLiteral("/settings-%1").arg(::getpid());
    const FakeSettingsTool tool(env, "#!/bin/sh\nexec cat '" + QFile::encodeName(waitedOn) + "'\n");
    const QByteArray marker = QFile::encodeName(waitedOn);
    RealSource source;

    snapshotsKeepComing(20, marker, std::nullopt, "the settings tool hangs");
    env.writeFile(control, "hang");
    snapshotsKeepComing(20, marker, std::nullopt, "the settings tool hangs and the home's share is dead");
}
