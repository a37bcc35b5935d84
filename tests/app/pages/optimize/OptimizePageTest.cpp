/*
 * Tests the optimize page: its summary and card texts in both languages, the task row model, and
 * the page's work with the app model. OptimizeTaskRows updates its rows in place while the ids
 * stay the same and resets once they change, and it re-translates names, descriptions and details
 * when the language switches. The OptimizePageModel fixture holds optimize and clean previews on
 * Gates, counts executor runs, completes every entry not skipped, and loads a whitelist holding
 * dns, so a run over dns and fonts completes one task.
 */
#include "app/pages/optimize/OptimizePage.h"
#include "app/pages/optimize/OptimizeTaskRows.h"
#include "core/engines/optimize/LocalOptimizePreview.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/model/AppActionFactory.h"
#include "platform/PreferredLanguages.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/pages/PageTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>

using namespace roror;
using namespace roror::test;

namespace {

// Name and description are made from the id; the detail defaults to none.
OptimizePreviewReport::Entry task(const QString& id, std::optional<QString> detail = std::nullopt)
{
    return OptimizePreviewReport::Entry{id, id + QStringLiteral(" name"), id + QStringLiteral(" does things"), true,
                                        std::move(detail)};
}

TEST(OptimizePageTexts, SummaryAndContractCount)
{
    using L = AppResolvedLanguage;

    const struct {
        qsizetype count;
        const char* english;
        const char* chinese;
    } summaries[] = {
        {0, "0 items. You will confirm again before running them.", "0 项，正式执行前仍会再次确认。"},
        {1, "1 item. You will confirm again before running them.", "1 项，正式执行前仍会再次确认。"},
        {23, "23 items. You will confirm again before running them.", "23 项，正式执行前仍会再次确认。"},
    };
    // Counts 0, 1 and 23 share one wording; there is no singular form.
    for (const auto& c : summaries) {
        EXPECT_EQ(OptimizePage::summaryText(c.count, L::english), QString::fromUtf8(c.english));
        EXPECT_EQ(OptimizePage::summaryText(c.count, L::chinese), QString::fromUtf8(c.chinese));
    }

    useLanguage(AppLanguagePreference::english);
    OptimizePage page;
    // The catalogue's 23 items give the card's count.
    EXPECT_EQ(OptimizePreviewCatalog::items().size(), 23);
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("23 checks available"));
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("共 23 项检查"));
    // The language is set globally, so English is put back for what follows.
    useLanguage(AppLanguagePreference::english);
}

TEST(OptimizeTaskRowsTest, DetailLineOnlyWhenThereIsOneAndRowsKeepTheirIdentity)
{
    OptimizeTaskRows rows;
    // spotlight's detail is an empty string, which still counts as no detail.
    rows.setEntries({task(QStringLiteral("dns")), task(QStringLiteral("spotlight"), QString()),
                     task(QStringLiteral("memory"), QStringLiteral("Free 1.2 GB"))});
    ASSERT_EQ(rows.rowCount(), 3);
    const bool hasDetail[] = {false, false, true};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(field(rows.index(i), "hasDetail").toBool(), hasDetail[i]) << i;
    EXPECT_EQ(field(rows.index(2), "detail").toString(), QStringLiteral("Free 1.2 GB"));
    EXPECT_EQ(field(rows.index(0), "taskId").toString(), QStringLiteral("dns"));
    EXPECT_EQ(field(rows.index(0), "name").toString(), QStringLiteral("dns name"));

    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    // Same ids in the same order: the rows update without a reset, and dns gains a detail.
    rows.setEntries({task(QStringLiteral("dns"), QStringLiteral("now measured")), task(QStringLiteral("spotlight")),
                     task(QStringLiteral("memory"))});
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(field(rows.index(0), "hasDetail").toBool());
    // A different set of ids resets the model.
    rows.setEntries({task(QStringLiteral("memory"))});
    EXPECT_EQ(reset.count(), 1);
}

// A preview made in one language shows in the other as soon as the user switches: names,
// descriptions and the measured lines, without running the preview again.
TEST(OptimizeTaskRowsTest, APreviewFollowsALanguageSwitchAtOnce)
{
    TestEnv env;
    useLanguage(AppLanguagePreference::english);
    // Two empty font files in the user's font folder, which the snapshot counts as 2 items.
    QDir().mkpath(env.home() + QStringLiteral("/Library/Fonts"));
    for (const char* font : {"a.ttf", "b.otf"}) {
        QFile file(env.home() + QStringLiteral("/Library/Fonts/") + QString::fromUtf8(font));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OptimizeDetailSnapshot details;
    details.home = env.home();
    // Every command the snapshot runs gives no output.
    details.commandRunner = [](const QString&, const QStringList&) { return std::optional<QString>(); };
    const OptimizePreviewReport report = LocalOptimizePreview::snapshot(details);

    OptimizePage page;
    OptimizeTaskRows& rows = *page.rows();
    rows.setEntries(report.entries);
    const auto rowOf = [&](const char* id) {
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (field(rows.index(i), "taskId").toString() == QLatin1String(id))
                return rows.index(i);
        }
        return QModelIndex();
    };
    const QModelIndex fonts = rowOf("font_cache_rebuild");
    const QModelIndex network = rowOf("network_optimization");
    ASSERT_TRUE(fonts.isValid() && network.isValid());
    EXPECT_EQ(field(fonts, "name").toString(), QStringLiteral("Font Cache Rebuild"));
    EXPECT_EQ(field(fonts, "detail").toString(), QStringLiteral("User fonts: 2 items"));

    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    useLanguage(AppLanguagePreference::chinese);
    // The switch emits dataChanged, so the rows re-translate without running the preview again.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(field(fonts, "name").toString(), QStringLiteral("字体缓存重建"));
    EXPECT_EQ(field(fonts, "detail").toString(), QStringLiteral("用户字体：2 项"));
    EXPECT_EQ(field(network, "detail").toString(), QStringLiteral("会刷新 DNS 缓存并检查当前代理配置。"));
    // The snapshot's rows follow the catalogue's order here, so the row number picks the matching
    // catalogue item.
    const OptimizePreviewCatalog::Item& item = OptimizePreviewCatalog::items()[fonts.row()];
    EXPECT_EQ(field(fonts, "description").toString(), item.zhDescription);
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(field(fonts, "detail").toString(), QStringLiteral("User fonts: 2 items"));
    EXPECT_EQ(field(fonts, "description").toString(), item.enDescription);
}

class OptimizePageModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        services.optimizePreview = [this] { return previews.future(); };
        services.cleanPreview = [this] { return cleanPreviews.future(); };
        // Completes each entry not skipped and counts the calls, so a test can see whether and
        // when it ran.
        services.optimizeExecutor = [this](const OptimizePreviewReport& r, const QSet<QString>& skipped) {
            ran.fetch_add(1);
            LocalOptimizeResult result;
            for (const auto& e : r.entries) {
                if (!skipped.contains(e.id))
                    result.completed.append(e);
            }
            return result;
        };
        services.loadOptimizeWhitelist = [](const QString&) {
            // The whitelist protects dns.
            return OptimizeWhitelistState{{QStringLiteral("dns")}, {}};
        };
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    Gate<OptimizePreviewReport> previews;
    Gate<CleanPreviewReport> cleanPreviews;
    std::atomic<int> ran{0};
};

TEST_F(OptimizePageModel, RoadsOfTheThreeButtonsAndTheBusyRule)
{
    AppModel model(services);
    OptimizePage page;
    // Three hours after fixedNow, which gives the "3 hr. ago" text after the run.
    page.setClock([] { return fixedNow().addSecs(3 * 3600); });
    page.setModel(&model);
    EXPECT_TRUE(page.showsContract());
    EXPECT_EQ(page.headerSymbol(), QStringLiteral("speedometer"));
    EXPECT_EQ(page.lastOptimizeText(), QString());

    // Another feature's run leaves the contract in place.
    model.request(AppActionFactory::clean(true, false));
    ASSERT_TRUE(spinUntil([&] { return cleanPreviews.waiting() == 1; }));
    // Busy counts only this page's own action.
    EXPECT_FALSE(page.busy());
    EXPECT_TRUE(page.showsContract());

    page.preview();
    ASSERT_TRUE(spinUntil([&] { return previews.waiting() == 1; }));
    EXPECT_TRUE(page.busy());
    EXPECT_FALSE(page.showsContract());
    // Two tasks, dns and fonts.
    previews.resolve(OptimizePreviewReport{{task(QStringLiteral("dns")), task(QStringLiteral("fonts"))}});
    ASSERT_TRUE(spinUntil([&] { return !page.busy(); }));
    // The clean preview still runs; this page does not care.
    EXPECT_TRUE(model.isRunning());
    EXPECT_TRUE(page.showsPreview());
    EXPECT_EQ(page.rows()->rowCount(), 2);
    EXPECT_EQ(page.summaryText(), QStringLiteral("2 items. You will confirm again before running them."));
    cleanPreviews.resolve(CleanPreviewReport{});
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));

    // Starting queues an action that waits for confirmation; the executor has not run yet.
    page.startOptimizing();
    drainEvents();
    ASSERT_TRUE(model.pendingAction());
    EXPECT_EQ(model.pendingAction()->arguments, QStringList{QStringLiteral("optimize")});
    EXPECT_EQ(model.pendingAction()->detail,
              QStringLiteral("After confirmation, refresh services, rebuild caches, and organize diagnostics."));
    EXPECT_EQ(ran.load(), 0);
    model.confirmPendingAction();
    ASSERT_TRUE(spinUntil([&] { return ran.load() == 1 && !model.isRunning(); }));
    EXPECT_EQ(page.headerSymbol(), QStringLiteral("clock.arrow.circlepath"));
    // The safeguarded task was skipped, so one task counts.
    EXPECT_EQ(page.lastOptimizeText(), QStringLiteral("Last optimized 3 hr. ago · 1 item"));

    // Opening the safeguards loads the whitelist and shows the protection sheet with dns selected.
    page.openSafeguards();

    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{QStringLiteral("dns")});
}

TEST_F(OptimizePageModel, AnEmptyReportIsStillAReport)
{
    AppModel model(services);
    OptimizePage page;
    page.setModel(&model);
    page.preview();
    ASSERT_TRUE(spinUntil([&] { return previews.waiting() == 1; }));
    // An empty report still shows the preview rather than the card.
    previews.resolve(OptimizePreviewReport{});
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    EXPECT_TRUE(page.showsPreview());
    EXPECT_TRUE(page.reportIsEmpty());
    EXPECT_FALSE(page.showsContract());
    EXPECT_EQ(page.summaryText(), QStringLiteral("0 items. You will confirm again before running them."));
    QSignalSpy summary(&page, &OptimizePage::summaryChanged);
    useLanguage(AppLanguagePreference::chinese);
    // The language switch emits summaryChanged exactly once.
    EXPECT_EQ(summary.count(), 1);
    EXPECT_EQ(page.summaryText(), QStringLiteral("0 项，正式执行前仍会再次确认。"));
    useLanguage(AppLanguagePreference::english);
}

} // namespace
