// The program started with the home already on a share that stopped answering: the model's
// construction and its start never read the home on the window thread, which keeps answering.

#include "app/model/AppModel.h"
#include "app/shell/RororApplication.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/WindowThreadWatch.h"
#include "app/pages/common/WindowLook.h"
#include "core/model/AppActionFactory.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QProcess>
#include <QThread>
#include <sys/mount.h>
#include <unistd.h>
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

// Real services over `home` but for the update feed, which a test never fetches.
AppModelServices servicesOver(const TestEnv& env, const QString& home)
{
    AppModelServices services = AppModelServices::real();
    const AppModelServices fakes = fakeServices(env);
    services.homePath = [home] { return home; };
    services.fetchLatestUpdate = fakes.fetchLatestUpdate;
    services.updateFeedURL = fakes.updateFeedURL;
    return services;
}

// Two models, each over a home on its own dead share (the first through HOME as the program
// has it, the second through its home service), built and started on the window thread at once.
TEST(DeadHomeStartup, ModelsOverDeadHomesBuildStartAndLeaveTheWindowAnswering)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    // The other first: the share's server, a Python program, reads HOME as it starts.
    const DeadShare second(env.outside() + QStringLiteral("/other-home"));
    ASSERT_TRUE(second.problem().isEmpty()) << second.problem().toStdString();
    // The whole home stops answering, ~/.config and ~/.local below it.
    const DeadShare first(env.home());
    ASSERT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();

    const QList<qint64> servers{first.serverProcessId(), second.serverProcessId()};
    std::unique_ptr<AppModel> models[2];
    {
        const WindowWatch watch("building the models over the dead homes", servers);
        AppModelServices services = servicesOver(env, QString());
        services.homePath = AppModelServices::real().homePath;
        models[0] = std::make_unique<AppModel>(std::move(services));
        models[1] = std::make_unique<AppModel>(servicesOver(env, second.folder()));
    }
    for (const auto& model : models) {
        EXPECT_EQ(model->scanPath(), model == models[0] ? env.home() : second.folder());
        // ~/Library is not looked for on the window thread: the home stands in.
        EXPECT_EQ(model->analysisPath(), model->scanPath());
    }
    QList<QFuture<void>> starts;
    {
        // The shell's start but for the background picture and the protection lists, which have
        // tests of their own; the first status snapshot is handed over and a refresh follows.
        const WindowWatch watch("the models' start on the window thread", servers);
        for (const auto& model : models) {
            model->refreshEnvironment();
            starts.append(model->primeDashboardSnapshotIfNeeded()
                              .then(model.get(), [&model = *model] { return model.checkForUpdates(true); })
                              .unwrap());
        }
        for (const QFuture<void>& start : starts)
            EXPECT_TRUE(spinUntil([&start] { return start.isFinished(); }, 60000)) << "a model's start did not end";
        for (const auto& model : models) {
            EXPECT_TRUE(model->statusReport().has_value());
            EXPECT_TRUE(finish(model->refreshDashboardStatus(false))) << "a status refresh did not end";
        }
    }
    EXPECT_TRUE(windowAnswers(100)) << "a call queued on the window thread did not run";
    {
        // Going away waits for nothing on the shares either.
        const WindowWatch watch("ending the models", servers);
        models[0].reset();
        models[1].reset();
    }
}

// The real window built over a model whose home is on a dead share: its pages are made and its
// own start runs (the first status snapshot arrives) while the window thread keeps answering.
TEST(DeadHomeStartup, TheWindowOverADeadHomeIsBuiltAndStarts)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    // The font list is read through the desktop's font configuration, which looks into the home: a
    // library's reading before the program's own code runs, so it is read before the share stops.
    QFontDatabase::families();
    const DeadShare share(env.home());
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    const QList<qint64> servers{share.serverProcessId()};

    const WindowWatch watch("the window's construction and start over the dead home", servers);
    AppModel model(servicesOver(env, env.home()));
    QQmlEngine engine;
    const std::unique_ptr<QQuickWindow> window = loadMainWindow(engine, model);
    ASSERT_TRUE(window);
    window->show();
    EXPECT_TRUE(spinUntil([&model] { return model.statusReport().has_value(); }, 60000))
        << "the window's start never handed over the first status snapshot";
    EXPECT_TRUE(windowAnswers(100)) << "a call queued on the window thread did not run";
}

// Where Storage Analysis starts on a Mac: ~/Library where the home has one, else the home. The window
// thread does not look, on a local home either: the home stands in until a scan thread has found
// ~/Library. On Linux, where ~/Library is nothing of the system's, it starts at the home.
TEST(DeadHomeStartup, AnalysisStartsInLibraryOnlyOnceFoundOffTheWindowThread)
{
    {
        TestEnv env;
        env.makeDir(QStringLiteral("Library"));
        std::optional<AppModel> linux;
        {
            const PlaceCatalogueScope catalogue(PlaceCatalogue::linuxDesktop);
            linux.emplace(fakeServices(env));
        }
        // A Mac's model over the same home, made after it, takes ~/Library: had the Linux one looked,
        // its look would have come back too by then.
        AppModel mac(fakeServices(env));
        EXPECT_TRUE(spinUntil([&] { return mac.analysisPath() == env.home() + QStringLiteral("/Library"); }, 60000));
        EXPECT_EQ(linux->analysisPath(), env.home());
    }

    const struct {
        const char* name;
        bool homeOnShare;
        bool library;
    } cases[] = {
        {"local home with ~/Library", false, true},
        {"local home without ~/Library", false, false},
        {"home on a share with ~/Library", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        if (c.library)
            env.makeDir(QStringLiteral("Library"));
        std::optional<FakeMountTable> table;
        if (c.homeOnShare)
            table.emplace(QList<std::pair<QString, QString>>{{env.home(), QStringLiteral("nfs")}});
        const QString library = env.home() + QStringLiteral("/Library");
        AppModel model(fakeServices(env));
        EXPECT_EQ(model.analysisPath(), env.home());
        if (c.library) {
            EXPECT_TRUE(spinUntil([&] { return model.analysisPath() == library; }, 60000))
                << "~/Library was never taken";
        }
    }
}

// The window over a home on a share that answers while the program starts, then stops answering:
// every page shown and every sheet opened, and the language changed both ways, make no file call
// of the window thread into the home. The share's server writes which thread asked for each call;
// a call the kernel holds before it reaches the server (behind another thread's look-up of the same
// name) is seen by the watch, as the window thread then stops serving its events.
TEST(DeadHomeStartup, EveryPageAndSheetOverAHomeThatStopsAnsweringLeavesTheWindowThreadOffIt)
{
    ROROR_WITH_DEAD_SHARES();
    useLanguage(AppLanguagePreference::english);
    TestEnv env;
    // The places a Linux desktop keeps, as the program has them there.
    const PlaceCatalogueScope catalogue(PlaceCatalogue::linuxDesktop);
    QFontDatabase::families();
    const QString source = env.outside() + QStringLiteral("/source-home");
    const QString control = env.outside() + QStringLiteral("/control");
    const QString trace = env.outside() + QStringLiteral("/trace");
    // What the pages look at: the user folders, a browser's profile; a ~/Library Storage Analysis passes over.
    env.writeFile(source + QStringLiteral("/.config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    env.writeFile(source + QStringLiteral("/Downloads/setup.deb"), "deb");
    env.makeDir(source + QStringLiteral("/.mozilla/firefox/a1b2.default"));
    env.makeDir(source + QStringLiteral("/Library"));
    env.writeFile(control, "answer");
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PAUSING_HOME_TRACE"), trace);
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {fixturePath(QStringLiteral("status/pausing-home-fuse.py")), source, env.home(), control});
    ASSERT_TRUE(eventually([&] { return mounted(env.home()) || server.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(mounted(env.home())) << server.readAll().toStdString();

    auto model = std::make_unique<AppModel>(servicesOver(env, env.home()));
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = loadMainWindow(engine, *model);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(spinUntil([&] { return model->statusReport().has_value(); }, 60000));
    // On Linux Storage Analysis starts at the home, a ~/Library there being the user's own folder.
    EXPECT_EQ(model->analysisPath(), env.home());

    // The share stops answering; from here the window thread calls nothing in it.
    {
        QFile stop(control);
        ASSERT_TRUE(stop.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    QFile::resize(trace, 0);
    const QByteArray windowThread = QByteArray::number(static_cast<qint64>(::gettid()));
    WindowThreadWatch watch({server.processId()});
    const auto show = [&] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window->grabWindow();
    };
    // Each page's own looks are given up soon, and what the page does then is seen too.
    setWindowLookLimit(std::chrono::milliseconds(500));
    for (const AppFeature feature : allAppFeatures()) {
        model->setSelectedFeature(feature);
        show();
        EXPECT_TRUE(spinUntil([] { return windowLooksOut() == 0; }, 60000));
        for (const auto language : {AppLanguagePreference::chinese, AppLanguagePreference::english}) {
            useLanguage(language);
            show();
        }
    }
    model->request(AppActionFactory::cleanWhitelist());
    show();
    model->setShowingCleanProtectionSheet(false);
    model->request(AppActionFactory::optimizeWhitelist());
    show();
    model->setShowingOptimizeProtectionSheet(false);
    model->setShowingUpdateSheet(true);
    show();
    model->setShowingUpdateSheet(false);
    show();
    EXPECT_TRUE(watch.stop()) << "the window thread waited on the share";
    setWindowLookLimit({});

    QFile calls(trace);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    QByteArrayList fromTheWindow;
    for (const QByteArray& line : calls.readAll().split('\n')) {
        if (line.startsWith(windowThread + ' '))
            fromTheWindow.append(line);
    }
    EXPECT_TRUE(fromTheWindow.isEmpty()) << "the window thread called into the home: "
                                         << fromTheWindow.join(", ").toStdString();
    // Let the share answer again so that what waits on it ends with the test.
    env.writeFile(control, "answer");
    window.reset();
    model.reset();
    ::umount2(QFile::encodeName(env.home()).constData(), MNT_DETACH);
    server.kill();
    server.waitForFinished(10000);
}
