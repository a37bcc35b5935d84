/*
 * Checks that count phrases from several pages use the English singular only for a count of one,
 * with zero and many in the plural, while Chinese keeps one form. It also checks that Smart Clean
 * notes made in one language convert to the other and back with their counts intact. Each page's
 * text builder is wrapped in a lambda with one signature, so a single loop can feed them all 0, 1
 * and 2 in English and 1 in Chinese.
 */
#include "app/pages/clean/CleanPreviewTexts.h"
#include "app/pages/installer/InstallerTexts.h"
#include "app/pages/optimize/OptimizePage.h"
#include "app/pages/purge/PurgeTexts.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "core/engines/uninstall/UninstallSource.h"
#include "core/model/AppLocalization.h"
#include "tests/core/engines/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using namespace roror;

namespace {

constexpr auto zh = AppResolvedLanguage::chinese;
constexpr auto en = AppResolvedLanguage::english;

// English names one thing in the singular, none and many in the plural; Chinese has one form.
TEST(CountWords, EveryCountSaysOneInTheSingularInEnglishAndIsUnchangedInChinese)
{
    // One row per text builder: the expected English text for counts 0, 1 and 2, and the Chinese
    // text for 1. Installer Cleanup's summary has no count at zero, so its zero text is a whole
    // sentence.
    struct Case {
        const char* what;
        std::function<QString(qint64, AppResolvedLanguage)> text;
        const char* zero;
        const char* one;
        const char* two;
        const char* oneZh;
    };
    const Case cases[] = {
        {"Project Cleanup's summary", [](qint64 n, auto l) { return PurgeTexts::summaryText(n, "3 MB", l); },
         "0 items, total 3 MB.", "1 item, total 3 MB.", "2 items, total 3 MB.", "1 项，合计 3 MB。"},
        {"Installer Cleanup's summary",
         [](qint64 n, auto l) { return InstallerTexts::summaryText(n, "3 MB", false, l); },
         "No obvious installer files were found.", "1 file, total 3 MB.", "2 files, total 3 MB.", "1 个，合计 3 MB。"},
        {"Installer Cleanup's places", [](qint64 n, auto l) { return InstallerTexts::contractSubtitle(n, l); },
         "Checks 0 locations", "Checks 1 location", "Checks 2 locations", "共检查 1 处位置"},
        {"Optimize's summary", [](qint64 n, auto l) { return OptimizePage::summaryText(n, l); },
         "0 items. You will confirm again before running them.", "1 item. You will confirm again before running them.",
         "2 items. You will confirm again before running them.", "1 项，正式执行前仍会再次确认。"},
        {"a Smart Clean row's note",
         [](qint64 n, auto l) {
             // noteText takes no language argument, so the language is set through this scope
             // object for the call.
             const AppLocalization::LanguageScope scope(l);
             return LocalCleanPreview::noteText(0, n);
         },
         "0 KB, 0 items", "0 KB, 1 item", "0 KB, 2 items", "0 KB, 1 项"},
        {"an app's source",
         [](qint64 n, auto l) { return UninstallSource::text(UninstallSource::Label::flatpak, n, l); },
         "Flatpak (user)", "Flatpak (user) · 1 leftover", "Flatpak (user) · 2 leftovers", "Flatpak（用户） · 1 项残留"},
    };
    // SCOPED_TRACE names the case, so a failure tells which page's text broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text(0, en), QString::fromUtf8(c.zero));
        EXPECT_EQ(c.text(1, en), QString::fromUtf8(c.one));
        EXPECT_EQ(c.text(2, en), QString::fromUtf8(c.two));
        EXPECT_EQ(c.text(1, zh), QString::fromUtf8(c.oneZh));
    }
    // The confirmation changes more than its noun: one file reads "The selected installer file",
    // while two read "The selected 2 installer files". This is why it is checked outside the
    // table.
    EXPECT_EQ(InstallerTexts::confirmationMessage(1, "2 MB", en),
              "The selected installer file will be moved to Trash, not permanently deleted.\n\nTotal size: 2 MB.");
    EXPECT_EQ(InstallerTexts::confirmationMessage(2, "2 MB", en),
              "The selected 2 installer files will be moved to Trash, not permanently deleted.\n\nTotal size: 2 MB.");
}

// A report made in one language is shown in the other at once, a count of one included.
TEST(CountWords, ASmartCleanReportSwitchesLanguageWithItsSingularCounts)
{
    struct Case {
        const char* english;
        const char* chinese;
    };
    // Counts of 1, 2, 11 and 0 all map to the same Chinese word, so converting back must pick
    // "item" or "items" from the number alone.
    const Case cases[] = {
        {"User app caches · 4 KB, 1 item", "用户应用缓存 · 4 KB, 1 项"},
        {"User app caches · 4 KB, 2 items", "用户应用缓存 · 4 KB, 2 项"},
        {"User app caches · 4 KB, 11 items", "用户应用缓存 · 4 KB, 11 项"},
        {"4 KB, 1 item", "4 KB, 1 项"},
        {"4 KB, 0 items", "4 KB, 0 项"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        CleanPreviewReport report;
        // The English text goes in as the entry's note, marked cleanable.
        report.entries.append({QUuid::createUuid(), QStringLiteral("User essentials"), QStringLiteral("/h/x"),
                               QString::fromUtf8(c.english), CleanPreviewEntryStatus::cleanable});
        const CleanPreviewReport chinese = CleanPreviewTexts::inLanguage(report, zh);
        EXPECT_EQ(chinese.entries.at(0).note, QString::fromUtf8(c.chinese));
        // The round trip from Chinese must give back the exact English, so "1 项" must return as "1
        // item", not "1 items".
        EXPECT_EQ(CleanPreviewTexts::inLanguage(chinese, en).entries.at(0).note, QString::fromUtf8(c.english));
    }
}

} // namespace
