// A FUSE share whose server never answers, mounted in a private mount namespace inside the caches:
// the Smart Clean preview ends, names the share as skipped and measures the rest; the clean removes
// the rest and leaves the share alone.

#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/CleanPreviewService.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "base/StandardPath.h"
#include "base/WorkKind.h"
#include "base/LocalMounts.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;
using Status = CleanPreviewEntryStatus;

TEST(DeadShareClean, PreviewAndCleanEndAndLeaveTheShareAlone)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const QString blob = env.writeFile(QStringLiteral("Library/Caches/app/blob"), QByteArray(4096, 'b'));
    env.makeDir(QStringLiteral("Library/Logs"));
    // One share inside a cache, and one where a whole location would be.
    const DeadShare inCaches(env.home() + QStringLiteral("/Library/Caches/nas"));
    const DeadShare asLogs(env.home() + QStringLiteral("/Library/Logs"));
    ASSERT_TRUE(inCaches.problem().isEmpty()) << inCaches.problem().toStdString();
    ASSERT_TRUE(asLogs.problem().isEmpty()) << asLogs.problem().toStdString();

    const QString home = env.home();
    const CleanPreviewReport preview = endsWithinBudget<CleanPreviewReport>(
        [home] { return LocalCleanPreview::snapshot(home, [] { return QSet<QString>(); }); },
        "the Smart Clean preview of a home holding a dead share");
    QList<std::pair<QString, QString>> skipped;
    QStringList cleanable;
    for (const CleanPreviewReport::Entry& entry : preview.entries) {
        if (entry.status == Status::skipped)
            skipped.append({entry.path, entry.note.value_or(QString())});
        else if (entry.status == Status::cleanable)
            cleanable.append(entry.path);
    }
    // Each location on the share is named, as it cannot be looked at.
    const QString note = QStringLiteral("skipped: a network or FUSE share");
    EXPECT_EQ(skipped,
              (QList<std::pair<QString, QString>>{{inCaches.folder(), note},
                                                  {asLogs.folder(), QStringLiteral("User app logs \u00B7 ") + note},
                                                  {asLogs.folder() + QStringLiteral("/DiagnosticReports"),
                                                   QStringLiteral("Diagnostic reports \u00B7 ") + note},
                                                  {asLogs.folder() + QStringLiteral("/InstallAssistant"),
                                                   QStringLiteral("Old update logs \u00B7 ") + note}}));
    EXPECT_EQ(cleanable, QStringList{home + QStringLiteral("/Library/Caches")});

    const LocalCleanResult result
        = endsWithinBudget<LocalCleanResult>([preview, home] { return LocalCleanExecutor::clean(preview, {home}); },
                                             "the Smart Clean of a home holding a dead share");
    EXPECT_EQ(result.removedCount, 2); // the folder holding the file, and the file
    EXPECT_EQ(result.failedCount, 1);  // the share, as any mount inside a cache
    EXPECT_FALSE(QFileInfo::exists(blob));
}

// A home on a share whose server went away: two previews at once end with the failure scans give a
// folder that stopped answering, rather than waiting for ever, and hold one thread between them.
TEST(DeadShareClean, APreviewHeldByADeadShareEndsWithAFailure)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas-home"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(share.folder()));

    const QStringList failures = failuresOfRunsAtOnce<CleanPreviewReport>(
        2, [] { return CleanPreviewService::snapshot(std::chrono::milliseconds(500)); },
        "two Smart Clean previews of a home on a dead share");
    // Named as the home it was then: "~".
    const QString stopped = stoppedAnswering(share.folder());
    qputenv("HOME", home);
    EXPECT_EQ(failures, (QStringList{stopped, stopped}));
    EXPECT_EQ(folderScans().stuckCount(), 1);
}

namespace {

std::pair<QList<std::pair<QString, QString>>, QStringList> skippedAndCleanable(const CleanPreviewReport& preview)
{
    QList<std::pair<QString, QString>> skipped;
    QStringList cleanable;
    for (const CleanPreviewReport::Entry& entry : preview.entries) {
        // Locations are named as the home was spelled; shares as the mount table names them.
        const QString path = standardizedPath(entry.path);
        if (entry.status == Status::skipped)
            skipped.append({path, entry.note.value_or(QString())});
        else if (entry.status == Status::cleanable)
            cleanable.append(path);
    }
    return {skipped, cleanable};
}

} // namespace

// A home spelled with "/." or "//" (a HOME with a trailing slash): its locations are still known
// to lie on, or hold, the shares the mount table names, so no walk enters either of two dead ones.
TEST(DeadShareClean, AHomeSpelledAnotherWayNeverEntersItsShares)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    env.writeFile(QStringLiteral("Library/Caches/app data/blob"), QByteArray(4096, 'b'));
    const DeadShare inCaches(env.home() + QStringLiteral("/Library/Caches/nas share"));
    const DeadShare asLocation(env.home() + QStringLiteral("/Library/Saved Application State"));
    ASSERT_TRUE(inCaches.problem().isEmpty()) << inCaches.problem().toStdString();
    ASSERT_TRUE(asLocation.problem().isEmpty()) << asLocation.problem().toStdString();

    const QString note = QStringLiteral("skipped: a network or FUSE share");
    for (const QString& home :
         {env.home() + QStringLiteral("/."), env.home() + QStringLiteral("//"), env.home() + QStringLiteral("/./")}) {
        SCOPED_TRACE(home.toStdString());
        const CleanPreviewReport preview = endsWithinBudget<CleanPreviewReport>(
            [home] { return LocalCleanPreview::snapshot(home, [] { return QSet<QString>(); }); },
            "the Smart Clean preview of a home spelled another way, holding dead shares");
        const auto [skipped, cleanable] = skippedAndCleanable(preview);
        EXPECT_EQ(
            skipped,
            (QList<std::pair<QString, QString>>{
                {inCaches.folder(), note}, {asLocation.folder(), QStringLiteral("Saved app states \u00B7 ") + note}}));
        EXPECT_EQ(cleanable, QStringList{env.home() + QStringLiteral("/Library/Caches")});
    }
}

// Caches kept on shares mounted outside the home, reached through links (~/.npm, ~/.gradle/caches):
// the links are followed a step at a time, so the preview ends and names both locations skipped.
TEST(DeadShareClean, ALocationLinkedOntoADeadShareElsewhereIsSkipped)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    env.writeFile(QStringLiteral("Library/Caches/app/blob"), QByteArray(4096, 'b'));
    const DeadShare npm(env.outside() + QStringLiteral("/npm on nas"));
    const DeadShare gradle(env.outside() + QStringLiteral("/gradle share"));
    ASSERT_TRUE(npm.problem().isEmpty()) << npm.problem().toStdString();
    ASSERT_TRUE(gradle.problem().isEmpty()) << gradle.problem().toStdString();
    const QString home = env.home();
    ASSERT_TRUE(QFile::link(npm.folder(), home + QStringLiteral("/.npm")));
    env.makeDir(QStringLiteral(".gradle"));
    ASSERT_TRUE(QFile::link(gradle.folder() + QStringLiteral("/caches"), home + QStringLiteral("/.gradle/caches")));

    const CleanPreviewReport preview = endsWithinBudget<CleanPreviewReport>(
        [home] { return LocalCleanPreview::snapshot(home, [] { return QSet<QString>(); }); },
        "the Smart Clean preview of a home linking into dead shares");
    const QString note = QStringLiteral("skipped: a network or FUSE share");
    const auto [skipped, cleanable] = skippedAndCleanable(preview);
    EXPECT_EQ(skipped,
              (QList<std::pair<QString, QString>>{
                  {home + QStringLiteral("/.npm"), QStringLiteral("npm cache \u00B7 ") + note},
                  {home + QStringLiteral("/.gradle/caches"), QStringLiteral("Gradle cache \u00B7 ") + note}}));
    EXPECT_EQ(cleanable, QStringList{home + QStringLiteral("/Library/Caches")});
}

namespace {

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// Homes on two shares that stopped answering once the previews had read their protection lists,
// every location on them: two previews at once each end with the failure of a folder that stopped
// answering, and each share holds one thread measuring its locations (besides the preview's own),
// not one per location.
TEST(DeadShareClean, PreviewsOfHomesOnDeadSharesHoldOneMeasuringThreadPerShare)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare first(env.outside() + QStringLiteral("/nas-a"), QStringLiteral("hanging-home-fuse.py"), {});
    const DeadShare second(env.outside() + QStringLiteral("/nas-b"), QStringLiteral("hanging-home-fuse.py"), {});
    ASSERT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    ASSERT_TRUE(second.problem().isEmpty()) << second.problem().toStdString();
    const QStringList homes{first.folder(), second.folder()};
    // The kind's own watcher, there once any scan ran.
    folderScans().run<int>(
        QString(), [](std::atomic<quint64>&) { return 0; }, std::chrono::seconds(60));
    const int before = threadsOfThisProcess();

    const QStringList failures = endsWithinBudget<QStringList>(
        [homes] {
            QList<QFuture<CleanPreviewReport>> runs;
            for (const QString& home : homes)
                runs.append(folderScans().start<CleanPreviewReport>(
                    LocalMounts::shareOf(home),
                    [home](std::atomic<quint64>&) {
                        return LocalCleanPreview::snapshot(home, [] { return QSet<QString>(); });
                    },
                    std::chrono::milliseconds(500),
                    std::make_exception_ptr(FolderAccessError::stoppedAnswering(home))));
            QStringList failures;
            for (QFuture<CleanPreviewReport>& run : runs) {
                try {
                    run.result();
                    failures.append(QStringLiteral("no failure"));
                } catch (const FolderAccessError& error) {
                    failures.append(error.path());
                }
            }
            return failures;
        },
        "two Smart Clean previews of homes on dead shares");
    EXPECT_EQ(failures, homes);
    EXPECT_EQ(folderScans().stuckCount(), 2);
    // Per preview: its own thread and the one measuring on its share. Threads that found nothing
    // left to do end by themselves, maybe a moment after.
    const int bound = before + 2 * 2;
    const QDeadlineTimer settle(60000);
    while (threadsOfThisProcess() > bound && !settle.hasExpired())
        QThread::msleep(20);
    EXPECT_LE(threadsOfThisProcess(), bound);
}
