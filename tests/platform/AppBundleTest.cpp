#include "base/ProgramStop.h"
#include "platform/AppBundle.h"
#include "platform/DiskImage.h"
#include "platform/ToolRunner.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace roror;

namespace {

// An install is the program in a bin folder whose prefix holds the helper where an install puts
// it, under any prefix; a build folder, or a bin folder without the helper, is none.
TEST(AppBundle, AnInstallIsTheProgramInBinWithItsHelperInLibexec)
{
    test::TestEnv env;
    const auto install = [&env](const QString& prefix) {
        env.writeFile(env.outside() + prefix + QStringLiteral("/libexec/roror/roror-mount-look"), "x");
        return env.writeFile(env.outside() + prefix + QStringLiteral("/bin/roror"), "x");
    };
    for (const QString& prefix : {QStringLiteral("/usr"), QStringLiteral("/usr/local"),
                                  QStringLiteral("/home/someone/.local"), QStringLiteral("/home/someone/Roror 0.2")}) {
        SCOPED_TRACE(prefix.toStdString());
        const std::optional<AppBundle::Location> found = AppBundle::locate(install(prefix));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->rootPath, env.outside() + prefix);
        EXPECT_EQ(found->executablePath, QStringLiteral("bin/roror"));
    }
    // A link to the program (a launcher in another bin folder) names the install it leads to.
    const QString linked = env.outside() + QStringLiteral("/elsewhere/bin/roror");
    QDir().mkpath(QFileInfo(linked).absolutePath());
    ASSERT_TRUE(QFile::link(env.outside() + QStringLiteral("/usr/bin/roror"), linked));
    ASSERT_TRUE(AppBundle::locate(linked));
    EXPECT_EQ(AppBundle::locate(linked)->rootPath, env.outside() + QStringLiteral("/usr"));

    EXPECT_FALSE(AppBundle::locate(env.writeFile(env.outside() + QStringLiteral("/build/release/roror"), "x")));
    EXPECT_FALSE(AppBundle::locate(env.writeFile(env.outside() + QStringLiteral("/nohelper/bin/roror"), "x")));
    EXPECT_FALSE(AppBundle::locate(env.writeFile(env.outside() + QStringLiteral("/old/Roror.app/roror"), "x")));
    EXPECT_FALSE(AppBundle::locate(env.outside() + QStringLiteral("/missing/bin/roror")));
    EXPECT_FALSE(AppBundle::current()); // the test program runs from the build tree
}

TEST(DiskImage, DetachRemovesTheFolderWithoutFollowingLinks)
{
    test::TestEnv env;
    const QString keep = env.writeFile(env.outside() + QStringLiteral("/keep/file"), "keep");
    const QString mount = env.makeDir(env.outside() + QStringLiteral("/mnt"));
    env.writeFile(mount + QStringLiteral("/Roror.app/bin/roror"), "x");
    ASSERT_TRUE(QFile::link(QFileInfo(keep).absolutePath(), mount + QStringLiteral("/link")));

    DiskImage::detach(mount);
    EXPECT_FALSE(QFileInfo::exists(mount));
    EXPECT_EQ(QFileInfo(keep).size(), 4);
}

// A gzip tar archive of `files` (relative path and size; the content does not pack).
QString packArchive(const test::TestEnv& env, const QString& name, const QList<QPair<QString, qsizetype>>& files)
{
    const QString staging = env.makeDir(env.outside() + QStringLiteral("/staging-") + name);
    for (const auto& [path, size] : files) {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        env.writeFile(staging + QLatin1Char('/') + path, bytes);
    }
    const QString archive = env.outside() + QLatin1Char('/') + name + QStringLiteral(".tar.gz");
    const ToolRunResult packed = runTool(QStringLiteral("/usr/bin/tar"),
                                         {QStringLiteral("-c"), QStringLiteral("-z"), QStringLiteral("-f"), archive,
                                          QStringLiteral("-C"), staging, QStringLiteral(".")});
    EXPECT_TRUE(packed.succeeded()) << packed.standardError.toStdString();
    return archive;
}

TEST(DiskImage, TheListingAddsUpSizesAndStopsPastTheLimit)
{
    test::TestEnv env;
    const QString archive
        = packArchive(env, QStringLiteral("small"),
                      {{QStringLiteral("Roror.app/a"), 1000}, {QStringLiteral("Roror.app/bin/b"), 2000}});
    const DiskImage::Listing listing = DiskImage::list(archive, 1 << 20);
    EXPECT_TRUE(listing.readable);
    EXPECT_FALSE(listing.tooLarge);
    EXPECT_EQ(listing.bytes, 3000);
    EXPECT_EQ(listing.entries, 5); // ".", two folders, two files

    const DiskImage::Listing limited = DiskImage::list(archive, 2999);
    EXPECT_TRUE(limited.tooLarge);

    const QString notAnArchive
        = env.writeFile(env.outside() + QStringLiteral("/page.tar.gz"), "<html>Not Found</html>");
    EXPECT_FALSE(DiskImage::list(notAnArchive, 1 << 20).readable);
    EXPECT_EQ(DiskImage::attach(notAnArchive, env.makeDir(env.outside() + QStringLiteral("/mnt-page")), 1 << 20),
              DiskImage::AttachResult::unreadable);
}

TEST(DiskImage, UnpackingStopsOnceTheLimitIsPassed)
{
    test::TestEnv env;
    const qsizetype size = 3 << 20;
    const QString archive = packArchive(env, QStringLiteral("large"), {{QStringLiteral("Roror.app/payload"), size}});

    // The extraction itself gives up once the unpacked stream passes its limit: what was written
    // stays below it.
    const QString stopped = env.makeDir(env.outside() + QStringLiteral("/mnt-stopped"));
    EXPECT_EQ(DiskImage::extract(archive, stopped, 1 << 20), DiskImage::AttachResult::tooLarge);
    EXPECT_LT(QFileInfo(stopped + QStringLiteral("/Roror.app/payload")).size(), 1 << 20);

    const QString whole = env.makeDir(env.outside() + QStringLiteral("/mnt-whole"));
    EXPECT_EQ(DiskImage::extract(archive, whole, 8 << 20), DiskImage::AttachResult::attached);
    EXPECT_EQ(QFileInfo(whole + QStringLiteral("/Roror.app/payload")).size(), size);

    // Attaching lists first: past the limit, nothing is unpacked at all.
    const QString refused = env.makeDir(env.outside() + QStringLiteral("/mnt-refused"));
    EXPECT_EQ(DiskImage::attach(archive, refused, 2 << 20), DiskImage::AttachResult::tooLarge);
    EXPECT_TRUE(QDir(refused).isEmpty());
    const QString attached = env.makeDir(env.outside() + QStringLiteral("/mnt-attached"));
    EXPECT_EQ(DiskImage::attach(archive, attached, size), DiskImage::AttachResult::attached);
    EXPECT_EQ(QFileInfo(attached + QStringLiteral("/Roror.app/payload")).size(), size);
}

// An image read from a pipe that stops giving (as a file on a share that stopped answering does),
// at once or after its first part: listing and unpacking end as stalled once the tools moved nothing
// for the limit, and as stopped once the program stops, whatever the limit.
TEST(DiskImage, ToolsThatStopMovingAreEnded)
{
    test::TestEnv env;
    const QString archive = packArchive(env, QStringLiteral("large"), {{QStringLiteral("Roror.app/payload"), 3 << 20}});
    QFile packed(archive);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray firstPart = packed.read(32 * 1024);
    struct ClearStop {
        ~ClearStop() { clearProgramStop(); }
    } clearStop;
    struct Case {
        const char* name;
        QByteArray given; // what the pipe gives before it stops
        bool stop;
        DiskImage::AttachResult result;
    };
    const Case cases[] = {
        {"silent", {}, false, DiskImage::AttachResult::stalled},
        {"silent after its first part", firstPart, false, DiskImage::AttachResult::stalled},
        {"silent, the program stops", {}, true, DiskImage::AttachResult::stopped},
        {"after its first part, the program stops", firstPart, true, DiskImage::AttachResult::stopped},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto limit = c.stop ? std::chrono::milliseconds(std::chrono::hours(1)) : std::chrono::milliseconds(300);
        if (c.stop)
            requestProgramStop();
        for (const bool listing : {true, false}) {
            const QString image = env.outside() + QStringLiteral("/image-%1.tar.gz").arg(++round);
            ASSERT_EQ(::mkfifo(QFile::encodeName(image).constData(), 0600), 0);
            // Held open for writing, so that the reader waits for more rather than meeting an end.
            const int writer = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::write(writer, c.given.constData(), c.given.size()), c.given.size());
            if (listing) {
                const DiskImage::Listing listed = DiskImage::list(image, 1 << 30, limit);
                EXPECT_FALSE(listed.readable);
                EXPECT_EQ(listed.stalled, c.result == DiskImage::AttachResult::stalled);
                EXPECT_EQ(listed.stopped, c.result == DiskImage::AttachResult::stopped);
            } else {
                EXPECT_EQ(DiskImage::extract(image, env.makeDir(env.outside() + QStringLiteral("/mnt-%1").arg(round)),
                                             1 << 30, limit),
                          c.result);
            }
            ::close(writer);
        }
        clearProgramStop();
    }
}

} // namespace
