#include "app/pages/analyze/AnalyzePage.h"
#include "app/pages/clean/CleanPage.h"
#include "app/pages/installer/InstallerPage.h"
#include "app/pages/optimize/OptimizePage.h"
#include "app/pages/purge/PurgePage.h"
#include "app/pages/uninstall/UninstallPage.h"
#include "platform/SettingsStore.h"
#include "tests/app/pages/PageTestSupport.h"

#include <QDir>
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
    const char* storedKey;
    const char* lineProperty;
};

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
                store->setValue(QString::fromLatin1(c.storedKey), fixedNow().toMSecsSinceEpoch() / 1000.0 + 0.0006);
                store->sync();
            }
            AppModel model(fixture.services);
            std::unique_ptr<FeaturePage> page = c.make();
            QDateTime clock = fixedNow();
            page->setClock([&clock] { return clock; });
            page->setModel(&model);
            const auto line = [&] { return page->property(c.lineProperty).toString(); };
            QTimer* refresh = refreshOf(*page);
            ASSERT_NE(refresh, nullptr);

            EXPECT_TRUE(line().contains(language.now)) << line().toStdString();
            EXPECT_FALSE(refresh->isActive());

            page->setActive(true);
            EXPECT_TRUE(refresh->isActive());
            EXPECT_EQ(refresh->interval(), 1001);
            clock = clock.addSecs(65);
            fire(refresh);
            EXPECT_TRUE(line().contains(language.later)) << line().toStdString();
            // Planned for "2 min.", not a tick sooner.
            EXPECT_TRUE(refresh->isActive());
            EXPECT_EQ(refresh->interval(), 55001);

            page->setActive(false);
            EXPECT_FALSE(refresh->isActive());
        }
    }
}

// The rows' "last opened" phrases of Uninstall Apps follow the clock too.
TEST(RelativeLines, UninstallRowsFollowTheClockWhileShown)
{
    PageFixture<UninstallPage> fixture;
    UninstallPreviewReport::Entry entry;
    entry.name = QStringLiteral("Notes");
    entry.path = QDir::homePath() + QStringLiteral("/Applications/Notes.app");
    entry.id = entry.path;
    entry.lastOpened = fixedNow().addSecs(-30);
    fixture.services.uninstallPreview = [entry] { return ready(UninstallPreviewReport({entry})); };
    UninstallPage& page = fixture.start();
    QDateTime clock = fixedNow();
    page.setClock([&clock] { return clock; });
    page.preview();
    ASSERT_TRUE(spinUntil([&] { return page.entries()->rowCount() == 1; }));
    const auto phrase = [&] {
        QAbstractItemModel* rows = page.entries();
        return rows->data(rows->index(0, 0), rows->roleNames().key("lastOpenedText")).toString();
    };
    EXPECT_EQ(phrase(), QStringLiteral("30 sec. ago"));

    page.setActive(true);
    QTimer* refresh = refreshOf(page);
    ASSERT_TRUE(refresh && refresh->isActive());
    EXPECT_EQ(refresh->interval(), 1000);
    clock = clock.addSecs(40);
    fire(refresh);
    EXPECT_EQ(phrase(), QStringLiteral("1 min. ago"));
    EXPECT_EQ(refresh->interval(), 50000);
}

} // namespace
} // namespace roror::test
