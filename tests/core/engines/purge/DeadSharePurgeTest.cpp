// A FUSE share whose server never answers, mounted in a private mount namespace below the folder
// searched for build folders: the search ends, names the share and finds the rest.

#include "core/engines/purge/LocalPurgePreview.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"
#include "core/engines/purge/PurgePreviewService.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "base/WorkKind.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

TEST(DeadSharePurge, ASearchHoldingADeadShareEndsAndNamesIt)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    env.writeFile(QStringLiteral("Projects/web/package.json"), "{}");
    env.writeFile(QStringLiteral("Projects/web/node_modules/left-pad/index.js"), QByteArray(200, 'j'));
    env.writeFile(QStringLiteral("Projects/tool/package.json"), "{}");
    // A share where a build folder would be, and one where a project would be.
    const DeadShare inTarget(env.home() + QStringLiteral("/Projects/tool/node_modules"));
    const DeadShare inProjects(env.home() + QStringLiteral("/Projects/nas"));
    ASSERT_TRUE(inTarget.problem().isEmpty()) << inTarget.problem().toStdString();
    ASSERT_TRUE(inProjects.problem().isEmpty()) << inProjects.problem().toStdString();

    const QString root = env.home() + QStringLiteral("/Projects");
    const PurgePreviewReport report = endsWithinBudget<PurgePreviewReport>(
        [root] { return LocalPurgePreview::snapshot(root, 4); }, "the search of a folder holding a dead share");
    QStringList found;
    for (const PurgePreviewReport::Entry& entry : report.entries())
        found.append(entry.path);
    EXPECT_EQ(found, QStringList{root + QStringLiteral("/web/node_modules")});
    QStringList skipped = report.skippedShares();
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{inProjects.folder(), inTarget.folder()}));
}

TEST(DeadSharePurge, AFolderOnADeadShareEndsWithAFailure)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    const QString root = share.folder();
    const QStringList failures = failuresOfRunsAtOnce<PurgePreviewReport>(
        1, [root] { return PurgePreviewService::snapshot(root, {}, {}, std::chrono::milliseconds(500)); },
        "the search of a folder on a dead share");
    EXPECT_EQ(failures, QStringList{stoppedAnswering(root)});
}

// A share that lists its projects but never opens their node_modules: two runs at once end with the
// failure, each share holds at most one thread of each kind, and the global pool, which every job of
// the model uses, stays free.
TEST(DeadSharePurge, RunsHeldByAShareLeaveTheGlobalPoolFree)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    // More projects than the pool has threads, so that a pool measuring them would be filled.
    const int projects = 2 * QThreadPool::globalInstance()->maxThreadCount() + 2;
    const DeadShare share(env.home() + QStringLiteral("/nas"), QStringLiteral("hanging-folder-fuse.py"),
                          {QStringLiteral("node_modules"), QString::number(projects)});
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    const QString root = share.folder();
    for (int round = 0; round < 2; ++round) {
        const QStringList failures = failuresOfRunsAtOnce<PurgePreviewReport>(
            2, [root] { return PurgePreviewService::snapshot(root, {}, {}, std::chrono::milliseconds(500)); },
            "two searches of a share that hangs on a folder");
        const QString stopped = stoppedAnswering(root);
        EXPECT_EQ(failures, (QStringList{stopped, stopped})) << "round " << round;
    }

    ASSERT_TRUE(globalPoolRunsAJob());

    // The model's own jobs run too: a status refresh ends.
    {
        AppModel model(fakeServices(env));
        EXPECT_TRUE(finish(model.execute(AppActionFactory::status(false))))
            << "a status refresh through the model did not end";
    }

    // What the share holds stays bounded: one measuring thread, no scan thread once they unwound.
    EXPECT_LE(folderSizes().stuckCount(), 1);
    const QDeadlineTimer unwound(60000);
    while (folderScans().stuckCount() > 0 && !unwound.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(folderScans().stuckCount(), 0);
}
