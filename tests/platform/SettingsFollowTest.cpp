#include "platform/SettingsStore.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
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

} // namespace
} // namespace roror::test
