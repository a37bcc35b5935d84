/*
 * Runs AppModel's Smart Clean, Optimize and five previews against fake services, and checks what
 * each run stores, says, counts and keeps when results arrive late or are superseded. Builder
 * functions make reports with predictable entries; each service is a callable member of
 * AppModelServices replaced per test, with shared pointers or captured locals recording what the
 * model handed to it. A test executes an action, waits with finish or spinUntil, then reads the
 * status title and detail, the alert, the stored preview report, the page failure and the counters
 * in the settings store. Gate holds a service's future open so requests can be answered out of
 * order, and texts are checked in English and Chinese after useLanguage.
 */
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/model/AppActionFactory.h"
#include "core/model/AppActionKind.h"
#include "core/model/SizeText.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Every entry is a cleanable item in the "Caches" section with a fresh id; an empty list gives a
// report with no entries.
CleanPreviewReport cleanReport(std::initializer_list<const char*> paths)
{
    CleanPreviewReport report;
    report.generatedAt = fixedNow();
    for (const char* p : paths) {
        CleanPreviewReport::Entry entry;
        entry.id = QUuid::createUuid();
        entry.section = QStringLiteral("Caches");
        entry.path = QString::fromUtf8(p);
        entry.status = CleanPreviewEntryStatus::cleanable;
        report.entries.append(entry);
    }
    return report;
}

// Entry ids and names are "step0" to "step<count-1>", so a protection list naming "step1" matches
// the second entry.
OptimizePreviewReport optimizeReport(int count)
{
    OptimizePreviewReport report;
    for (int i = 0; i < count; ++i) {
        OptimizePreviewReport::Entry entry;
        entry.id = QStringLiteral("step%1").arg(i);
        entry.name = entry.id;
        report.entries.append(entry);
    }
    return report;
}

class ModelRuns : public ::testing::Test {
protected:
    void SetUp() override { useLanguage(AppLanguagePreference::english); }

    TestEnv env;
    AppModelServices services = fakeServices(env);
};

// ---- Smart Clean ----------------------------------------------------------------------------

TEST_F(ModelRuns, CleanUsesTheStoredPreviewThenReplacesItAndCounts)
{
    // Shared pointers let the test read what a service saw after the model has taken its own copy
    // of the service; the optional stays empty until the executor is called.
    auto executed = std::make_shared<std::optional<std::pair<CleanPreviewReport, QStringList>>>();
    // Answered in order: the first preview gets /h/a and /h/b, the next gets /h/left.
    auto previews = std::make_shared<QList<CleanPreviewReport>>(
        QList<CleanPreviewReport>{cleanReport({"/h/a", "/h/b"}), cleanReport({"/h/left"})});
    services.cleanPreview = [previews] { return ready(previews->takeFirst()); };
    services.cleanExecutor = [executed](const CleanPreviewReport& report, const QStringList& roots) {
        *executed = std::make_pair(report, roots);
        // Per the checks below, the first field is the removed count (3) and the second the failed
        // count (2).
        return LocalCleanResult{3, 2, 4096, std::nullopt};
    };
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
    // Copied now, because the clean must run exactly this stored report rather than a new scan.
    const CleanPreviewReport stored = *model.cleanPreviewReport();

    // The clean itself; afterwards the model takes a new preview, which consumes the /h/left
    // report.
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
    ASSERT_TRUE(*executed);
    EXPECT_EQ((*executed)->first, stored);
    EXPECT_EQ((*executed)->second, QStringList{env.home()});
    EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/left"));
    EXPECT_EQ(model.lastCleanCount(), 3);
    EXPECT_EQ(model.lastCleanDate(), 1700000000.0);
    // With any item failed the title is the partial one, not "Cleanup Complete".
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Cleanup Left Some Items"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Cleaned 3 items. 2 failed."));
}

TEST_F(ModelRuns, CleanWithoutUsablePreviewScansFirstAndFallsBackToNothing)
{
    auto executed = std::make_shared<QList<CleanPreviewReport>>();
    services.cleanExecutor = [executed](const CleanPreviewReport& report, const QStringList&) {
        executed->append(report);
        return LocalCleanResult{static_cast<qint64>(report.entries.size()), 0, 0, std::nullopt};
    };
    // Stored preview with no entry: a fresh preview is taken and cleaned, and is not what stays
    // stored; the preview taken after the clean is.
    {
        // Three answers in call order: the empty report is stored by the preview, the clean finds
        // it unusable and cleans a fresh /h/first, and /h/after is the preview taken after the
        // clean.
        auto previews = std::make_shared<QList<CleanPreviewReport>>(
            QList<CleanPreviewReport>{CleanPreviewReport{}, cleanReport({"/h/first"}), cleanReport({"/h/after"})});
        AppModelServices s = services;
        s.cleanPreview = [previews] { return ready(previews->takeFirst()); };
        AppModel model(s);
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
        ASSERT_TRUE(model.cleanPreviewReport());
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
        // The executor runs once, on the fresh report, never on the empty one.
        ASSERT_EQ(executed->size(), 1);
        EXPECT_EQ(executed->first().entries.first().path, QStringLiteral("/h/first"));
        EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/after"));
        EXPECT_EQ(model.statusDetail(), QStringLiteral("Cleaned 1 item."));
    }
    // The preview fails: nothing is cleaned, the failure is said and shown, no counter is written.
    executed->clear();
    // From here every model's preview fails.
    services.cleanPreview = [] { return failing<CleanPreviewReport>("scan failed"); };
    {
        // Counters are written and synced before any model is built, so each model starts from 9
        // and 100.0 and the checks can prove nothing new was written.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastCleanCount"), 9);
        store->setValue(QStringLiteral("lastCleanDate"), 100.0);
        store->sync();
        SettingsStore::loadCopy();
    }
    // Only the title is translated; the detail and alert carry the service's raw error in both
    // languages.
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        AppModel model(services);
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
        EXPECT_TRUE(executed->isEmpty());
        EXPECT_FALSE(model.cleanPreviewReport());
        EXPECT_EQ(model.lastCleanCount(), 9);
        EXPECT_EQ(model.lastCleanDate(), 100.0);
        EXPECT_EQ(model.alertMessage(), QStringLiteral("scan failed"));
        EXPECT_EQ(model.statusDetail(), QStringLiteral("scan failed"));
        EXPECT_EQ(model.statusTitle(),
                  language == AppLanguagePreference::english ? QStringLiteral("Cleanup Failed")
                                                             : QStringLiteral("清理失败"));
    }
}

TEST_F(ModelRuns, CleanCountTextsInChinese)
{
    useLanguage(AppLanguagePreference::chinese);
    services.cleanExecutor = [](const CleanPreviewReport&, const QStringList&) {
        return LocalCleanResult{3, 2, 0, std::nullopt};
    };
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
    // Chinese counts use their own sentence, with the failure clause joined by a Chinese comma.
    EXPECT_EQ(model.statusDetail(), QStringLiteral("已清理 3 项，2 项没有成功。"));
}

// Items that failed are counted and named; a clean that removed nothing and failed is a failure, not
// "Cleaned 0 items". Places turned away (a link that leads to no place of the clean) are named with
// where they lead and counted nowhere.
TEST_F(ModelRuns, ACleanThatRefusedEverythingSaysSoAsAFailure)
{
    // The note a clean gives for a place it turned away because a link leads outside the home.
    const QString why = QStringLiteral("/h/Library leads to /mnt/lib, outside the home folder, so nothing there is "
                                       "cleaned.");
    // Each row gives the executor's result and what the model must show for it: the title, the
    // detail, and whether an alert is raised.
    const struct {
        const char* name;
        LocalCleanResult result;
        QString title;
        QString detail;
        // Rows: nothing removed and two failed is "Cleanup Failed", not "Cleaned 0 items" alone;
        // four failures name the first three and count the rest as "and 1 more"; five skipped
        // places name three and count "2 more places", with no alert because nothing failed.
        bool alert;
    } table[] = {
        {"everything refused",
         {0, 2, 0, std::nullopt, why},
         "Cleanup Failed",
         "Cleaned 0 items. 2 failed. " + why,
         true},
        {"some refused, some removed",
         {3, 1, 4096, std::nullopt, why},
         "Cleanup Left Some Items",
         "Cleaned 3 items. 1 failed. " + why,
         true},
        // Each item left is named with the system's reason, the first three of them.
        {"some left, named",
         {1,
          4,
          4096,
          std::nullopt,
          std::nullopt,
          {{"/h/a", "Operation not permitted"},
           {"/h/b", "Permission denied"},
           {"/h/c", "Read-only file system"},
           {"/h/d", "Operation not permitted"}}},
         "Cleanup Left Some Items",
         "Cleaned 1 item. 4 failed. Not removed: “/h/a” (Operation not permitted); “/h/b” (Permission denied); "
         "“/h/c” (Read-only file system); and 1 more.",
         true},
        {"nothing to remove", {0, 0, 0, std::nullopt, std::nullopt}, "Cleanup Complete", "Cleaned 0 items.", false},
        {"places skipped, each named",
         {2,
          0,
          4096,
          std::nullopt,
          QStringLiteral("~/.a leads to ~/Documents."),
          {},
          {{"/h/.a", "~/.a leads to ~/Documents."},
           {"/h/.b", "~/.b leads to ~/Music."},
           {"/h/.c", "~/.c leads to ~/Pictures."},
           {"/h/.d", "~/.d leads to ~/Videos."},
           {"/h/.e", "~/.e leads to ~/Public."}}},
         "Cleanup Complete",
         "Cleaned 2 items. ~/.a leads to ~/Documents. ~/.b leads to ~/Music. ~/.c leads to ~/Pictures. 2 more places "
         "were skipped.",
         false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        AppModelServices s = services;
        s.cleanPreview = [] { return ready(cleanReport({"/h/Library/Caches"})); };
        // The executor answers with the row's result whatever it is given.
        s.cleanExecutor = [&c](const CleanPreviewReport&, const QStringList&) { return c.result; };
        AppModel model(s);
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
        EXPECT_EQ(model.statusTitle(), c.title);
        EXPECT_EQ(model.statusDetail(), c.detail);
        EXPECT_EQ(model.alertMessage().has_value(), c.alert);
        // The counter takes the removed count even when it is zero.
        EXPECT_EQ(model.lastCleanCount(), c.result.removedCount);
        // The page keeps saying what was left once the banner has moved on.
        const auto onPage = model.pageFailure(AppFeature::clean);
        // Only failed items leave a page failure; skipped places alone, or an empty clean, leave
        // none.
        EXPECT_EQ(onPage.has_value(), c.result.failedCount > 0);
        if (onPage) {
            EXPECT_EQ(*onPage, (AppModel::PageFailure{c.title, c.detail}));
        }
    }
}

// The executor's fourth field carries a reason that stops the clean: the title becomes "Cleanup
// Stopped", the reason is the detail and the alert, and counters stay 4 and 100.0.
TEST_F(ModelRuns, CleanStoppedByAnUnreadableProtectionListSaysSoAndCountsNothing)
{
    const QString reason = QStringLiteral("The protection list could not be read.");
    services.cleanPreview = [] { return ready(cleanReport({"/h/a"})); };
    services.cleanExecutor = [reason](const CleanPreviewReport&, const QStringList&) {
        return LocalCleanResult{0, 0, 0, reason};
    };
    {
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastCleanCount"), 4);
        store->setValue(QStringLiteral("lastCleanDate"), 100.0);
        store->sync();
        SettingsStore::loadCopy();
    }
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
    const auto preview = model.cleanPreviewReport();
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
    EXPECT_EQ(model.alertMessage(), reason);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Cleanup Stopped"));
    EXPECT_EQ(model.statusDetail(), reason);
    EXPECT_EQ(model.lastCleanCount(), 4);
    EXPECT_EQ(model.lastCleanDate(), 100.0);
    // The preview taken before the stopped clean is kept unchanged.
    EXPECT_EQ(model.cleanPreviewReport(), preview);
    EXPECT_FALSE(model.isRunning());
}

// A list behind a link that led nowhere, or in a folder that could not be searched, read as no list:
// the preview promised, and the clean deleted for good, what the list protected.
TEST_F(ModelRuns, AProtectionListThatCannotBeUsedStopsThePreviewAndTheCleanTable)
{
    // Ways the protection list can become unusable after the preview: the list file a dangling
    // link, ~/.config a dangling link, ~/.config/roror without its search bit (mode 0600), or a
    // NUL byte inside a line.
    const struct {
        const char* name;
        std::function<void(const TestEnv&)> breakList;
        // A path starting with "~" is matched as written, with the NUL shown as <U+0000>; any
        // other is joined to the home and shown the way the model shows paths.
        const char* named; // in the messages, after the home folder; a line when it starts with "~"
    } table[] = {
        {"the list a link that leads nowhere",
         [](const TestEnv& e) {
             QFile::remove(e.home() + "/.config/roror/whitelist");
             QFile::link(e.outside() + "/moved/whitelist", e.home() + "/.config/roror/whitelist");
         },
         "/.config/roror/whitelist"},
        {"~/.config a link that leads nowhere",
         [](const TestEnv& e) {
             QDir(e.home() + "/.config").removeRecursively();
             QFile::link(e.outside() + "/dotfiles", e.home() + "/.config");
         },
         "/.config/roror/whitelist"},
        {"~/.config/roror mode 0600",
         [](const TestEnv& e) { ::chmod(QFile::encodeName(e.home() + "/.config/roror").constData(), 0600); },
         "/.config/roror/whitelist"},
        {"a NUL in a line",
         [](const TestEnv& e) { e.writeFile(".config/roror/whitelist", QByteArray("~/Library/Caches/keep\0\n", 23)); },
         "~/Library/Caches/keep<U+0000>"},
    };
    // The real clean preview and executor run, each row in a home of its own, so the list is read
    // from disk.
    const AppModelServices real = AppModelServices::real();
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv home;
        AppModelServices s = fakeServices(home);
        s.cleanPreview = real.cleanPreview;
        s.cleanExecutor = real.cleanExecutor;
        // Two 5000-byte caches; the list protects the first, the second is fair game.
        home.writeFile("Library/Caches/keep/model.bin", QByteArray(5000, 'k'));
        home.writeFile("Library/Caches/app/a", QByteArray(5000, 'a'));
        // The list is saved before the first preview, so that preview is made while it can still
        // be read.
        CleanWhitelistStore::save({{"~/Library/Caches/keep"}}, home.home());
        const QString named = QString::fromUtf8(c.named).startsWith('~')
            ? QString::fromUtf8(c.named)
            : test::shownPath(home.home() + QString::fromUtf8(c.named));
        AppModel model(s);

        // The preview made while the list could be read is the one the clean goes by.
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
        ASSERT_TRUE(model.cleanPreviewReport());
        const auto preview = model.cleanPreviewReport();
        // The list is broken only after the preview has been stored.
        c.breakList(home);
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(false, false))));
        EXPECT_EQ(model.statusTitle(), QStringLiteral("Cleanup Stopped"));
        EXPECT_TRUE(model.statusDetail().contains(named)) << model.statusDetail().toStdString();
        EXPECT_EQ(model.alertMessage(), model.statusDetail());
        // Both files survive: an unusable list stops the whole clean, not just the protected part.
        EXPECT_TRUE(QFile::exists(home.home() + "/Library/Caches/keep/model.bin"));
        EXPECT_TRUE(QFile::exists(home.home() + "/Library/Caches/app/a")) << "nothing is removed";
        EXPECT_EQ(model.lastCleanCount(), 0);
        // A stopped clean keeps the preview it was given.
        EXPECT_EQ(model.cleanPreviewReport(), preview);

        model.setAlertMessage(std::nullopt);
        // A new preview with the list still broken fails too, and drops the stored preview.
        ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
        EXPECT_EQ(model.statusTitle(), QStringLiteral("Preview Failed"));
        EXPECT_TRUE(model.statusDetail().contains(named)) << model.statusDetail().toStdString();
        EXPECT_FALSE(model.cleanPreviewReport());
        // Owner read, write and search are given back to ~/.config/roror, undoing the 0600 row; on
        // the other rows the call changes nothing that matters.
        QFile::setPermissions(home.home() + "/.config/roror", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Rows pair a failing service with the action that uses it, the feature's failure titles, and the
// settings keys of its counter and date.
TEST_F(ModelRuns, AFailedRunSaysSoAndWritesNoCounter)
{
    // Each real run whose preview or executor fails: the feature's failure title, the error as the
    // detail and in the alert, and the counters and dates of the last run left as they were.
    struct Case {
        const char* name;
        std::function<void(AppModelServices&)> install;
        // A plain function pointer; the captureless lambdas in the rows convert to it.
        AppAction (*action)();
        const char* titleEn;
        const char* titleZh;
        const char* countKey;
        const char* dateKey;
    };
    const Case cases[] = {
        {"clean preview fails",
         [](AppModelServices& s) { s.cleanPreview = [] { return failing<CleanPreviewReport>("disk gone"); }; },
         [] { return AppActionFactory::clean(false, false); }, "Cleanup Failed", "清理失败", "lastCleanCount",
         "lastCleanDate"},
        {"clean executor throws",
         [](AppModelServices& s) {
             s.cleanPreview = [] { return ready(cleanReport({"/h/a"})); };
             s.cleanExecutor = [](const CleanPreviewReport&, const QStringList&) -> LocalCleanResult {
                 throw std::runtime_error("disk gone");
             };
         },
         [] { return AppActionFactory::clean(false, false); }, "Cleanup Failed", "清理失败", "lastCleanCount",
         "lastCleanDate"},
        {"optimization preview fails",
         [](AppModelServices& s) { s.optimizePreview = [] { return failing<OptimizePreviewReport>("disk gone"); }; },
         [] { return AppActionFactory::optimize(false, false); }, "Optimization Failed", "优化失败",
         "lastOptimizeCount", "lastOptimizeDate"},
        {"optimization executor throws",
         [](AppModelServices& s) {
             s.optimizeExecutor = [](const OptimizePreviewReport&, const QSet<QString>&) -> LocalOptimizeResult {
                 throw std::runtime_error("disk gone");
             };
         },
         [] { return AppActionFactory::optimize(false, false); }, "Optimization Failed", "优化失败",
         "lastOptimizeCount", "lastOptimizeDate"},
    };
    for (const Case& c : cases) {
        for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
            SCOPED_TRACE(c.name);
            useLanguage(language);
            {
                // Seeds the feature's counter with 7 and its date with 100.0 before the model is
                // built.
                auto store = SettingsStore::open();
                store->setValue(QString::fromUtf8(c.countKey), 7);
                store->setValue(QString::fromUtf8(c.dateKey), 100.0);
                store->sync();
                SettingsStore::loadCopy();
            }
            AppModelServices s = services;
            c.install(s);
            AppModel model(s);
            ASSERT_TRUE(finish(model.execute(c.action())));
            const bool english = language == AppLanguagePreference::english;
            EXPECT_EQ(model.statusTitle(), QString::fromUtf8(english ? c.titleEn : c.titleZh));
            EXPECT_EQ(model.statusDetail(), QStringLiteral("disk gone"));
            EXPECT_EQ(model.alertMessage(), QStringLiteral("disk gone"));
            // A newly opened store reads what was saved, so 7 and 100.0 there prove the failed run
            // wrote nothing.
            auto store = SettingsStore::open();
            EXPECT_EQ(store->value(QString::fromUtf8(c.countKey)).toInt(), 7);
            EXPECT_EQ(store->value(QString::fromUtf8(c.dateKey)).toDouble(), 100.0);
            // A failed run must not leave the model marked as running.
            EXPECT_FALSE(model.isRunning());
        }
    }
}

// ---- Optimize --------------------------------------------------------------------------------

TEST_F(ModelRuns, OptimizeRunsTheStoredPreviewEvenWhenEmptyAndNeverRefetches)
{
    // Counts preview fetches; every one answers with an empty report.
    auto fetches = std::make_shared<int>(0);
    auto ran = std::make_shared<QList<OptimizePreviewReport>>();
    services.optimizePreview = [fetches] {
        ++*fetches;
        return ready(OptimizePreviewReport{});
    };
    services.optimizeExecutor = [ran](const OptimizePreviewReport& report, const QSet<QString>&) {
        ran->append(report);
        return LocalOptimizeResult{};
    };
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(true, false))));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("There are no optimization items to show."));
    // Unlike a clean, whose empty stored preview makes it scan again, this run uses the stored
    // empty preview as it is.
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(false, false))));
    // Still one fetch: the run took no new preview.
    EXPECT_EQ(*fetches, 1);
    ASSERT_EQ(ran->size(), 1);
    EXPECT_TRUE(ran->first().entries.isEmpty());
    EXPECT_EQ(model.lastOptimizeCount(), 0);
    EXPECT_EQ(model.lastOptimizeDate(), 1700000000.0);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Optimization Complete"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Completed 0 local optimizations."));
    // The stored preview is still the empty report after the run.
    EXPECT_EQ(model.optimizePreviewReport(), OptimizePreviewReport{});
}

TEST_F(ModelRuns, OptimizeSkipsTheSafeguardsOnDiskAndSaysWhatFailed)
{
    auto skippedSeen = std::make_shared<QList<QSet<QString>>>();
    // Switched off later to make the saved protection list unreadable.
    auto fileReadable = std::make_shared<bool>(true);
    services.optimizePreview = [] { return ready(optimizeReport(5)); };
    services.loadOptimizeWhitelist = [fileReadable](const QString&) {
        if (!*fileReadable)
            throw std::runtime_error("unreadable");
        // The saved list protects "step1".
        return OptimizeWhitelistState{{QStringLiteral("step1")}, {}};
    };
    services.optimizeExecutor = [skippedSeen](const OptimizePreviewReport& report, const QSet<QString>& skipped) {
        skippedSeen->append(skipped);
        LocalOptimizeResult result;
        // Of the five entries, step0 and step1 are completed, step2 and step3 skipped, step4
        // failed.
        result.completed = report.entries.mid(0, 2);
        result.skipped = report.entries.mid(2, 2);
        result.failed = report.entries.mid(4, 1);
        return result;
    };
    AppModel model(services);
    // A selection still open in the sheet and never saved; the run must ignore it.
    model.setOptimizeWhitelistSelection({QStringLiteral("unsaved")});
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(false, false))));
    // The executor sees only the saved protection, "step1", not the unsaved "unsaved".
    EXPECT_EQ(skippedSeen->last(), QSet<QString>{QStringLiteral("step1")});
    // The counter takes only completed steps, so 2 even though 5 were listed.
    EXPECT_EQ(model.lastOptimizeCount(), 2);
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Completed 2 items and skipped 2 safeguarded items. 1 failed."));
    // With no preview stored, the run fetched its own, and that one is not kept.
    EXPECT_FALSE(model.optimizePreviewReport()); // the run's own preview is not stored

    // The steps the user protected cannot be known: nothing runs (it used to run with whatever
    // selection the sheet held).
    *fileReadable = false;
    useLanguage(AppLanguagePreference::chinese);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(false, false))));
    // Still one executor call: the unreadable list stopped the run before anything ran.
    EXPECT_EQ(skippedSeen->size(), 1);
    // A fixed Chinese sentence followed directly by the raw error, with no separator.
    EXPECT_EQ(model.alertMessage(), QStringLiteral("无法读取优化保护项，没有执行任何优化。unreadable"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("优化已停止"));
    EXPECT_EQ(model.statusDetail(), model.alertMessage());
    // The stopped run leaves the counter at the 2 of the last completed run.
    EXPECT_EQ(model.lastOptimizeCount(), 2);
    EXPECT_FALSE(model.isRunning());

    *fileReadable = true;
    model.setAlertMessage(std::nullopt);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(false, false))));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("优化完成"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("已完成 2 项，跳过 2 项保护内容。1 项没有成功。"));

    // Four completed and nothing skipped or failed, giving the short text.
    services.optimizeExecutor = [](const OptimizePreviewReport&, const QSet<QString>&) {
        LocalOptimizeResult result;
        result.completed = optimizeReport(4).entries;
        return result;
    };
    AppModel clean(services);
    ASSERT_TRUE(finish(clean.execute(AppActionFactory::optimize(false, false))));
    EXPECT_EQ(clean.statusDetail(), QStringLiteral("已完成 4 项本地整理。"));

    // Three completed and one failed, with nothing skipped: the skipped clause is left out.
    services.optimizeExecutor = [](const OptimizePreviewReport&, const QSet<QString>&) {
        LocalOptimizeResult result;
        result.completed = optimizeReport(3).entries;
        result.failed = optimizeReport(1).entries;
        return result;
    };
    AppModel onlyFailed(services);
    useLanguage(AppLanguagePreference::english);
    ASSERT_TRUE(finish(onlyFailed.execute(AppActionFactory::optimize(false, false))));
    EXPECT_EQ(onlyFailed.statusDetail(), QStringLiteral("Completed 3 local optimizations. 1 failed."));
}

// ---- Previews --------------------------------------------------------------------------------

struct PreviewCase {
    const char* name;
    AppAction (*action)();
    // Installs a service answering with `count` entries, or failing when count < 0.
    void (*install)(AppModelServices&, int count);
    // Checks the stored report: absent when the service failed, otherwise present with count
    // entries; the clean row checks only presence.
    bool (*stored)(const AppModel&, int count);
    const char* titleEn;
    const char* titleZh;
    QString (*detailEn)(const AppModel&, int count);
    QString (*detailZh)(const AppModel&, int count);
    const char* failedEn; // the title when the service fails
    const char* failedZh;
};

// A negative count fails with "scan failed"; otherwise the given report is answered as ready.
template <typename Report>
QFuture<Report> answer(const Report& report, int count)
{
    return count < 0 ? failing<Report>("scan failed") : ready(report);
}

UninstallPreviewReport apps(int count)
{
    QList<UninstallPreviewReport::Entry> entries;
    for (int i = 0; i < count; ++i) {
        UninstallPreviewReport::Entry entry;
        entry.path = QStringLiteral("/Applications/App%1.app").arg(i);
        entries.append(entry);
    }
    return UninstallPreviewReport(entries);
}

InstallerPreviewReport installers(int count)
{
    QList<InstallerPreviewReport::Entry> entries;
    for (int i = 0; i < count; ++i) {
        InstallerPreviewReport::Entry entry;
        entry.path = QStringLiteral("/h/Downloads/setup%1.dmg").arg(i);
        // Sizes grow by 1.5 MB per entry: two entries are 1,500,000 and 3,000,000 bytes, 4,500,000
        // in all.
        entry.byteCount = 1500000 * (i + 1);
        entries.append(entry);
    }
    return InstallerPreviewReport(entries, fixedNow());
}

PurgePreviewReport projects(int count)
{
    QList<PurgePreviewReport::Entry> entries;
    for (int i = 0; i < count; ++i) {
        PurgePreviewReport::Entry entry;
        entry.path = QStringLiteral("/h/code/p%1/node_modules").arg(i);
        // Every project item weighs 2.5 MB, so the total text depends only on the count.
        entry.byteCount = 2500000;
        entries.append(entry);
    }
    return PurgePreviewReport(QStringLiteral("/h/code"), entries, fixedNow());
}

const PreviewCase previewCases[] = {
    {"clean", [] { return AppActionFactory::clean(true, false); },
     [](AppModelServices& s, int n) {
         // Any positive count gives the same two entries; the clean texts do not depend on the
         // count.
         s.cleanPreview = [n] {
             return answer(cleanReport(n > 0 ? std::initializer_list<const char*>{"/h/a", "/h/b"}
                                             : std::initializer_list<const char*>{}),
                           n);
         };
     },
     [](const AppModel& m, int n) { return n < 0 ? !m.cleanPreviewReport() : m.cleanPreviewReport().has_value(); },
     "Preview Complete", "预览完成",
     [](const AppModel&, int) {
         return QStringLiteral("Cleanable items have been checked. You will still confirm before the real cleanup.");
     },
     [](const AppModel&, int) { return QStringLiteral("已检查可清理项目。正式清理前仍会让你确认。"); },
     "Preview Failed", "预览失败"},
    {"uninstall", [] { return AppActionFactory::uninstall(true, false); },
     [](AppModelServices& s, int n) { s.uninstallPreview = [n] { return answer(apps(std::max(n, 0)), n); }; },
     [](const AppModel& m, int n) {
         return n < 0 ? !m.uninstallPreviewReport() : m.uninstallPreviewReport()->entries().size() == n;
     },
     "Uninstall Preview Complete", "预览卸载项目完成",
     [](const AppModel&, int n) {
         return n > 0 ? QStringLiteral("Found %1 app items to review.").arg(n)
                      : QStringLiteral("There are no app items to show right now.");
     },
     [](const AppModel&, int n) {
         return n > 0 ? QStringLiteral("找到 %1 个可查看的应用项目。").arg(n)
                      : QStringLiteral("当前没有可显示的应用项目。");
     },
     "Uninstall Preview Failed", "卸载预览失败"},
    {"optimize", [] { return AppActionFactory::optimize(true, false); },
     [](AppModelServices& s, int n) { s.optimizePreview = [n] { return answer(optimizeReport(std::max(n, 0)), n); }; },
     [](const AppModel& m, int n) {
         return n < 0 ? !m.optimizePreviewReport() : m.optimizePreviewReport()->entries.size() == n;
     },
     "Optimization Preview Complete", "优化预览完成",
     [](const AppModel&, int n) {
         return n > 0
             ? QStringLiteral("%1 optimization items are listed. You will confirm again before running them.").arg(n)
             : QStringLiteral("There are no optimization items to show.");
     },
     [](const AppModel&, int n) {
         return n > 0 ? QStringLiteral("已列出 %1 项优化内容。正式执行前仍会再次确认。").arg(n)
                      : QStringLiteral("当前没有需要展示的优化内容。");
     },
     "Optimization Preview Failed", "优化预览失败"},
    {"installer", [] { return AppActionFactory::installer(true, false); },
     [](AppModelServices& s, int n) {
         s.installerPreview = [n](const QString&) { return answer(installers(std::max(n, 0)), n); };
     },
     [](const AppModel& m, int n) {
         return n < 0 ? !m.installerPreviewReport() : m.installerPreviewReport()->entries().size() == n;
     },
     "Installer Preview Complete", "安装包预览完成",
     [](const AppModel& m, int n) {
         return n > 0 ? QStringLiteral("Found %1 installer files, total %2.")
                            .arg(n)
                            .arg(m.installerPreviewReport()->totalSizeText())
                      : QStringLiteral("No obvious installer files were found.");
     },
     [](const AppModel& m, int n) {
         return n > 0
             ? QStringLiteral("发现 %1 个安装包，合计 %2。").arg(n).arg(m.installerPreviewReport()->totalSizeText())
             : QStringLiteral("没有发现明显可整理的安装包。");
     },
     "Installer Preview Failed", "安装包预览失败"},
    {"purge", [] { return AppActionFactory::purge(true, false); },
     [](AppModelServices& s, int n) {
         s.purgePreview = [n](const QString&) { return answer(projects(std::max(n, 0)), n); };
     },
     [](const AppModel& m, int n) {
         return n < 0 ? !m.purgePreviewReport() : m.purgePreviewReport()->entries().size() == n;
     },
     "Project Preview Complete", "项目预览完成",
     [](const AppModel& m, int n) {
         return n > 0
             ? QStringLiteral("Found %1 cleanup items, total %2.").arg(n).arg(m.purgePreviewReport()->totalSizeText())
             : QStringLiteral("No obvious cleanup targets were found in this scope.");
     },
     [](const AppModel& m, int n) {
         return n > 0
             ? QStringLiteral("发现 %1 个可整理项目，合计 %2。").arg(n).arg(m.purgePreviewReport()->totalSizeText())
             : QStringLiteral("当前范围里没有明显可整理的项目产物。");
     },
     "Project Preview Failed", "项目预览失败"},
};

// Five previews, three counts (two entries, none, failing) and two languages: thirty runs, each on
// a fresh model.
TEST_F(ModelRuns, EveryPreviewStoresItsReportAndWritesItsTextsInBothLanguages)
{
    for (const auto& c : previewCases) {
        for (const int count : {2, 0, -1}) {
            for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
                useLanguage(language);
                AppModelServices s = services;
                c.install(s, count);
                AppModel model(s);
                ASSERT_TRUE(finish(model.execute(c.action())));
                const bool english = language == AppLanguagePreference::english;
                const std::string label
                    = std::string(c.name) + " count " + std::to_string(count) + (english ? " en" : " zh");
                EXPECT_TRUE(c.stored(model, count)) << label;
                // No preview raises an alert, not even a failed one; failures show in the status
                // only.
                EXPECT_FALSE(model.alertMessage()) << label;
                if (count < 0) {
                    // A failed scan is no empty result: its own title, and the error as the detail.
                    EXPECT_EQ(model.statusTitle(), QString::fromUtf8(english ? c.failedEn : c.failedZh)) << label;
                    EXPECT_EQ(model.statusDetail(), QStringLiteral("scan failed")) << label;
                    continue;
                }
                EXPECT_EQ(model.statusTitle(), QString::fromUtf8(english ? c.titleEn : c.titleZh)) << label;
                EXPECT_EQ(model.statusDetail(), english ? c.detailEn(model, count) : c.detailZh(model, count)) << label;
            }
        }
    }
}

// A service that fails its first call and answers as `working` afterwards.
template <typename F>
F failingOnce(F failing, F working)
{
    // Shared so that every copy of the returned callable, including the one a model keeps, sees
    // the same first call.
    auto first = std::make_shared<bool>(true);
    return [first, failing, working](auto&&... arguments) {
        // std::exchange gives back the old flag and clears it, so only the very first call across
        // all copies fails.
        return std::exchange(*first, false) ? failing(arguments...) : working(arguments...);
    };
}

TEST_F(ModelRuns, AFailedPreviewStaysOnItsOwnPageUntilItsNextRun)
{
    // The banner that also holds the failure is shown by no page once the run has ended; the page
    // itself keeps saying why.
    AppModelServices failing = services;
    // One set with every preview failing and one with every preview answering two entries, to be
    // joined per service below.
    AppModelServices working = services;
    for (const auto& c : previewCases) {
        c.install(failing, -1);
        c.install(working, 2);
    }
    AppModelServices s = services;
    s.cleanPreview = failingOnce(failing.cleanPreview, working.cleanPreview);
    s.uninstallPreview = failingOnce(failing.uninstallPreview, working.uninstallPreview);
    s.optimizePreview = failingOnce(failing.optimizePreview, working.optimizePreview);
    s.installerPreview = failingOnce(failing.installerPreview, working.installerPreview);
    s.purgePreview = failingOnce(failing.purgePreview, working.purgePreview);
    AppModel model(s);
    QList<AppFeature> pages;
    for (const auto& c : previewCases) {
        SCOPED_TRACE(c.name);
        // The feature is taken from the action's own parse, so each case checks the page the model
        // files its run under.
        const AppFeature page = *parseAppAction(c.action()).feature;
        EXPECT_FALSE(model.pageFailure(page));
        ASSERT_TRUE(finish(model.execute(c.action())));
        // The page keeps the failure title and the error even though the run has ended.
        EXPECT_EQ(model.pageFailure(page),
                  (AppModel::PageFailure{QString::fromUtf8(c.failedEn), QStringLiteral("scan failed")}));
        pages.append(page);
        // Every page keeps its own; no other page shows it.
        for (const AppFeature failed : pages)
            EXPECT_TRUE(model.pageFailure(failed)) << int(failed);
        // Analyze never ran, so it must never show another page's failure.
        EXPECT_FALSE(model.pageFailure(AppFeature::analyze));
    }
    // The page's next run replaces what its last one said.
    for (const auto& c : previewCases) {
        SCOPED_TRACE(c.name);
        const AppFeature page = *parseAppAction(c.action()).feature;
        // Each service now answers, since its one failing call was used above.
        ASSERT_TRUE(finish(model.execute(c.action())));
        EXPECT_TRUE(c.stored(model, 2));
        // A successful run on the page clears what its failed run left there.
        EXPECT_FALSE(model.pageFailure(page));
    }
}

TEST_F(ModelRuns, ACancelledServiceEndsTheRunLikeAFailedOne)
{
    // An abandoned promise cancels its future; so does an empty one.
    services.cleanPreview = [] {
        // A promise started and then destroyed unfinished cancels its future.
        QPromise<CleanPreviewReport> abandoned;
        abandoned.start();
        return abandoned.future();
    };
    // A default-constructed future is already cancelled, with no result.
    services.installerPreview = [](const QString&) { return QFuture<InstallerPreviewReport>(); };
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::clean(true, false))));
    EXPECT_FALSE(model.cleanPreviewReport());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Preview Failed"));
    // A cancelled future carries no error text, so the detail is a generic message.
    EXPECT_EQ(model.statusDetail(), QStringLiteral("An unknown error occurred."));
    ASSERT_TRUE(finish(model.execute(AppActionFactory::installer(true, false))));
    EXPECT_FALSE(model.installerPreviewReport());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Installer Preview Failed"));
    EXPECT_FALSE(model.isRunning());
    // Both runs have ended, so no feature is shown as running.
    EXPECT_EQ(model.runningFeature(), std::nullopt);
}

TEST_F(ModelRuns, InstallerTotalIsTheSumOfTheFoundFiles)
{
    services.installerPreview = [](const QString&) { return ready(installers(2)); }; // 1.5 MB + 3 MB
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::installer(true, false))));
    EXPECT_EQ(model.statusDetail(),
              QStringLiteral("Found 2 installer files, total ") + SizeText::bytes(4500000) + QStringLiteral("."));
}

TEST_F(ModelRuns, AProjectScanOfAFolderThatIsGoneFailsInsteadOfFindingNothing)
{
    services.purgePreview = AppModelServices::real().purgePreview;
    AppModel model(services);
    const QString gone = env.home() + QStringLiteral("/code");
    // The folder is chosen but never created.
    model.chooseScanPath(gone);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::purge(true, false))));
    EXPECT_FALSE(model.purgePreviewReport());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Project Preview Failed"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("The folder “~/code” doesn’t exist."));
    // A failed scan leaves the last scan date unset.
    EXPECT_EQ(model.lastPurgeScanDate(), 0.0);
}

TEST_F(ModelRuns, AProjectScanOfAFolderItMayNotReadFails)
{
    if (test::ranUnprivileged())
        return;
    services.purgePreview = AppModelServices::real().purgePreview;
    AppModel model(services);
    const QString locked = env.makeDir(QStringLiteral("code"));
    env.makeDir(QStringLiteral("code/app/node_modules"));
    // Write and search but no read: the folder cannot be listed.
    QFile::setPermissions(locked, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    model.chooseScanPath(locked);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::purge(true, false))));
    // Read permission is given back as soon as the run ends, before the checks.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(model.purgePreviewReport());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Project Preview Failed"));
    EXPECT_TRUE(model.statusDetail().startsWith(QStringLiteral("The folder “~/code” couldn’t be read.")))
        << model.statusDetail().toStdString();
}

TEST_F(ModelRuns, ProjectPreviewScansTheFolderChosenWhenItStartsAndShowsItsScanningText)
{
    Gate<PurgePreviewReport> gate;
    QStringList roots;
    // Records the folder each scan was asked for and leaves the answer pending until the test
    // resolves it.
    services.purgePreview = [&gate, &roots](const QString& root) {
        roots.append(root);
        return gate.future();
    };
    AppModel model(services);
    // Kept unfinished here, so the status can be read while the scan is pending.
    const auto run = model.execute(AppActionFactory::purge(true, false));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Scanning the project folder, please wait."));
    // With no folder chosen, the scan is of the home.
    EXPECT_EQ(roots, QStringList{env.home()});
    gate.resolve(projects(1));
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(model.purgePreviewReport()->entries().size(), 1);
}

// ---- Superseded results ----------------------------------------------------------------------

TEST_F(ModelRuns, AnOlderPreviewFinishingLastDoesNotReplaceTheNewerOne)
{
    Gate<CleanPreviewReport> gate;
    services.cleanPreview = [&gate] { return gate.future(); };
    AppModel model(services);
    // Two previews started back to back; both wait on the gate.
    const auto older = model.execute(AppActionFactory::clean(true, false));
    const auto newer = model.execute(AppActionFactory::clean(true, false));
    // The second argument picks the waiting request by the order it was made: 1 answers the newer
    // preview first.
    gate.resolve(cleanReport({"/h/newer"}), 1);
    ASSERT_TRUE(finish(newer));
    // The older preview is still pending, so the model still counts as running.
    EXPECT_TRUE(model.isRunning()); // the older run still counts
    gate.resolve(cleanReport({"/h/older"}), 0);
    ASSERT_TRUE(finish(older));
    // The older answer arrived last but does not replace the newer one's report.
    EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/newer"));
    EXPECT_FALSE(model.isRunning());
}

// A saved protection list makes the shown preview stale: it is measured again at once, no clean
// starts from it meanwhile (a clean asked for then takes a fresh preview), and a preview under way
// when the list changed is superseded.
TEST_F(ModelRuns, ASavedProtectionListHasThePreviewMeasuredAgainBeforeACleanUsesIt)
{
    Gate<CleanPreviewReport> gate;
    auto executed = std::make_shared<QList<CleanPreviewReport>>();
    services.cleanPreview = [&gate] { return gate.future(); };
    services.cleanExecutor = [executed](const CleanPreviewReport& report, const QStringList&) {
        executed->append(report);
        return LocalCleanResult{static_cast<qint64>(report.entries.size()), 0, 0, std::nullopt};
    };
    AppModel model(services);
    const auto previewRun = model.execute(AppActionFactory::clean(true, false));
    gate.resolve(cleanReport({"/h/Library/Caches/keep", "/h/Library/Caches/go"}));
    ASSERT_TRUE(finish(previewRun));
    EXPECT_FALSE(model.cleanPreviewStale());

    model.setCleanWhitelistText(QStringLiteral("~/Library/Caches/keep"));
    // Saving the list with a stored preview marks it stale and starts a new preview right away.
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_TRUE(model.cleanPreviewStale());
    EXPECT_EQ(gate.waiting(), 1) << "measured again at once";
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(model.runningFeature(), AppFeature::clean);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));

    // A clean confirmed now never acts on the stale preview.
    const auto cleanRun = model.execute(AppActionFactory::clean(false, false));
    // The clean does not use the stale preview; it asks for one of its own, the second request
    // waiting.
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 2; }));
    // Answers the clean's own request; the save's measure is still waiting at index 0.
    gate.resolve(cleanReport({"/h/Library/Caches/go"}), 1);
    // After the clean, the preview taken afterwards joins the save's measure, again two waiting.
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 2; })); // the preview after the clean
    ASSERT_EQ(executed->size(), 1);
    EXPECT_EQ(executed->first().entries.size(), 1);
    // The clean used its fresh report, with only the unprotected item.
    EXPECT_EQ(executed->first().entries.first().path, QStringLiteral("/h/Library/Caches/go"));
    gate.resolve(cleanReport({"/h/after"}), 1);
    ASSERT_TRUE(finish(cleanRun));
    EXPECT_FALSE(model.cleanPreviewStale());
    EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/after"));

    // The measure started by the save, finishing last, is older than the one after the clean.
    gate.resolve(cleanReport({"/h/older"}), 0);
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/after"));

    // Without a clean in between, the new measure replaces the stale preview; the banner stays.
    outcomeOf(model.saveCleanWhitelistEditor());
    EXPECT_TRUE(model.cleanPreviewStale());
    gate.resolve(cleanReport({"/h/Library/Caches/go"}));
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    EXPECT_FALSE(model.cleanPreviewStale());
    EXPECT_EQ(model.cleanPreviewReport()->entries.size(), 1);
    // The status set by the save stays after its measure ends.
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Protection List Updated"));

    // A preview under way when the list is saved is superseded by a new measure.
    const auto underWay = model.execute(AppActionFactory::clean(true, false));
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));
    outcomeOf(model.saveCleanWhitelistEditor());
    // The preview under way plus the save's new measure.
    ASSERT_EQ(gate.waiting(), 2);
    gate.resolve(cleanReport({"/h/read-before-the-save"}), 0);
    ASSERT_TRUE(finish(underWay));
    // The preview read before the save finishes, yet the stored report is still stale, since that
    // result is superseded.
    EXPECT_TRUE(model.cleanPreviewStale());
    gate.resolve(cleanReport({"/h/read-after-the-save"}), 0);
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    EXPECT_EQ(model.cleanPreviewReport()->entries.first().path, QStringLiteral("/h/read-after-the-save"));
}

TEST_F(ModelRuns, SavingTheProtectionListWithNoPreviewMeasuresNothing)
{
    // A plain local is enough: the preview would run on this thread, and the model dies before it.
    int previews = 0;
    services.cleanPreview = [&previews] {
        ++previews;
        return ready(CleanPreviewReport{});
    };
    AppModel model(services);
    model.setCleanWhitelistText(QStringLiteral("~/keep"));
    outcomeOf(model.saveCleanWhitelistEditor());
    // Processes any queued work, so a preview started by the save would have been counted.
    drainEvents();
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(model.cleanPreviewStale());
    EXPECT_FALSE(model.isRunning());
}

TEST_F(ModelRuns, AProjectScanOfAFolderNoLongerChosenIsDropped)
{
    Gate<PurgePreviewReport> gate;
    services.purgePreview = [&gate](const QString&) { return gate.future(); };
    AppModel model(services);
    const auto run = model.execute(AppActionFactory::purge(true, false));
    const QString other = env.makeDir(QStringLiteral("code"));
    model.chooseScanPath(other);
    // The answer is for the home, scanned before the other folder was chosen.
    gate.resolve(projects(3));
    ASSERT_TRUE(finish(run));
    // A result for a folder that is no longer chosen is dropped rather than stored.
    EXPECT_FALSE(model.purgePreviewReport());
    EXPECT_EQ(model.scanPath(), other);
    EXPECT_FALSE(model.isRunning());
}

TEST_F(ModelRuns, ChoosingTheScanFolderClearsThePreviewAndCancelChangesNothing)
{
    services.purgePreview = [](const QString&) { return ready(projects(1)); };
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(AppActionFactory::purge(true, false))));
    // An empty path is a cancelled choice: the preview and the scan folder stay.
    model.chooseScanPath(QString()); // cancelled
    EXPECT_TRUE(model.purgePreviewReport());
    EXPECT_EQ(model.scanPath(), env.home());
    model.chooseScanPath(env.home()); // the same folder still clears the preview
    EXPECT_FALSE(model.purgePreviewReport());
    // Choosing the home again adds nothing to the recent folders.
    EXPECT_TRUE(model.recentScanPaths().isEmpty());
}

} // namespace
