// The program started with the home already on a share that stopped answering: the model's
// construction and its start never read the home on the window thread, which keeps answering.

#include "app/model/AppModel.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/types.h>
#include <thread>

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Watches the window thread from another one: a step that never returns (held by the share) is
// reported and the process ends. The shares' servers go first, as a thread waiting on a share
// holds the process's end until they do.
class WindowWatch {
public:
    WindowWatch(const char* what, QList<qint64> servers)
    {
        std::thread([state = m_state, what, servers] {
            // Not a timing check: the step only has to return at all.
            const QDeadlineTimer deadline(60000);
            while (!state->load()) {
                if (deadline.hasExpired()) {
                    std::printf("FAILED: %s did not return: the window thread waits on the share\n", what);
                    std::fflush(nullptr);
                    for (const qint64 server : servers)
                        ::kill(static_cast<pid_t>(server), SIGKILL);
                    std::_Exit(1);
                }
                QThread::msleep(20);
            }
        }).detach();
    }
    ~WindowWatch() { m_state->store(true); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> m_state = std::make_shared<std::atomic<bool>>(false);
};

// Whether a call queued on the window thread runs within `budgetMs` while the event loop spins.
bool windowAnswers(int budgetMs)
{
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(budgetMs);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ran;
}

} // namespace

// Two models, each over a home on its own dead share (the first through HOME as the program
// has it, the second through its home service), built and started on the window thread at once.
TEST(DeadHomeStartup, ModelsOverDeadHomesBuildStartAndLeaveTheWindowAnswering)
{
    if (const QString why = deadShareUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ROROR_IN_PRIVATE_MOUNTS();
    TestEnv env;
    // The whole home stops answering, ~/.config and ~/.local below it.
    // The other first: the share's server, a Python program, reads HOME as it starts.
    const DeadShare second(env.outside() + QStringLiteral("/other-home"));
    ASSERT_TRUE(second.problem().isEmpty()) << second.problem().toStdString();
    const DeadShare first(env.home());
    ASSERT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();

    // Real services but for the update feed, which a test never fetches, and the status probes,
    // which are covered elsewhere and only need the pool.
    const auto servicesOver = [&env](std::optional<QString> home) {
        AppModelServices services = AppModelServices::real();
        const AppModelServices fakes = fakeServices(env);
        if (home)
            services.homePath = [home = *home] { return home; };
        services.fetchLatestUpdate = fakes.fetchLatestUpdate;
        services.updateFeedURL = fakes.updateFeedURL;
        services.statusSnapshot = fakes.statusSnapshot;
        services.processSnapshot = fakes.processSnapshot;
        return services;
    };

    const QList<qint64> servers{first.serverProcessId(), second.serverProcessId()};
    std::unique_ptr<AppModel> models[2];
    {
        const WindowWatch watch("building the models over the dead homes", servers);
        models[0] = std::make_unique<AppModel>(servicesOver(std::nullopt));
        models[1] = std::make_unique<AppModel>(servicesOver(second.folder()));
    }
    for (const auto& model : models) {
        EXPECT_EQ(model->scanPath(), model == models[0] ? env.home() : second.folder());
        EXPECT_FALSE(model->analysisPath().isEmpty());
    }
    {
        const WindowWatch watch("the models' start on the window thread", servers);
        for (const auto& model : models) {
            model->refreshEnvironment();
            model->primeDashboardSnapshotIfNeeded();
        }
        drainEvents();
    }
    EXPECT_TRUE(windowAnswers(100)) << "a call queued on the window thread did not run";
    {
        // Going away waits for nothing on the shares either.
        const WindowWatch watch("ending the models", servers);
        models[0].reset();
        models[1].reset();
    }
}
