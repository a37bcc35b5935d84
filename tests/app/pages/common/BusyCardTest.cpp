// Each page's busy card says what its own run is doing, whatever another page's run wrote on the
// model's status line meanwhile.

#include "core/model/AppActionFactory.h"
#include "tests/app/pages/ViewTestSupport.h"

#include <QSemaphore>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

struct Page {
    const char* uri;
    const char* view;
    const char* busyCard; // the section that holds the page's busy strip
    std::function<AppAction(AppModel&)> run;
    const char* ownEn;
    const char* ownZh;
};

const char* const working[] = {"Working, please wait.", "正在处理，请稍等。"};

const Page pages[] = {
    {"Roror.Pages.Analyze", "AnalyzeView", "analyzeView",
     [](AppModel& m) { return AppActionFactory::analyze(m.analysisPath(), true); }, working[0], working[1]},
    {"Roror.Pages.Clean", "CleanView", "cleanBusy", [](AppModel&) { return AppActionFactory::clean(true, false); },
     working[0], working[1]},
    {"Roror.Pages.Purge", "PurgeView", "purgeView", [](AppModel&) { return AppActionFactory::purge(true, false); },
     "Scanning the project folder, please wait.", "正在扫描项目目录，请稍等。"},
    {"Roror.Pages.Installer", "InstallerView", "installerView",
     [](AppModel&) { return AppActionFactory::installer(true, false); }, working[0], working[1]},
    {"Roror.Pages.Uninstall", "UninstallView", "uninstallView",
     [](AppModel&) { return AppActionFactory::uninstall(true, false); }, working[0], working[1]},
    {"Roror.Pages.Optimize", "OptimizeView", "optimizeBusy",
     [](AppModel&) { return AppActionFactory::optimize(true, false); }, working[0], working[1]},
};

// Every scan waits for the test.
struct HeldScans {
    Gate<CleanPreviewReport> clean;
    Gate<InstallerPreviewReport> installer;
    Gate<PurgePreviewReport> purge;
    Gate<UninstallPreviewReport> uninstall;
    Gate<OptimizePreviewReport> optimize;
    std::shared_ptr<QSemaphore> analysis = std::make_shared<QSemaphore>();
    ~HeldScans() { analysis->release(8); }

    void install(AppModelServices& s)
    {
        s.cleanPreview = [this] { return clean.future(); };
        s.installerPreview = [this](const QString&) { return installer.future(); };
        s.purgePreview = [this](const QString&) { return purge.future(); };
        s.uninstallPreview = [this] { return uninstall.future(); };
        s.optimizePreview = [this] { return optimize.future(); };
        s.analysis = [held = analysis](const QString& root) {
            held->acquire();
            AnalysisReport report;
            report.path = root;
            return report;
        };
    }
    void releaseAll()
    {
        while (clean.waiting() > 0)
            clean.resolve({});
        while (installer.waiting() > 0)
            installer.resolve({});
        while (purge.waiting() > 0)
            purge.resolve({});
        while (uninstall.waiting() > 0)
            uninstall.resolve({});
        while (optimize.waiting() > 0)
            optimize.resolve({});
        analysis->release(8);
    }
};

// The busy strip's line under `card`, when the strip is on screen.
QString busyLine(ViewFixture& view, const char* card)
{
    QQuickItem* detail = findIn(view.find(QString::fromLatin1(card)), QStringLiteral("pageStatusDetail"));
    return shown(detail) ? textOf(detail) : QStringLiteral("(no busy strip)");
}

} // namespace

// Another page's preview ends while this page's run goes on, whether it started before (the page
// stays busy) or after (the page is busy again once it ends): its result text takes the model's
// status line, and this page's busy card keeps saying its own.
TEST(BusyCard, ShowsItsOwnRunWhileAnotherPageFinishes)
{
    for (const Page& page : pages) {
        for (const bool otherFirst : {true, false}) {
            for (const AppLanguagePreference language :
                 {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
                const bool english = language == AppLanguagePreference::english;
                SCOPED_TRACE(std::string(page.view) + (otherFirst ? " other first" : " own first")
                             + (english ? " en" : " zh"));
                HeldScans scans;
                ViewFixture::Options options;
                options.language = language;
                options.services = [&scans](AppModelServices& s, const TestEnv&) { scans.install(s); };
                ViewFixture view(options);
                ASSERT_NE(view.load(QString::fromLatin1(page.uri), QString::fromLatin1(page.view)), nullptr)
                    << view.warnings().join('\n').toStdString();
                AppModel& model = view.model();
                // Smart Clean's preview is the other page's run; on Smart Clean's page, Installer Cleanup's.
                const bool onClean = QByteArray(page.view) == "CleanView";
                const AppAction otherAction
                    = onClean ? AppActionFactory::installer(true, false) : AppActionFactory::clean(true, false);
                QFuture<void> other;
                QFuture<void> own;
                if (otherFirst)
                    other = model.execute(otherAction);
                own = model.execute(page.run(model));
                if (!otherFirst)
                    other = model.execute(otherAction);
                view.settle();
                const QString ownText = QString::fromUtf8(english ? page.ownEn : page.ownZh);
                if (otherFirst) {
                    EXPECT_EQ(busyLine(view, page.busyCard), ownText);
                }

                if (onClean)
                    scans.installer.resolve({});
                else
                    scans.clean.resolve({});
                ASSERT_TRUE(settleUntil(view, [&] { return other.isFinished(); }));
                view.settle();
                EXPECT_NE(model.statusDetail(), ownText); // the other page's result is on the status line
                EXPECT_EQ(busyLine(view, page.busyCard), ownText);

                scans.releaseAll();
                ASSERT_TRUE(settleUntil(view, [&] { return own.isFinished() && !model.isRunning(); }));
                EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
            }
        }
    }
}

} // namespace roror::test
