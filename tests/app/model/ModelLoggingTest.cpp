/*
 * Checks that each error the model shows the user is logged exactly once, as a warning in a
 * category starting with "roror." and carrying the text the user saw, and that successful work
 * logs nothing. LogCapture installs a process-wide Qt message handler for its lifetime: it keeps
 * lines from "roror." categories and hands every other message to the handler it replaced. Each
 * table case copies the fixture's fake services, lets the case rewire them, builds a model, and
 * only then creates the capture, so anything logged while the model is built is not counted. The
 * case then acts, and its captured lines must equal the single expected line.
 */
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Collects what the program logs in its own categories while it lives; everything else goes on
// to the handler that was there before.
class LogCapture {
public:
    // Only one capture may be live at a time: the pointer it registers is static, so a second
    // capture would take over the first, and either destructor clears it for both.
    LogCapture()
    {
        // Set before the handler is installed, so a message delivered right after installation
        // already has a capture to land in.
        s_current = this;
        // qInstallMessageHandler returns the handler it replaced; it is kept both for forwarding
        // foreign messages and for restoring on destruction.
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // The old handler goes back first; after that no message reaches handle, so clearing the
        // pointer next cannot race with a capture in progress through this handler.
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        // Messages may be logged from whichever thread does the work, so reads take the same lock
        // the handler takes for appends, and a copy is returned.
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // A message without a category gets an empty name, which never starts with "roror." and so
        // is forwarded.
        const QByteArray category(context.category ? context.category : "");
        if (s_current && category.startsWith("roror.")) {
            // Only warnings are named; debug, info, critical and fatal all read "other", so a case
            // expecting "warning" fails if the level changes. A kept line reads, for example,
            // "roror.clean warning: Preview Failed: disk gone".
            const char* level = type == QtWarningMsg ? "warning" : "other";
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines.append(QString::fromLatin1(category) + QLatin1Char(' ') + QLatin1String(level)
                                      + QStringLiteral(": ") + message);
            return;
        }
        // With no earlier handler recorded, a foreign message is dropped.
        if (s_previous)
            s_previous(type, context, message);
    }

    // Inline statics give one shared slot for the whole process; the handler is a plain function
    // pointer and can reach the live capture only through it.
    static inline LogCapture* s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Builds an action straight from its command words, with a new id each call; the words pick the
// feature, as in {"clean", "--dry-run"} or {"touchid"}.
AppAction action(const QStringList& words)
{
    AppAction a;
    a.id = QUuid::createUuid();
    a.title = QStringLiteral("Act");
    a.arguments = words;
    return a;
}

class ModelLogging : public ::testing::Test {
protected:
    // The expected log lines are the English texts, so every test here runs in English.
    void SetUp() override { useLanguage(AppLanguagePreference::english); }

    TestEnv env;
    AppModelServices services = fakeServices(env);
};

// Each error the user is shown is logged once, as a warning in the category of its subsystem,
// with the text the user saw.
TEST_F(ModelLogging, EveryErrorShownIsLoggedOnceInItsCategory)
{
    // One row per kind of failure: arrange rewires the services, act triggers the failure, and
    // logged is the single line the capture must hold.
    const struct {
        const char* name;
        std::function<void(AppModelServices&)> arrange;
        std::function<void(AppModel&)> act;
        QString logged;
    } cases[] = {
        {"preview failure",
         [](AppModelServices& s) { s.cleanPreview = [] { return failing<CleanPreviewReport>("disk gone"); }; },
         [](AppModel& m) {
             // The run's outcome is not checked; only what it logged matters here.
             finish(m.execute(action({"clean", "--dry-run"})));
         },
         "roror.clean warning: Preview Failed: disk gone"},
        {"run failure, shown in the banner and the alert",
         [](AppModelServices& s) { s.optimizePreview = [] { return failing<OptimizePreviewReport>("no steps"); }; },
         [](AppModel& m) { finish(m.execute(action({"optimize"}))); },
         "roror.optimize warning: Optimization Failed: no steps"},
        {"analysis failure",
         [](AppModelServices& s) {
             // The service throws rather than returning a failed future, so a thrown error must be
             // logged the same way.
             s.analysis = [](const QString&) -> AnalysisReport { throw std::runtime_error("gone"); };
         },
         [](AppModel& m) {
             finish(m.execute(action({"analyze", "--json"})));
         },
         "roror.analysis warning: Storage Analysis Failed: gone"},
        {"unreadable protection list",
         [](AppModelServices& s) {
             // A failed read of the list is logged with the bare error text, without a title
             // before it.
             s.loadCleanWhitelist
                 = [](const QString&) -> CleanWhitelistState { throw std::runtime_error("unreadable"); };
         },
         [](AppModel& m) { finish(m.loadCleanWhitelistEditor()); }, "roror.clean warning: unreadable"},
        {"refused Trash move", [](AppModelServices&) {},
         [](AppModel& m) { finish(m.moveToTrash(QStringLiteral("/etc"))); },
         "roror.trash warning: This path is outside the allowed scope and cannot be moved to Trash."},
        {"failed process termination",
         [](AppModelServices& s) {
             s.terminateProcess = [](qint64, bool) { throw std::runtime_error("no such process"); };
         },
         [](AppModel& m) { m.terminateProcess(process(42, QStringLiteral("x")), false); },
         "roror.status warning: no such process"},
        {"silent update check failure, shown on the Settings page",
         [](AppModelServices& s) {
             // The feed address only has to exist so the check goes ahead; the fetch below fails
             // regardless of it.
             s.updateFeedURL = []() -> std::optional<QUrl> { return QUrl(QStringLiteral("http://127.0.0.1:9/feed")); };
             s.fetchLatestUpdate = [](const QUrl&) { return failing<RororUpdateInfo>("offline"); };
         },
         [](AppModel& m) { finish(m.checkForUpdates(true)); }, "roror.update warning: Update check failed: offline"},
        {"failed update install", [](AppModelServices&) {},
         [](AppModel& m) {
             // The failure is set on the model directly, with no service involved, and must still
             // be logged once.
             m.setUpdateInstallerState(UpdateInstallerState::failed(QStringLiteral("Installation failed.")));
         },
         "roror.update warning: Installation failed."},
        {"feature not available", [](AppModelServices&) {}, [](AppModel& m) { finish(m.execute(action({"touchid"}))); },
         "roror.model warning: This feature is not available in Roror yet."},
    };
    // Each case starts from a fresh copy of the fixture's services and a new model, so one case's
    // rewiring cannot leak into the next.
    for (const auto& c : cases) {
        AppModelServices s = services;
        c.arrange(s);
        AppModel model(s);
        // Created after the model on purpose, so only what the act logs is compared.
        LogCapture capture;
        c.act(model);
        // Compared as a whole list, so a missing line, a second copy of the line or a wrong level
        // all fail.
        EXPECT_EQ(capture.lines(), QStringList{c.logged}) << c.name;
    }
}

// The capture keeps "roror." messages at every level, so an empty list means these runs logged
// nothing at all in the program's categories, not just no warnings.
TEST_F(ModelLogging, WorkThatSucceedsLogsNothing)
{
    AppModel model(services);
    LogCapture capture;
    ASSERT_TRUE(finish(model.execute(action({"clean", "--dry-run"}))));
    ASSERT_TRUE(finish(model.execute(action({"status", "--json"}))));
    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    EXPECT_EQ(capture.lines(), QStringList{});
}

} // namespace
