// A home on a FUSE share whose server never answers, mounted in a private mount namespace: the
// pages' runs wait on it on threads of their own, and the global pool stays free for the model's
// other jobs.

#include "app/model/AppModel.h"
#include "core/model/AppActionFactory.h"
#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <QThread>
#include <QThreadPool>
#include <memory>

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

TEST(DeadShareHome, PageRunsHeldByTheHomeLeaveTheGlobalPoolFree)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    const QString home = share.folder();

    // The model's real page services over that home; its status ones are fakes, which only need the
    // pool.
    AppModelServices services = fakeServices(env);
    const AppModelServices real = AppModelServices::real();
    // The model starts over a local home (its start reads the home on the window thread), then
    // turns to the share.
    const auto homeNow = std::make_shared<QString>(env.home());
    services.homePath = [homeNow] { return *homeNow; };
    services.installerPreview = real.installerPreview;
    services.uninstallPreview = real.uninstallPreview;
    services.optimizePreview = real.optimizePreview;
    services.cleanPreview = real.cleanPreview;
    services.cleanExecutor = real.cleanExecutor;
    services.optimizeExecutor = real.optimizeExecutor;
    AppModel model(std::move(services));
    *homeNow = home;

    // Asked again and again, more runs than the pool has threads, as a user going from page to page.
    const QList<AppAction> jobs{
        AppActionFactory::installer(true, false), AppActionFactory::installer(true, false),
        AppActionFactory::optimize(true, false),  AppActionFactory::optimize(true, false),
        AppActionFactory::uninstall(true, false), AppActionFactory::clean(false, false),
    };
    QList<QFuture<void>> runs;
    // Each round holds two threads on the share (the installer previews read the home itself).
    while (runs.size() <= jobs.size() * QThreadPool::globalInstance()->maxThreadCount() / 2) {
        for (const AppAction& job : jobs)
            runs.append(model.execute(job));
    }
    drainEvents();

    ASSERT_TRUE(globalPoolRunsAJob());

    EXPECT_TRUE(finish(model.execute(AppActionFactory::status(false))))
        << "a status refresh through the model did not end";
}

// A Trash move and a background change held by a share that stopped answering are never waited
// for: the model goes at once, as Quit asks it to.
TEST(DeadShareHome, TheModelGoesAtOnceWithATrashMoveAndABackgroundChangeStuckOnAShare)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    AppModelServices services = fakeServices(env);
    services.moveToTrash = AppModelServices::real().moveToTrash;
    auto model = std::make_unique<AppModel>(std::move(services));
    (void)model->moveToTrash(share.folder() + QStringLiteral("/proj/node_modules"));
    (void)model->chooseWindowBackgroundImage(share.folder() + QStringLiteral("/picture.png"));
    drainEvents();
    QThread::msleep(500); // both have begun and wait on the share

    // A join would last until the share answers, never: the watch ends the test then.
    const auto deleted = std::make_shared<std::atomic<bool>>(false);
    detail::startDetached(
        [deleted] { detail::awaitOrEnd([deleted] { return deleted->load(); }, "deleting the model"); });
    QElapsedTimer took;
    took.start();
    model.reset();
    deleted->store(true);
    EXPECT_LT(took.elapsed(), 1000);
}

// Protection-list reads held by a config folder that is a link into a dead share are charged to
// that share, not to the local home: after four of them, a run over the home still gets its thread.
TEST(DeadShareHome, ProtectionReadsHeldByALinkedConfigFolderLeaveTheHomesRunsGoing)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.outside() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    ASSERT_TRUE(QDir().mkpath(env.home() + QStringLiteral("/.config")));
    ASSERT_TRUE(QFile::link(share.folder() + QStringLiteral("/roror"), env.home() + QStringLiteral("/.config/roror")));

    AppModelServices services = fakeServices(env);
    services.loadCleanWhitelist = AppModelServices::real().loadCleanWhitelist;
    AppModel::setProtectionReadLimit(std::chrono::milliseconds(300));
    AppModel model(std::move(services));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
        EXPECT_TRUE(model.cleanWhitelistLoadError().has_value()) << i;
    }
    AppModel::setProtectionReadLimit(scanStallLimit);

    QFuture<int> run = startPageRun<int>(
        env.home(), [] { return 1; }, std::chrono::seconds(2));
    EXPECT_EQ(endsWithinBudget<int>([run] { return QFuture<int>(run).result(); }, "a run over the local home"), 1);
}
