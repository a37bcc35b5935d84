/*
 * Tests the installer page and its text helpers with fake services: each preview request waits on
 * a Gate the test resolves by hand, and the Trash move only records paths. InstallerFixture wires
 * both in; answer waits for the page to ask for a preview, resolves it with the given entries and
 * waits until the model is idle, so a test must trigger a preview before calling answer. The text
 * tests compare English and Chinese strings directly, while the page tests walk the location card,
 * selection mode, rescans that prune the selection, and the confirmed move with its summary
 * afterwards.
 */
#include "app/pages/installer/InstallerPage.h"
#include "app/pages/installer/InstallerTexts.h"
#include "tests/app/pages/PageTestSupport.h"

#include "tests/support/PlaceCatalogueScope.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using Entry = InstallerPreviewReport::Entry;

// Builds a report entry named after the path's last segment, with Downloads as its source and a
// fresh id on each call.
Entry file(const QString& path, qint64 bytes)
{
    Entry e;
    e.id = QUuid::createUuid();
    e.path = path;
    e.name = path.section(QLatin1Char('/'), -1);
    e.source = QStringLiteral("Downloads");
    e.byteCount = bytes;
    return e;
}

struct InstallerFixture : PageFixture<InstallerPage> {
    InstallerFixture()
    {
        // Every preview request gets the gate's future, so the page waits until the test resolves
        // it.
        services.installerPreview = [this](const QString&) { return gate.future(); };
        // Records the path and reports success without touching the disk.
        services.moveToTrash = [this](const QString& path, const QString&, QString*) {
            trashed.add(path);
            return true;
        };
    }
    void answer(const QList<Entry>& entries)
    {
        // Waits until a preview is pending, answers it with a report stamped at fixedNow, then
        // waits for the model to finish with it.
        ASSERT_TRUE(spinUntil([this] { return gate.waiting() > 0; }));
        gate.resolve(InstallerPreviewReport(entries, fixedNow()));
        ASSERT_TRUE(spinUntil([this] { return !model->isRunning(); }));
    }
    // Path of a name in the test home's Downloads folder; the file itself is not created.
    QString downloads(const char* name) const { return env.home() + QStringLiteral("/Downloads/") + name; }
    Gate<InstallerPreviewReport> gate;
    Recorder trashed;
};

} // namespace

TEST(InstallerTexts, LinesInBothLanguages)
{
    const auto en = AppResolvedLanguage::english;
    const auto zh = AppResolvedLanguage::chinese;
    const QDateTime now = fixedNow();
    const double yesterday = double(now.addDays(-1).toSecsSinceEpoch());
    // A last-scan time of zero gives no text at all.
    EXPECT_FALSE(InstallerTexts::lastScanText(0, 1, 1, now, en, en));
    // One day before now, one file, nothing freed: zero bytes still reads 0 KB.
    EXPECT_EQ(InstallerTexts::lastScanText(yesterday, 1, 0, now, en, en),
              QStringLiteral("Last cleanup 1 day ago · 1 file · freed 0 KB"));
    // Sizes go by powers of 1000, so 3,000,000,000 bytes read 3 GB.
    EXPECT_EQ(InstallerTexts::lastScanText(yesterday, 2, 3'000'000'000, now, zh, zh),
              QStringLiteral("上次整理 1天前 · 清理 2 个 · 释放 3 GB"));

    // In selection mode a zero count gives the empty message and any other count gives the
    // selection hint; outside it the count and total are shown.
    EXPECT_EQ(InstallerTexts::summaryText(0, "0 KB", true, en),
              QStringLiteral("No obvious installer files were found."));
    EXPECT_EQ(InstallerTexts::summaryText(3, "1.2 GB", true, en),
              QStringLiteral("Selected files can be moved to Trash together."));
    EXPECT_EQ(InstallerTexts::summaryText(3, "1.2 GB", false, en), QStringLiteral("3 files, total 1.2 GB."));
    EXPECT_EQ(InstallerTexts::summaryText(3, "1.2 GB", false, zh), QStringLiteral("3 个，合计 1.2 GB。"));
    EXPECT_EQ(InstallerTexts::selectionLine(0, "0 KB", en), QStringLiteral("0 selected · 0 KB"));
    EXPECT_EQ(InstallerTexts::selectionLine(2, "5 MB", zh), QStringLiteral("已选 2 个 · 5 MB"));
    EXPECT_EQ(InstallerTexts::filterCountText(0, en), QStringLiteral("0 selected"));
    EXPECT_EQ(InstallerTexts::filterCountText(0, zh), QStringLiteral("已选中 0 个"));
    EXPECT_EQ(InstallerTexts::contractSubtitle(3, en), QStringLiteral("Checks 3 locations"));
    EXPECT_EQ(InstallerTexts::contractSubtitle(0, zh), QStringLiteral("共检查 0 处位置"));
    EXPECT_EQ(
        InstallerTexts::confirmationMessage(2, "5 MB", en),
        QStringLiteral(
            "The selected 2 installer files will be moved to Trash, not permanently deleted.\n\nTotal size: 5 MB."));
    EXPECT_EQ(InstallerTexts::confirmationMessage(2, "5 MB", zh),
              QStringLiteral("会把选中的 2 个安装包移到废纸篓，不会直接永久删除。\n\n合计 5 MB。"));
}

// The kind is the text after the last dot in capitals; a name with no dot, ending in a dot or
// whose only dot leads it gets the generic word, and a dot in a folder name does not count.
TEST(InstallerTexts, KindIsTheExtensionInCapitals)
{
    const struct {
        const char* path;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"/d/Setup.dmg", "DMG", "DMG"},    {"/d/Tool.appinstaller", "APPINSTALLER", "APPINSTALLER"},
        {"/d/archive.tar.gz", "GZ", "GZ"}, {"/d/Profile.MobileConfig", "MOBILECONFIG", "MOBILECONFIG"},
        {"/d/README", "File", "文件"},     {"/d/name.", "File", "文件"},
        {"/d/.hidden", "File", "文件"},    {"/d.d/plain", "File", "文件"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstallerTexts::installerKind(QString::fromUtf8(c.path), AppResolvedLanguage::english),
                  QString::fromUtf8(c.english))
            << c.path;
        EXPECT_EQ(InstallerTexts::installerKind(QString::fromUtf8(c.path), AppResolvedLanguage::chinese),
                  QString::fromUtf8(c.chinese))
            << c.path;
    }
}

TEST(InstallerPage, ContractCardListsOnlyExistingLocations)
{
    InstallerFixture f;
    f.env.makeDir(QStringLiteral("Downloads"));
    f.env.makeDir(QStringLiteral("Library/Caches/Homebrew"));
    f.env.makeDir(QStringLiteral("Desktop"));
    InstallerPage& page = f.start();
    ASSERT_TRUE(spinUntil([&] { return !page.scanLocationsPending(); }));
    // Only the three folders made count, in the catalogue's order (Desktop before Homebrew) rather
    // than the order they were made.
    EXPECT_EQ(page.scanLocationSources(), (QStringList{"Downloads", "Desktop", "Homebrew"}));
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("Checks 3 locations"));
    EXPECT_EQ(page.fileTypeTexts(),
              (QStringList{".dmg", ".pkg", ".mpkg", ".iso", ".xip", ".zip", ".appinstaller", ".mobileconfig"}));
    useLanguage(AppLanguagePreference::chinese);
    // Source names follow the language switch; Homebrew stays as it is.
    EXPECT_EQ(page.scanLocationSources(), (QStringList{"下载", "桌面", "Homebrew"}));
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("共检查 3 处位置"));
}

// A home without any of the folders the scan checks says which folders it looks for (as the user's
// folders name them, the home written "~"), rather than "Checks 0 locations"; on Linux the card
// names Linux's own kinds of installer, and a Mac's found among the downloads apart.
TEST(InstallerPage, TheCardSaysWhichFoldersItLooksForAndNamesTheKindsOfTheSystemInForce)
{
    const struct {
        PlaceCatalogue catalogue;
        const char* userDirs; // user-dirs.dirs, or none
        QStringList folders;
        QStringList kinds;
        QStringList otherKinds;
    } cases[] = {
        {PlaceCatalogue::linuxDesktop,
         "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
         {"~/下载", "~/桌面", "~/文档"},
         {".deb", ".rpm", ".AppImage", ".flatpak", ".flatpakref", ".flatpakrepo", ".snap", ".run", ".iso", ".zip"},
         {".dmg", ".pkg", ".mpkg", ".xip", ".appinstaller", ".mobileconfig"}},
        {PlaceCatalogue::linuxDesktop, nullptr, {"~/Downloads", "~/Desktop", "~/Documents"}, {}, {}},
        {PlaceCatalogue::macOS,
         nullptr,
         {},
         {".dmg", ".pkg", ".mpkg", ".iso", ".xip", ".zip", ".appinstaller", ".mobileconfig"},
         {}},
    };
    // Each case sets its catalogue and English before building a new fixture, so nothing carries
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue == PlaceCatalogue::macOS ? "macOS" : c.userDirs ? "Linux, Chinese folders" : "Linux");
        const PlaceCatalogueScope scope(c.catalogue);
        useLanguage(AppLanguagePreference::english);
        InstallerFixture f;
        // Without the file, the Linux folders fall back to the English names, as the second case
        // expects.
        if (c.userDirs)
            f.env.writeFile(QStringLiteral(".config/user-dirs.dirs"), c.userDirs);
        InstallerPage& page = f.start();
        ASSERT_TRUE(spinUntil([&] { return !page.scanLocationsPending(); }));
        // None of the folders exists in the fake home, so there are no sources.
        EXPECT_TRUE(page.scanLocationSources().isEmpty());
        if (!c.folders.isEmpty()) {
            // The folders are listed home-relative, joined by a comma in English and by an
            // ideographic comma in Chinese.
            EXPECT_EQ(page.contractSubtitle(),
                      QStringLiteral("None of the folders it checks exists: ") + c.folders.join(QStringLiteral(", ")));
            useLanguage(AppLanguagePreference::chinese);
            EXPECT_EQ(page.contractSubtitle(),
                      QStringLiteral("要检查的文件夹都不存在：") + c.folders.join(QStringLiteral("、")));
        } else {
            // A Mac's list goes on with its other places (the shared folder, Homebrew's caches, ...).
            EXPECT_TRUE(page.contractSubtitle().startsWith(
                QStringLiteral("None of the folders it checks exists: ~/Downloads, ~/Desktop, ~/Documents, ")))
                << page.contractSubtitle().toStdString();
        }
        // The second case gives no kinds and skips the type check.
        if (!c.kinds.isEmpty()) {
            EXPECT_EQ(page.fileTypeTexts(), c.kinds);
            EXPECT_EQ(page.otherFileTypeTexts(), c.otherKinds);
        }
    }
}

TEST(InstallerPage, SelectionModeSizesAndPruning)
{
    InstallerFixture f;
    InstallerPage& page = f.start();
    const QString a = f.downloads("a.dmg"), b = f.downloads("b.pkg"), c = f.downloads("c.zip");

    // Choosing files with no report turns the mode on, empties the selection and previews.
    page.enterInstallerSelection();
    EXPECT_TRUE(page.isSelectingInstallers());
    // Entries arrive largest first, and their kinds come from the extensions.
    f.answer({file(a, 3'000'000), file(b, 2'000'000), file(c, 1'000'000)});
    EXPECT_EQ(page.summaryText(), QStringLiteral("Selected files can be moved to Trash together."));
    EXPECT_EQ(page.selectionLine(), QStringLiteral("0 selected · 0 KB"));
    EXPECT_EQ(column(*page.entries(), "kind"), (QStringList{"DMG", "PKG", "ZIP"}));

    page.setSelected(a, true);
    page.setSelected(c, true);
    // 3,000,000 + 1,000,000 bytes make 4 MB.
    EXPECT_EQ(page.selectionLine(), QStringLiteral("2 selected · 4 MB"));
    EXPECT_EQ(page.filterCountText(), QStringLiteral("2 selected"));
    EXPECT_EQ(column(*page.entries(), "selected"), (QStringList{"true", "false", "true"}));
    EXPECT_EQ(
        page.confirmationMessage(),
        QStringLiteral(
            "The selected 2 installer files will be moved to Trash, not permanently deleted.\n\nTotal size: 4 MB."));

    // A rescan without a.dmg drops it; selection mode stays on.
    page.preview();
    // a.dmg is missing from the new report, so only c stays selected, with its 1,000,000 bytes.
    f.answer({file(b, 2'000'000), file(c, 1'000'000)});
    EXPECT_EQ(page.selectedInstallerPaths(), QSet<QString>{c});
    EXPECT_EQ(page.selectedBytes(), 1'000'000);

    page.selectAll();
    EXPECT_EQ(page.selectedCount(), 2);
    // Clearing empties the selection but keeps the mode on.
    page.clearSelection();
    EXPECT_EQ(page.selectedCount(), 0);
    EXPECT_TRUE(page.isSelectingInstallers());
}

TEST(InstallerPage, ChoosingFilesOnAnEmptyReportClearsAndPreviewsAgain)
{
    InstallerFixture f;
    InstallerPage& page = f.start();
    page.preview();
    f.answer({});
    EXPECT_TRUE(page.hasReport());
    EXPECT_EQ(page.summaryText(), QStringLiteral("No obvious installer files were found."));
    // With a report that has no entries, entering selection starts a new preview, which the spin
    // below waits for.
    page.enterInstallerSelection();
    EXPECT_TRUE(page.isSelectingInstallers());
    ASSERT_TRUE(spinUntil([&] { return f.gate.waiting() > 0; }));
    f.answer({file(f.downloads("x.iso"), 10)});
    EXPECT_EQ(page.entryCount(), 1);
}

TEST(InstallerPage, MoveToTrashHandsOverTheSelectionAndLeavesTheMode)
{
    InstallerFixture f;
    InstallerPage& page = f.start();
    const QString a = f.downloads("a.dmg"), b = f.downloads("b.pkg"), c = f.downloads("c.zip");
    page.preview();
    f.answer({file(a, 3'000'000), file(b, 2'000'000), file(c, 1'000'000)});
    page.enterInstallerSelection();

    // With nothing selected the alert's button moves nothing.
    page.requestDelete();
    page.confirmDelete();
    EXPECT_TRUE(f.trashed.items().isEmpty());
    EXPECT_FALSE(f.model->alertMessage().has_value());
    page.cancelDelete();
    EXPECT_FALSE(page.showingDeleteConfirmation());

    page.setSelected(c, true);
    // Selected c first, yet the move is expected to list a then c, the rows' order.
    page.setSelected(a, true);
    page.requestDelete();
    EXPECT_TRUE(page.showingDeleteConfirmation());
    page.confirmDelete();
    // The page leaves selection mode at once; the move itself runs off the GUI thread.
    EXPECT_FALSE(page.showingDeleteConfirmation());
    EXPECT_FALSE(page.isSelectingInstallers());
    EXPECT_EQ(page.selectedCount(), 0);
    ASSERT_TRUE(spinUntil([&] { return f.trashed.items().size() == 2 && !f.model->isRunning(); }));
    EXPECT_EQ(f.trashed.items(), (QStringList{a, c}));
    EXPECT_EQ(column(*page.entries(), "path"), QStringList{b});
    // Zero seconds ago from the page's clock; 3 MB and 1 MB freed make 4 MB.
    EXPECT_EQ(page.lastScanText(), QStringLiteral("Last cleanup 0 sec. ago · 2 files · freed 4 MB"));
    // Only b is left, with its 2,000,000 bytes.
    EXPECT_EQ(page.summaryText(), QStringLiteral("1 file, total 2 MB."));
}
