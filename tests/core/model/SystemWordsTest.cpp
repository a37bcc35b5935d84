/*
 * Checks how SystemWords rewrites Mac-worded texts for a Linux desktop catalogue, in both Chinese
 * and English. Under the macOS catalogue every text comes back unchanged. The table rows are also
 * scanned so that no Linux wording names a Mac thing. AppActionFactory and AppLocalization are
 * checked to go through the same rewrite. The catalogue they use is the one a PlaceCatalogueScope
 * sets for as long as it lives. Under that scope, Chinese texts take the Linux words (回收站, 文档),
 * while English texts picked through AppLocalization stay as given.
 */
#include "core/model/AppActionFactory.h"
#include "core/model/AppLocalization.h"
#include "core/model/SystemWords.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace roror;
using roror::test::PlaceCatalogueScope;

TEST(SystemWords, MacTextsReadInTheWordsOfEachCatalogueInBothLanguages)
{
    // Each row holds one text as written for the Mac and as expected on Linux, in Chinese and in
    // English.
    struct Case {
        const char* macZh;
        const char* macEn;
        const char* linuxZh;
        const char* linuxEn;
    };
    // The last row expects empty strings on Linux: the Dock refresh text has no Linux wording and
    // comes back empty.
    const Case cases[] = {
        {"Mac 清理与优化", "Mac Cleanup & Optimization", "Linux 清理与优化", "Linux Cleanup & Optimization"},
        {"这台 Mac", "This Mac", "这台电脑", "This computer"},
        {"在 Finder 中显示", "Show in Finder", "在文件管理器中显示", "Show in file manager"},
        {"在访达中显示", "Reveal in Finder", "在文件管理器中显示", "Reveal in file manager"},
        {"预览不会改动电脑，先确认范围再处理。", "Preview will not change your Mac. Confirm scope first.",
         "预览不会改动电脑，先确认范围再处理。", "Preview will not change your computer. Confirm scope first."},
        {"预览只列出文件，不会改动电脑。", "Preview only lists files and does not change your Mac.",
         "预览只列出文件，不会改动电脑。", "Preview only lists files and does not change your computer."},
        {"预览只展示会处理的内容，不会立刻改动电脑。",
         "Preview only shows what would be handled and does not change your Mac right away.",
         "预览只展示会处理的内容，不会立刻改动电脑。",
         "Preview only shows what would be handled and does not change your computer right away."},
        {"预览可优化的项目，不会改动电脑。", "Preview optimization items without changing your Mac.",
         "预览可优化的项目，不会改动电脑。", "Preview optimization items without changing your computer."},
        {"QuickLook 缩略图刷新", "QuickLook Thumbnails", "缩略图刷新", "Thumbnails"},
        {"查找应用本体和偏好设置、启动项、日志、缓存等残留文件。",
         "Find apps along with leftover preferences, login items, logs, and caches.",
         "查找应用本体和配置、自启动项、日志、缓存等残留文件。",
         "Find apps along with leftover settings, autostart entries, logs, and caches."},
        {"确认后刷新系统服务、重建缓存并整理诊断数据。",
         "After confirmation, refresh services, rebuild caches, and organize diagnostics.",
         "确认后清理失效的缩略图；运行 systemd-resolved 时也清空 DNS 缓存。",
         "After confirmation, clean out stale thumbnails, and flush the DNS cache where systemd-resolved runs."},
        {"Dock 刷新", "Dock Refresh", "", ""},
    };
    for (const Case& c : cases) {
        // Chinese is paired only with Chinese and English only with English. Each Mac text must
        // come back unchanged under macOS and as the Linux wording under linuxDesktop.
        for (const auto& [mac, linux] : {std::pair{c.macZh, c.linuxZh}, std::pair{c.macEn, c.linuxEn}}) {
            const QString text = QString::fromUtf8(mac);
            EXPECT_EQ(SystemWords::text(text, PlaceCatalogue::macOS), text);
            EXPECT_EQ(SystemWords::text(text, PlaceCatalogue::linuxDesktop), QString::fromUtf8(linux)) << mac;
        }
    }
    // Nothing the table says on Linux names a Mac, its Finder or QuickLook.
    for (const SystemWords::Row& row : SystemWords::linuxRows()) {
        // The scan covers every row SystemWords::linuxRows() gives, not only the cases above. A
        // new row whose Linux side still says "Finder" or 偏好设置 fails here.
        for (const char* word : {"Mac", "Finder", "访达", "QuickLook", "Dock", "login item", "偏好设置"})
            EXPECT_FALSE(row.linux.contains(QString::fromUtf8(word))) << row.linux.toStdString();
    }
    // A text the table does not hold passes through unchanged on Linux.
    EXPECT_EQ(SystemWords::text(QStringLiteral("Smart Clean"), PlaceCatalogue::linuxDesktop),
              QStringLiteral("Smart Clean"));
}

TEST(SystemWords, TheOptimizePreviewActionSaysComputerOnLinux)
{
    test::TestEnv env;
    env.setLanguagePreference(QStringLiteral("english"));
    // Before any scope, the action's detail has the Mac wording, so the catalogue this test starts
    // with is macOS.
    EXPECT_EQ(AppActionFactory::optimize(true, false).detail,
              QStringLiteral("Preview optimization items without changing your Mac."));
    // From here to the end of the test the catalogue is linuxDesktop. The first argument picks the
    // preview detail (true) or the detail shown after confirmation (false), as the two
    // expectations show.
    PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    EXPECT_EQ(AppActionFactory::optimize(true, false).detail,
              QStringLiteral("Preview optimization items without changing your computer."));
    EXPECT_EQ(AppActionFactory::optimize(false, false).detail,
              QStringLiteral("After confirmation, clean out stale thumbnails, and flush the DNS cache where "
                             "systemd-resolved runs."));
}

// A Linux desktop's Chinese calls the Trash 回收站 and Documents 文档; every Chinese text picked
// through the one pick says so, and a Mac's keeps its own words.
TEST(SystemWords, ChineseTextsUseTheWordsOfTheCataloguesPlatform)
{
    const struct {
        const char* zh;
        const char* en;
        const char* linuxZh;
    } cases[] = {
        {"移到废纸篓", "Move to Trash", "移到回收站"},
        {"废纸篓", "Trash", "回收站"},
        {"用户废纸篓", "User Trash", "用户回收站"},
        {"文稿", "Documents", "文档"},
        {"分析主目录时不计入桌面、文稿、下载。", "Desktop, Documents and Downloads are left out.",
         "分析主目录时不计入桌面、文档、下载。"},
        {"废纸篓和其中的项目不会再移到废纸篓。", "The Trash is not moved to the Trash.",
         "回收站和其中的项目不会再移到回收站。"},
        {"清理", "Clean", "清理"},
    };
    for (const auto& c : cases) {
        const QString zh = QString::fromUtf8(c.zh);
        const QString en = QString::fromUtf8(c.en);
        {
            // The inner braces end the macOS scope before the Linux one begins, so each lookup
            // sees exactly one catalogue.
            PlaceCatalogueScope mac(PlaceCatalogue::macOS);
            EXPECT_EQ(AppLocalization::text(zh, en, AppResolvedLanguage::chinese), zh);
        }
        PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
        EXPECT_EQ(AppLocalization::text(zh, en, AppResolvedLanguage::chinese), QString::fromUtf8(c.linuxZh));
        // On Linux only the Chinese text changes; the English "Trash" and "Documents" are kept.
        // The row "清理" has no Mac word and stays the same in both languages.
        EXPECT_EQ(AppLocalization::text(zh, en, AppResolvedLanguage::english), en);
    }
    // No Linux word is a Mac's.
    for (const SystemWords::Row& row : SystemWords::chineseWordRows()) {
        // Every pair of rows is compared, a row with itself included. No Linux replacement may
        // contain any Mac word; for example, 回收站 must not hold 废纸篓.
        for (const SystemWords::Row& other : SystemWords::chineseWordRows())
            EXPECT_FALSE(row.linux.contains(other.mac)) << row.linux.toStdString();
    }
}
