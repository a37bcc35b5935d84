/*
 * Provides test helpers that need root and a private mount namespace. runInPrivateMounts runs the
 * current test again under unshare, with a marker variable set. In that child it answers `inside`,
 * so the test can mount a tmpfs, fill its bytes or inodes, or mount a FUSE share that never
 * answers. The parent allows up to 240 s. If the child hangs, the parent reads every thread's
 * kernel wait from /proc, kills the whole process tree and reports the wait. stop() kills the FUSE
 * server before lazily unmounting.
 */
#include "tests/support/PrivateMounts.h"

#include "platform/linux/LinuxProcfs.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace roror::test {

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    // Reads at most 8192 bytes; a process or thread that has already gone gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.read(8192)).trimmed() : QString();
}

// `root` and every process below it, parents first.
QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    // Builds a map from parent pid to child pids out of every numeric /proc entry's stat; entries
    // whose stat cannot be parsed are left out.
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray text = fileText(QStringLiteral("/proc/%1/stat").arg(pid)).toLocal8Bit();
        if (const auto stat = LinuxProcfs::parseProcessStat(std::string_view(text.constData(), size_t(text.size()))))
            children[stat->ppid].append(pid);
    }
    QList<qint64> tree{root};
    // The list grows while it is walked, so each added child's own children are appended in turn.
    // Example: root 10 with children 11 and 12, and 13 under 11, gives [10, 11, 12, 13].
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree.at(i));
    return tree;
}

// Each thread's name, state, kernel wait and kernel stack. No debugger: attaching stops every
// thread, and one waiting on a share that never answers never stops.
QString threadWaits(const QList<qint64>& tree)
{
    QString report;
    for (const qint64 pid : tree) {
        report += QStringLiteral("process %1: %2\n")
                      .arg(pid)
                      .arg(fileText(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace(QChar(0), QChar(' ')));
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString task = tasks + QLatin1Char('/') + tid;
            const QByteArray text = fileText(task + QStringLiteral("/stat")).toLocal8Bit();
            const auto stat = LinuxProcfs::parseProcessStat(std::string_view(text.constData(), size_t(text.size())));
            // When a thread's stat cannot be parsed, its name and state are left empty, but its
            // wchan, syscall and stack are still reported.
            report += QStringLiteral("  thread %1 %2 state %3 waits in %4 (system call: %5)\n%6\n")
                          .arg(tid, stat ? stat->comm : QString(),
                               stat ? QString(QChar::fromLatin1(stat->state)) : QString(),
                               fileText(task + QStringLiteral("/wchan")), fileText(task + QStringLiteral("/syscall")),
                               fileText(task + QStringLiteral("/stack")));
        }
    }
    return report;
}

const char* const insideMark = "ROROR_TEST_IN_PRIVATE_MOUNTS";
const QString unshare = QStringLiteral("/usr/bin/unshare");

QStringList namespaceArguments()
{
    return {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
}

} // namespace

PrivateMounts runInPrivateMounts(QString* why)
{
    // The child inherits the marker from the parent's environment, so it goes on to run the test
    // body instead of starting another child.
    if (qEnvironmentVariableIsSet(insideMark))
        return PrivateMounts::inside;
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root to mount a small file system in a private mount namespace");
        return PrivateMounts::unavailable;
    }
    // A trial unshare of /bin/true shows whether a mount namespace can be made here before the
    // test is run again.
    if (QProcess::execute(unshare, namespaceArguments() << QStringLiteral("/bin/true")) != 0) {
        *why = QStringLiteral("no private mount namespace here (unshare --mount failed)");
        return PrivateMounts::unavailable;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name
        = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideMark), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this binary, filtered to the one current test, inside a new mount namespace
    // whose mounts are private.
    child.start(unshare,
                namespaceArguments() << QCoreApplication::applicationFilePath()
                                     << QStringLiteral("--gtest_filter=") + name);
    // Not a timing check: only a hung child ends here.
    const bool ended = child.waitForFinished(240000);
    QString output = QString::fromLocal8Bit(child.readAll());
    if (!ended) {
        // What each thread of the hung test waits on, before its processes are ended: a hang seen
        // once in many runs can then be read from the log.
        const QList<qint64> tree = processTree(child.processId());
        const QString waits = threadWaits(tree);
        // Every process in the tree is killed, not only unshare itself, so the test process stuck
        // on the share also ends and output can be read.
        for (const qint64 pid : tree)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        child.waitForFinished(10000);
        output += QString::fromLocal8Bit(child.readAll());
        ADD_FAILURE() << "the test in the private mount namespace did not end; its threads:\n" << waits.toStdString();
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Requiring gtest's line for one passed test, and not only exit code 0, also fails a child
    // whose filter matched nothing or whose test was skipped.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return PrivateMounts::ranChild;
}

QString mountTmpfs(const QString& folder, const QString& options)
{
    QDir().mkpath(folder);
    // nosuid and nodev are set on the mount; on failure the result is strerror's text, and on
    // success it is an empty string.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.toUtf8().constData())
        != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

void fillBytes(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until write stops making progress, which is when the file system is
    // full; the filler file stays in place to keep the space taken.
    while (::write(fd, block.constData(), block.size()) > 0) { }
    ::close(fd);
}

int fillInodes(const QString& folder)
{
    int made = 0;
    for (;;) {
        // O_EXCL with names counting up from 0 makes a fresh empty file on each pass. The first
        // open that fails, normally once the file system has no inodes left, ends the loop and
        // returns how many files were made.
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/inode-%1").arg(made)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return made;
        ::close(fd);
        ++made;
    }
}

NeverAnsweringShare::NeverAnsweringShare(const QString& folder)
    : m_folder(folder)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_error = QStringLiteral("no /dev/fuse here");
        return;
    }
    // Importing the module is a cheap check that the server script can run at all.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import fusepy")})
        != 0) {
        m_error = QStringLiteral("python3-fusepy is not installed (scripts/setup installs it)");
        return;
    }
    QDir().mkpath(folder);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {fixturePath(QStringLiteral("status/never-answering-fuse.py")), folder});
    // The mount table says when the share is there; nothing here looks at the share itself.
    const QByteArray listed = ' ' + QFile::encodeName(folder) + ' ';
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (table.open(QIODevice::ReadOnly) && table.readAll().contains(listed))
            return;
        // Waiting for the server to finish doubles as a 50 ms pause, and it also ends the loop
        // early if the server exits.
        m_server.waitForFinished(50);
    }
    // The channels are merged, so this carries whatever the server printed, including a Python
    // traceback.
    m_error = QStringLiteral("the FUSE server did not mount: ") + QString::fromLocal8Bit(m_server.readAll());
}

NeverAnsweringShare::~NeverAnsweringShare()
{
    stop();
}

void NeverAnsweringShare::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

} // namespace roror::test
