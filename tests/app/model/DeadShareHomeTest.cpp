// A home on a FUSE share whose server never answers, mounted in a private mount namespace: the
// pages' runs wait on it on threads of their own, and the global pool stays free for the model's
// other jobs.

#include "app/model/AppModel.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QThreadPool>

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
