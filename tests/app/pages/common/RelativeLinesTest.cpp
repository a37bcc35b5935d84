/*
 * Checks the pages' relative last-run lines and the timer that refreshes them. A page given a
 * model shows its stored last-run date through a named property. It owns a child timer named
 * relativeRefresh. A test clock passed to setClock replaces the wall clock, so the test moves time
 * by hand and fires the timer itself. The timer runs only while the page is active. Its interval
 * is the time left until the phrase next changes, and Uninstall Apps' rows share it, with only
 * changed rows signalled.
 */
#include "app/pages/analyze/AnalyzePage.h"
#include "app/pages/clean/CleanPage.h"
#include "app/pages/installer/InstallerPage.h"
#include "app/pages/optimize/OptimizePage.h"
#include "app/pages/purge/PurgePage.h"
#include "app/pages/uninstall/UninstallPage.h"
#include "platform/SettingsStore.h"
#include "tests/app/pages/PageTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace roror::test {
namespace {

// Each page's last-run line, from the date its run stored.
struct LineCase {
    const char* page;
    std::function<std::unique_ptr<FeaturePage>()> make;
    // The settings key the page reads its last-run date from, in seconds since the epoch with a
    // fraction.
    const char* storedKey;
    const char* lineProperty;
};

// Builds a factory, so each loop pass makes a fresh page of the case's type.
template <typename Page>
std::function<std::unique_ptr<FeaturePage>()> maker()
{
    return [] { return std::make_unique<Page>(); };
}

const LineCase lineCases[] = {
    {"analyze", maker<AnalyzePage>(), "lastAnalysisDate", "lastAnalysisText"},
    {"clean", maker<CleanPage>(), "lastCleanDate", "lastCleanText"},
    {"optimize", maker<OptimizePage>(), "lastOptimizeDate", "lastOptimizeText"},
    {"purge", maker<PurgePage>(), "lastPurgeScanDate", "lastPurgeText"},
    {"installer", maker<InstallerPage>(), "lastInstallerScanDate", "lastScanText"},
    {"uninstall", maker<UninstallPage>(), "lastUninstallDate", "lastUninstallText"},
};

QTimer* refreshOf(FeaturePage& page)
{
    return page.findChild<QTimer*>(QStringLiteral("relativeRefresh"));
}

// Emits timeout at once instead of waiting out the interval. An ASSERT here only returns from this
// helper, not from the test.
void fire(QTimer* timer)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

// A run that has just ended reads as now, not as a moment to come; while the page is on screen the
// line is rebuilt when its phrase changes, and no sooner; off screen nothing is planned.
TEST(RelativeLines, EveryLastRunLineReadsAsPastAndFollowsTheClockWhileShown)
{
    struct Language {
        QStringList system;
        AppLanguagePreference interface;
        QString now;
        QString later;
    };
    const Language languages[] = {
        {{QStringLiteral("en-US")},
         AppLanguagePreference::english,
         QStringLiteral("0 sec. ago"),
         QStringLiteral("1 min. ago")},
        {{QStringLiteral("zh-Hans-CN")},
         AppLanguagePreference::chinese,
         QStringLiteral("0秒前"),
         QStringLiteral("1分钟前")},
    };
    for (const Language& language : languages) {
        for (const LineCase& c : lineCases) {
            SCOPED_TRACE(std::string(c.page) + " " + language.system.first().toStdString());
            PageFixture<AnalyzePage> fixture(language.system, language.interface);
            {
                // Stored to the millisecond when the run ended, which can round past the clock.
                auto store = SettingsStore::open();
                // The date is 0.0006 s, that is 0.6 ms, later than the test clock, yet the line
                // must still read as now.
                store->setValue(QString::fromLatin1(c.storedKey), fixedNow().toMSecsSinceEpoch() / 1000.0 + 0.0006);
                store->sync();
                SettingsStore::loadCopy();
            }
            AppModel model(fixture.services);
            std::unique_ptr<FeaturePage> page = c.make();
            QDateTime clock = fixedNow();
            // The lambda holds the clock by reference, so each later addSecs changes what the page
            // sees.
            page->setClock([&clock] { return clock; });
            page->setModel(&model);
            const auto line = [&] { return page->property(c.lineProperty).toString(); };
            QTimer* refresh = refreshOf(*page);
            ASSERT_NE(refresh, nullptr);

            EXPECT_TRUE(line().contains(language.now)) << line().toStdString();
            // The line is built without the page being shown, but no refresh is planned until the
            // page is active.
            EXPECT_FALSE(refresh->isActive());

            page->setActive(true);
            EXPECT_TRUE(refresh->isActive());
            // "0 sec." turns to "1 sec." one second on; the interval is 1000 ms plus one.
            EXPECT_EQ(refresh->interval(), 1001);
            // At 65 s the line reads "1 min. ago". "2 min." comes at 120 s, 55 s later, hence
            // 55001.
            clock = clock.addSecs(65);
            fire(refresh);
            EXPECT_TRUE(line().contains(language.later)) << line().toStdString();
            // Planned for "2 min.", not a tick sooner.
            EXPECT_TRUE(refresh->isActive());
            EXPECT_EQ(refresh->interval(), 55001);

            // Going off screen stops the timer, so nothing is planned while hidden.
            page->setActive(false);
            EXPECT_FALSE(refresh->isActive());
        }
    }
}

// The rows' "last opened" phrases of Uninstall Apps follow the clock too; a row whose phrase reads
// the same is left alone.
TEST(RelativeLines, UninstallRowsFollowTheClockWhileShown)
{
    PageFixture<UninstallPage> fixture;
    const auto app = [](const QString& name, const QDateTime& lastOpened) {
        UninstallPreviewReport::Entry entry;
        entry.name = name;
        entry.path = QDir::homePath() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        // The path doubles as the row's id.
        entry.id = entry.path;
        entry.lastOpened = lastOpened;
        return entry;
    };
    const QList<UninstallPreviewReport::Entry> apps{app(QStringLiteral("Atlas"), fixedNow().addSecs(-30)),
                                                    app(QStringLiteral("Maps"), fixedNow().addDays(-3))};
    fixture.services.uninstallPreview = [apps] { return ready(UninstallPreviewReport(apps)); };
    UninstallPage& page = fixture.start();
    QDateTime clock = fixedNow();
    page.setClock([&clock] { return clock; });
    page.preview();
    // The preview is read asynchronously, so the test spins until both rows arrive.
    ASSERT_TRUE(spinUntil([&] { return page.entries()->rowCount() == 2; }));
    QAbstractItemModel* rows = page.entries();
    const int role = rows->roleNames().key("lastOpenedText");
    const int nameRole = rows->roleNames().key("name");
    // Each row as "name: phrase", by name.
    const auto phrases = [&] {
        QStringList out;
        for (int row = 0; row < rows->rowCount(); ++row)
            out << rows->data(rows->index(row, 0), nameRole).toString() + QStringLiteral(": ")
                    + rows->data(rows->index(row, 0), role).toString();
        out.sort();
        return out;
    };
    const auto rowOf = [&](const QString& name) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->data(rows->index(row, 0), nameRole).toString() == name)
                return row;
        }
        return -1;
    };
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("Atlas: 30 sec. ago"), QStringLiteral("Maps: 3 days ago")}));

    page.setActive(true);
    QTimer* refresh = refreshOf(page);
    ASSERT_TRUE(refresh && refresh->isActive());
    // Atlas at 30 s changes its phrase each second, so the interval is 1000. Unlike the last-run
    // lines, it has no extra millisecond.
    EXPECT_EQ(refresh->interval(), 1000);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    // After 40 s Atlas is 70 s old and reads "1 min. ago", while Maps is unchanged. Only Atlas's
    // row signals dataChanged, and its next change at 120 s is 50 s away, hence 50000.
    clock = clock.addSecs(40);
    fire(refresh);
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("Atlas: 1 min. ago"), QStringLiteral("Maps: 3 days ago")}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), rowOf(QStringLiteral("Atlas")));
    EXPECT_EQ(refresh->interval(), 50000);
}

} // namespace
} // namespace roror::test
