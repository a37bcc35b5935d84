#include "platform/SettingsStore.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::test {
namespace {

// Whether the copy comes to hold `value` for `key` within a budget far past what it needs.
bool copyComesToHold(const QString& key, const QString& value)
{
    QElapsedTimer clock;
    clock.start();
    while (SettingsStore::value(key).toString() != value && clock.elapsed() < 10000)
        QThread::msleep(10);
    return SettingsStore::value(key).toString() == value;
}

// Another program's shell commands, run in `folder`.
void inShell(const QString& folder, const QString& script)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(shell.waitForFinished(20000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
}

// The store moved to `path` for one test, and back to the test's own file at the end.
struct RedirectedStore {
    explicit RedirectedStore(const QString& path)
    {
        SettingsStore::setFilePath(path);
        SettingsStore::followFileChanges();
    }
    ~RedirectedStore() { SettingsStore::setFilePath(env.settingsPath()); }
    TestEnv env;
};

// On a new account the settings folder is not there when the program starts; the copy takes
// another process's saves once the folder is made, by that process or by a save of ours.
TEST(SettingsCopyFollows, AFolderThatIsMadeAfterTheStart)
{
    const struct {
        const char* name;
        bool ourSaveFirst;
    } cases[] = {{"another process makes the folder", false}, {"our own save makes the folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/config/roror");
        const RedirectedStore store(folder + QStringLiteral("/settings.ini"));
        ASSERT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/config")));
        if (c.ourSaveFirst) {
            ASSERT_EQ(SettingsStore::write({{QStringLiteral("showHealthAura"), false}}), std::nullopt);
        }
        inShell(root.path(),
                QStringLiteral("mkdir -p config/roror && printf '[General]\\nlanguage=chinese\\n' > "
                               "config/roror/new.ini && mv config/roror/new.ini config/roror/settings.ini"));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("language"), QStringLiteral("chinese")));
        inShell(root.path(), QStringLiteral("printf '[General]\\nlanguage=english\\n' > config/roror/settings.ini"));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("language"), QStringLiteral("english")));
    }
}

// Restoring a backup or a dotfile manager puts a new folder where the old one was.
TEST(SettingsCopyFollows, AFolderReplacedByAnother)
{
    QTemporaryDir root;
    const RedirectedStore store(root.path() + QStringLiteral("/cfg/settings.ini"));
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("round"), QStringLiteral("1")}}), std::nullopt);
    ASSERT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("1")));
    inShell(root.path(),
            QStringLiteral("mv cfg cfg.old && mkdir cfg && printf '[General]\\nround=2\\n' > cfg/settings.ini"));
    EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("2")));
    // And the changes after it, in place and by a rename.
    inShell(root.path(), QStringLiteral("printf '[General]\\nround=3\\n' > cfg/settings.ini"));
    EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("3")));
    inShell(root.path(), QStringLiteral("printf '[General]\\nround=4\\n' > cfg/n && mv cfg/n cfg/settings.ini"));
    EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("4")));
    // The old folder is no longer the settings'.
    inShell(root.path(), QStringLiteral("printf '[General]\\nround=old\\n' > cfg.old/settings.ini"));
    inShell(root.path(), QStringLiteral("printf '[General]\\nround=5\\n' > cfg/settings.ini"));
    EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("5")));
}

// Same-size saves in a row: on a file system that keeps whole seconds only their contents tell them
// apart. Each save is in the copy as soon as it returns.
void expectSameSizeSavesShown(const QString& folder)
{
    const RedirectedStore store(folder + QStringLiteral("/roror/settings.ini"));
    QStringList stale;
    for (int round = 0; round < 6; ++round) {
        const QString value = QStringLiteral("value-%1").arg(round);
        ASSERT_EQ(SettingsStore::write({{QStringLiteral("round"), value}}), std::nullopt);
        const QString shown = SettingsStore::value(QStringLiteral("round")).toString();
        if (shown != value)
            stale.append(value + QStringLiteral(" shown as ") + shown);
    }
    EXPECT_TRUE(stale.isEmpty()) << stale.size()
                                 << " of 6 saves were not shown, first: " << stale.value(0).toStdString();
}

TEST(SettingsCopyFollows, SameSizeSavesOnAFileSystemWithWholeSecondTimes)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("disk.img"));
    const QString mounted = dir.filePath(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    // ext2 with 128-byte inodes keeps times in whole seconds, as vfat and some shares do.
    QString why;
    QProcess make;
    make.start(QStringLiteral("mkfs.ext2"),
               {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image,
                QStringLiteral("4M")});
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        why = QStringLiteral("mkfs.ext2 failed: ") + QString::fromLocal8Bit(make.readAllStandardError());
    if (why.isEmpty()) {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, mounted});
        if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            why = QStringLiteral("the loop mount failed: ") + QString::fromLocal8Bit(mount.readAllStandardError());
    }
    if (!why.isEmpty())
        GTEST_SKIP() << "no file system with whole-second times could be mounted: " << why.toStdString();
    expectSameSizeSavesShown(mounted);
    ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
}

// Another program writes the file in place and puts its old time back (`cp -p`, `rsync -t`).
TEST(SettingsCopyFollows, AWriteInPlaceThatKeepsTheOldTime)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/roror/settings.ini");
    const RedirectedStore store(path);
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("language"), QStringLiteral("chinese")}}), std::nullopt);
    ASSERT_TRUE(copyComesToHold(QStringLiteral("language"), QStringLiteral("chinese")));
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QByteArray bytes = "[General]\nlanguage=english\n";
    ASSERT_EQ(bytes.size(), before.st_size);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    EXPECT_TRUE(copyComesToHold(QStringLiteral("language"), QStringLiteral("english")));
}

// A save by rename on a network file system leaves no file for a moment; the copy does not
// announce every setting gone (the window would flash the defaults) when the file is back soon.
// A file really removed still counts as gone.
TEST(SettingsCopyFollows, AFileAbsentForAMomentDuringASave)
{
    const struct {
        const char* name;
        const char* away;
    } cases[] = {{"removed, then the new one renamed in", "rm cfg/settings.ini"},
                 {"renamed away, then the new one renamed in", "mv cfg/settings.ini cfg/settings.old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const RedirectedStore store(root.path() + QStringLiteral("/cfg/settings.ini"));
        ASSERT_EQ(SettingsStore::write({{QStringLiteral("language"), QStringLiteral("chinese")}}), std::nullopt);
        ASSERT_TRUE(copyComesToHold(QStringLiteral("language"), QStringLiteral("chinese")));
        // The writer's new file comes first, then the old one goes; the new one takes its place a
        // while after the follower's first look.
        QProcess writer;
        writer.setWorkingDirectory(root.path());
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("printf '[General]\\nlanguage=chinese\\nround=2\\n' > cfg/new.ini && %1 && "
                                     "sleep 0.25 && mv cfg/new.ini cfg/settings.ini")
                          .arg(QLatin1String(c.away))});
        ASSERT_TRUE(writer.waitForStarted(20000));
        QStringList shown;
        QElapsedTimer clock;
        clock.start();
        while (SettingsStore::value(QStringLiteral("round")).toString() != QLatin1String("2")
               && clock.elapsed() < 10000) {
            const QString now = SettingsStore::value(QStringLiteral("language")).toString();
            if (shown.isEmpty() || shown.last() != now)
                shown.append(now);
            QThread::msleep(1);
        }
        ASSERT_TRUE(writer.waitForFinished(20000));
        EXPECT_EQ(SettingsStore::value(QStringLiteral("round")).toString(), QStringLiteral("2"));
        EXPECT_EQ(shown, QStringList{QStringLiteral("chinese")})
            << "the copy showed in turn: " << shown.join(QStringLiteral(", ")).toStdString();
        inShell(root.path(), QStringLiteral("rm cfg/settings.ini"));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("language"), QString()));
    }
}

// A settings path with a link on its way (a ~/.config that is a link, kept by a dotfile manager):
// the link pointed elsewhere while the program runs is followed, and so are the changes after it.
TEST(SettingsCopyFollows, ALinkOnTheWayPointedElsewhere)
{
    const struct {
        const char* name;
        const char* setUp;
        const char* repoint;
    } cases[] = {
        {"the configuration folder is a link", "ln -s ../a home/.config", "ln -sfn ../b home/.config"},
        {"the settings' own folder is a link", "mkdir home/.config && ln -s ../../a/roror home/.config/roror",
         "ln -sfn ../../b/roror home/.config/roror"},
        {"a link to a link", "ln -s a chosen && ln -s ../chosen home/.config", "ln -sfn b chosen"},
        {"the link removed and made again", "ln -s ../a home/.config", "rm home/.config && ln -s ../b home/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        inShell(
            root.path(),
            QStringLiteral("mkdir -p home a/roror b/roror && printf '[General]\\nround=1\\n' > a/roror/settings.ini "
                           "&& printf '[General]\\nround=2\\n' > b/roror/settings.ini && %1")
                .arg(QLatin1String(c.setUp)));
        const RedirectedStore store(root.path() + QStringLiteral("/home/.config/roror/settings.ini"));
        ASSERT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("1")));
        inShell(root.path(), QLatin1String(c.repoint));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("2")));
        inShell(root.path(), QStringLiteral("printf '[General]\\nround=3\\n' > b/roror/settings.ini"));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("3")));
        // The old target is no longer the settings'.
        inShell(root.path(), QStringLiteral("printf '[General]\\nround=old\\n' > a/roror/settings.ini"));
        inShell(root.path(), QStringLiteral("printf '[General]\\nround=4\\n' > b/roror/settings.ini"));
        EXPECT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("4")));
    }
}

// Bytes in use by the process's allocator.
size_t bytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// When this test program was loaded.
const QDateTime programStart = QDateTime::currentDateTime();

// The temporary folder moved to a folder of the test's own, whose entries are counted as they are
// made, and so are those made in a folder of the store's that this program made there before.
struct WatchedTemporaryFolder {
    WatchedTemporaryFolder()
        : before(qgetenv("TMPDIR"))
    {
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const QDir earlier(QDir::tempPath());
        for (const QFileInfo& made :
             earlier.entryInfoList({QStringLiteral("roror-settings-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (made.birthTime().isValid() ? made.birthTime() >= programStart : made.lastModified() >= programStart)
                ::inotify_add_watch(watch, QFile::encodeName(made.filePath()).constData(), IN_CREATE | IN_MOVED_TO);
        }
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        ::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~WatchedTemporaryFolder()
    {
        ::close(watch);
        if (before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }
    // The names made in the folder since the last call.
    QStringList made()
    {
        QStringList names;
        alignas(struct inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0)
                    names.append(QString::fromLocal8Bit(event->name));
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return names;
    }
    QTemporaryDir folder;
    QByteArray before;
    int watch = -1;
};

// Another program rewrites a large settings file again and again: each read costs a small multiple
// of the file, held no longer than the read, and writes nothing to the temporary folder; nor does
// the store leave anything there.
TEST(SettingsCopyFollows, ALargeFileRewrittenAgainAndAgain)
{
    WatchedTemporaryFolder temporary;
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/roror/settings.ini");
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/roror")));
    // What the store itself leaves in the temporary folder, beside the test's own folders.
    const auto leftThere = [&] {
        return QDir(temporary.folder.path())
            .entryList({QStringLiteral("roror*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    constexpr qsizetype large = qsizetype(8) << 20;
    const auto rewrite = [&](int round) {
        QByteArray bytes = "[General]\nround=" + QByteArray::number(round) + "\nlarge=";
        bytes += QByteArray(large, static_cast<char>('a' + round));
        bytes += '\n';
        QFile next(path + QStringLiteral(".new"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        ASSERT_EQ(next.write(bytes), bytes.size());
        next.close();
        ASSERT_EQ(::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()), 0);
    };
    rewrite(0);
    const RedirectedStore store(path);
    ASSERT_TRUE(copyComesToHold(QStringLiteral("round"), QStringLiteral("0")));
    EXPECT_EQ(leftThere(), QStringList());
    temporary.made();
    size_t afterFirst = 0;
    for (int round = 1; round <= 6; ++round) {
        rewrite(round);
        ASSERT_TRUE(copyComesToHold(QStringLiteral("round"), QString::number(round)));
        ASSERT_EQ(SettingsStore::value(QStringLiteral("large")).toString().size(), large);
        if (round == 1)
            afterFirst = bytesInUse();
    }
    EXPECT_EQ(temporary.made(), QStringList()) << "copies were written to the temporary folder";
    const size_t grown = bytesInUse() > afterFirst ? bytesInUse() - afterFirst : 0;
    EXPECT_LT(grown, static_cast<size_t>(2 * large))
        << "five rewrites later the process holds " << (grown >> 20) << " MiB more";

    // A save of a hand-edited file whose key QSettings cannot look up by name reads it apart, in a
    // folder of its own that does not stay.
    inShell(root.path(), QStringLiteral("printf '[General]\\nround=7\\n[a/b]\\n=v\\n' > roror/settings.ini"));
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("language"), QStringLiteral("english")}}), std::nullopt);
    EXPECT_EQ(leftThere(), QStringList());
}

} // namespace
} // namespace roror::test
