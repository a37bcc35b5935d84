/*
 * Tests the purge page model and its text helpers against stub services, so no real scan or Trash
 * move happens. PurgeFixture swaps in two stubs. The preview service records each scanned root and
 * returns a gate's future. The Trash service records each path and can be told to fail. A test
 * calls a page action, then answer() resolves the pending preview with chosen entries and waits
 * for the model to go idle, so every check after it reads a settled report. The texts test also
 * ties the page's list of target names to the list the local scan uses.
 */
#include "app/pages/purge/PurgePage.h"
#include "app/pages/purge/PurgeTexts.h"
#include "core/engines/purge/LocalPurgePreview.h"
#include "tests/app/pages/PageTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using Entry = PurgePreviewReport::Entry;

// Builds one preview entry whose name and target are the last path segment, so "/x/a/node_modules"
// gives "node_modules". Counts stay unset unless given: an entry with no file count gets an empty
// detail text, while a missing folder count alone reads as 0.
Entry folder(const QString& path, qint64 bytes, std::optional<int> files = std::nullopt,
             std::optional<int> folders = std::nullopt)
{
    Entry e;
    e.id = QUuid::createUuid();
    e.path = path;
    e.name = path.section(QLatin1Char('/'), -1);
    e.target = e.name;
    e.byteCount = bytes;
    e.fileCount = files;
    e.directoryCount = folders;
    return e;
}

struct PurgeFixture : PageFixture<PurgePage> {
    PurgeFixture()
    {
        // Each preview request records its root and then waits on the gate, so the test decides
        // when the scan ends and which entries it returns.
        services.purgePreview = [this](const QString& root) {
            scannedRoots.append(root);
            return gate.future();
        };
        // A failed move also writes the error text, which the model then shows as its alert.
        services.moveToTrash = [this](const QString& path, const QString&, QString* error) {
            trashed.add(path);
            if (failMoves && error)
                *error = QStringLiteral("disk says no");
            return !failMoves;
        };
    }
    // Waits until a preview is really pending, resolves it with the last recorded root so the
    // report matches the folder scanned, then waits for the model to stop so the report's effects
    // are visible.
    void answer(const QList<Entry>& entries)
    {
        ASSERT_TRUE(spinUntil([this] { return gate.waiting() > 0; }));
        gate.resolve(PurgePreviewReport(scannedRoots.last(), entries, fixedNow()));
        ASSERT_TRUE(spinUntil([this] { return !model->isRunning(); }));
    }
    Gate<PurgePreviewReport> gate;
    QStringList scannedRoots;
    Recorder trashed;
    // Atomic because the move service reads it on the thread that runs the move, off the GUI
    // thread.
    std::atomic<bool> failMoves = false;
};

} // namespace

TEST(PurgeTexts, LinesInBothLanguages)
{
    const auto en = AppResolvedLanguage::english;
    const auto zh = AppResolvedLanguage::chinese;
    const QDateTime now = fixedNow();
    // One hour before the fixed now, in seconds, gives "1 hr. ago". A time of 0 or below means no
    // cleanup yet and yields no text. 2,500,000 bytes prints as 2.5 MB, so sizes use units of
    // 1,000.
    const double anHourAgo = double(now.toSecsSinceEpoch() - 3600);
    EXPECT_FALSE(PurgeTexts::lastPurgeText(0, 1, 1000, now, en, en));
    EXPECT_FALSE(PurgeTexts::lastPurgeText(-1, 1, 1000, now, en, en));
    EXPECT_EQ(PurgeTexts::lastPurgeText(anHourAgo, 1, 2'500'000, now, en, en),
              QStringLiteral("Last cleanup 1 hr. ago · 1 item · freed 2.5 MB"));
    EXPECT_EQ(PurgeTexts::lastPurgeText(anHourAgo, 3, 2'500'000, now, zh, zh),
              QStringLiteral("上次瘦身 1小时前 · 清理 3 项 · 释放 2.5 MB"));
    EXPECT_EQ(PurgeTexts::summaryText(0, QStringLiteral("0 KB"), en), QStringLiteral("0 items, total 0 KB."));
    EXPECT_EQ(PurgeTexts::summaryText(1, QStringLiteral("3 MB"), en), QStringLiteral("1 item, total 3 MB."));
    EXPECT_EQ(PurgeTexts::summaryText(4, QStringLiteral("3 MB"), zh), QStringLiteral("4 项，合计 3 MB。"));
    EXPECT_EQ(PurgeTexts::contractSubtitle(51, en), QStringLiteral("Checks 51 directory types"));
    EXPECT_EQ(PurgeTexts::contractSubtitle(51, zh), QStringLiteral("共检查 51 种目录类型"));
    // The card shows every name the scan looks for, so its count is what it shows: the common ones
    // first, group after group.
    const QStringList& names = PurgeTexts::contractTargetNames();
    const QStringList& scanned = LocalPurgePreview::targetDirectoryNames();
    EXPECT_EQ(names.size(), scanned.size());
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()), QSet<QString>(scanned.cbegin(), scanned.cend()));
    EXPECT_EQ(names.first(), QStringLiteral("node_modules"));
    // Fixes the order as well as the set: positions 0 and 31 must hold these names.
    EXPECT_EQ(names.at(31), QStringLiteral("coverage"));
    // removeDuplicates returns how many it removed, so 0 means every name appears once, which
    // makes the size and set checks above an exact match.
    EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
}

TEST(PurgePage, ScanFolderPreviewAndRows)
{
    PurgeFixture f;
    PurgePage& page = f.start();
    // A fresh page scans the home folder and has neither a report nor a last cleanup.
    EXPECT_EQ(page.scanPath(), f.env.home());
    EXPECT_FALSE(page.hasReport());
    EXPECT_FALSE(page.hasLastPurge());
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("Checks 51 directory types"));

    // A cancelled dialog changes nothing; a chosen folder replaces the scan folder.
    page.chooseScanFolder(QUrl());
    EXPECT_EQ(page.scanPath(), f.env.home());
    const QString projects = f.env.makeDir(QStringLiteral("Projects"));
    page.chooseScanFolder(QUrl::fromLocalFile(projects));
    EXPECT_EQ(page.scanPath(), projects);

    page.preview();
    // The run starts asynchronously, so busy is waited for rather than expected at once.
    ASSERT_TRUE(spinUntil([&] { return page.busy(); }));
    f.answer({folder(projects + "/a/node_modules", 5'000'000, 10, 2), folder(projects + "/b/target", 9'000'000),
              folder(projects + "/c/.venv", 1'000, 3)});
    EXPECT_EQ(f.scannedRoots, QStringList{projects});
    EXPECT_TRUE(page.hasReport());
    // 5,000,000 + 9,000,000 + 1,000 bytes is 14,001,000 bytes, shown as 14 MB.
    EXPECT_EQ(page.summaryText(), QStringLiteral("3 items, total 14 MB."));
    // Rows come sorted by size, largest first: target (9 MB), then node_modules (5 MB), then .venv
    // (1,000 bytes).
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"target", "node_modules", ".venv"}));
    // target has no counts, so its detail is empty; .venv has 3 files and no folder count, which
    // reads as 0 folders.
    EXPECT_EQ(column(*page.entries(), "detailText"), (QStringList{"", "10 files / 2 folders", "3 files / 0 folders"}));

    // Choosing another folder drops the report at once.
    page.chooseScanFolder(QUrl::fromLocalFile(f.env.home()));
    EXPECT_FALSE(page.hasReport());
    EXPECT_EQ(page.entries()->rowCount(), 0);
}

TEST(PurgePage, RevealAndOpenActOnTheRowsPath)
{
    PurgeFixture f;
    PurgePage& page = f.start();
    page.preview();
    f.answer({folder(f.env.home() + "/p/node_modules", 10), folder(f.env.home() + "/q/build", 5)});
    // Rows follow the size order, so row 1 is build (5 bytes) and row 0 is node_modules (10
    // bytes).
    page.reveal(1);
    page.open(0);
    page.reveal(7); // no such row
    EXPECT_EQ(f.revealed, QStringList{f.env.home() + "/q/build"});
    EXPECT_EQ(f.opened, QStringList{f.env.home() + "/p/node_modules"});
}

TEST(PurgePage, TrashConfirmationMovesOneFolderThenPreviewsAgain)
{
    PurgeFixture f;
    PurgePage& page = f.start();
    const QString big = f.env.home() + "/p/node_modules";
    const QString small = f.env.home() + "/q/build";
    page.preview();
    f.answer({folder(big, 2'000'000), folder(small, 5'000)});

    // Cancel: nothing moves, the report stays.
    page.askTrash(1);
    ASSERT_TRUE(spinUntil([&] { return page.hasPendingTrash(); }));
    EXPECT_EQ(page.pendingTrashPath(), small);
    page.cancelTrash();
    EXPECT_FALSE(page.hasPendingTrash());
    EXPECT_TRUE(f.trashed.items().isEmpty());
    EXPECT_EQ(page.entries()->rowCount(), 2);

    // Row 0 is big (2,000,000 bytes), first after size sorting.
    page.askTrash(0);
    ASSERT_TRUE(spinUntil([&] { return page.hasPendingTrash(); }));
    page.confirmTrash();
    EXPECT_FALSE(page.hasPendingTrash());
    // The move runs off the GUI thread; the list drops the folder when it is done, and only then
    // does the fresh preview of the same folder start.
    ASSERT_TRUE(spinUntil([&] { return f.gate.waiting() > 0; }));
    EXPECT_EQ(f.trashed.items(), QStringList{big});
    EXPECT_EQ(column(*page.entries(), "path"), QStringList{small});
    // "freed 2 MB" comes from the moved entry's 2,000,000 bytes, and "1 item" from the single
    // move.
    EXPECT_EQ(page.lastPurgeText(), QStringLiteral("Last cleanup 0 sec. ago · 1 item · freed 2 MB"));
    // The follow-up preview is already pending on the gate, so the page stays busy until it is
    // answered.
    EXPECT_TRUE(page.busy());
    f.answer({folder(small, 5'000)});
    // One scan from the first preview and one from the follow-up after the move.
    EXPECT_EQ(f.scannedRoots.size(), 2);

    // A refused move still clears the question and still previews again.
    f.failMoves = true;
    page.askTrash(0);
    ASSERT_TRUE(spinUntil([&] { return page.hasPendingTrash(); }));
    page.confirmTrash();
    EXPECT_FALSE(page.hasPendingTrash());
    ASSERT_TRUE(spinUntil([&] { return f.gate.waiting() > 0; }));
    // The failing service's error text becomes the model's alert.
    EXPECT_EQ(f.model->alertMessage(), QStringLiteral("disk says no"));
    f.answer({folder(small, 5'000)});
    // A refused move leaves the last cleanup as it was: still one item and 2 MB.
    EXPECT_EQ(page.lastPurgeText(), QStringLiteral("Last cleanup 0 sec. ago · 1 item · freed 2 MB"));
}

// Folders found through a link that leads out of the home are refused by the Trash guard: their
// Trash button is off and says why, and nothing is asked; folders of the home are offered.
TEST(PurgePage, WhatTheTrashGuardRefusesIsNeverOffered)
{
    PurgeFixture f;
    PurgePage& page = f.start();
    const QString outside = f.env.outside() + QStringLiteral("/code");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/a")));
    const QString link = f.env.home() + QStringLiteral("/Code");
    // Makes "Code" in the home a link to a folder outside the home, so a scan through it finds
    // folders outside.
    ASSERT_TRUE(QFile::link(outside, link));
    const QString beyond = QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash.");
    const struct {
        QString folder;
        QString refusal;
    } cases[] = {{link, beyond}, {outside, beyond}, {f.env.makeDir(QStringLiteral("Projects")), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        page.chooseScanFolder(QUrl::fromLocalFile(c.folder));
        page.preview();
        f.answer({folder(c.folder + "/a/node_modules", 10), folder(c.folder + "/b/target", 5)});
        // Refusals arrive after the report, so the column is read only once the offers are in.
        ASSERT_TRUE(trashOffersArrived(*page.entries()));
        EXPECT_EQ(column(*page.entries(), "trashRefusal"), (QStringList{c.refusal, c.refusal}));
        // Asking on a refused row must raise no question. Events are drained first so that a late
        // question would still show up in the check.
        page.askTrash(0);
        ASSERT_TRUE(trashOffersArrived(*page.entries()));
        drainEvents();
        EXPECT_EQ(page.hasPendingTrash(), c.refusal.isEmpty());
        page.cancelTrash();
    }
    EXPECT_TRUE(f.trashed.items().isEmpty());
    // The refusal text follows the interface language, checked here on the link case.
    useLanguage(AppLanguagePreference::chinese);
    page.chooseScanFolder(QUrl::fromLocalFile(link));
    page.preview();
    f.answer({folder(link + "/a/node_modules", 10)});
    ASSERT_TRUE(trashOffersArrived(*page.entries()));
    EXPECT_EQ(column(*page.entries(), "trashRefusal"), QStringList{"这个路径不在允许范围内，无法移到废纸篓。"});
    // The language is shared state, so it goes back to English for later tests.
    useLanguage(AppLanguagePreference::english);
}

TEST(PurgePage, LanguageSwitchRewritesTexts)
{
    PurgeFixture f;
    PurgePage& page = f.start();
    page.preview();
    f.answer({folder(f.env.home() + "/p/node_modules", 2'000'000, 4, 1)});
    // Switching the language rewrites texts already built from the report, with no new scan.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.summaryText(), QStringLiteral("1 项，合计 2 MB。"));
    EXPECT_EQ(page.contractSubtitle(), QStringLiteral("共检查 51 种目录类型"));
    EXPECT_EQ(column(*page.entries(), "detailText"), QStringList{"4 文件 / 1 文件夹"});
}
