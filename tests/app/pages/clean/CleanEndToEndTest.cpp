#include "app/pages/clean/CleanPage.h"
#include "app/pages/clean/CleanProtectionEditor.h"
#include "core/model/AppActionFactory.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace roror;
using namespace roror::test;

namespace {

bool exists(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A home with caches, logs, protected caches, a link out of the home and files the clean never
// looks at; the real engines run over it.
class CleanEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        const QByteArray blob(6000, 'c');
        for (const char* path :
             {"Library/Caches/app1/blob", "Library/Caches/app1/deep/er/blob", "Library/Caches/app2.db",
              "Library/Caches/JetBrains/index", "Library/Caches/keep-me/important", "Library/Logs/a.log",
              "Library/Logs/old/b.log", "Documents/notes.txt"})
            env.writeFile(QString::fromUtf8(path), blob);
        precious = env.writeFile(env.outside() + QStringLiteral("/precious/data"), blob);
        QFile::link(env.outside() + QStringLiteral("/precious"), home(QStringLiteral("Library/Caches/link-out")));
        services = AppModelServices::real();
        services.homePath = [h = env.home()] { return h; };
    }

    QString home(const QString& relative) const { return env.home() + QLatin1Char('/') + relative; }

    static QString noteOf(const AppModel& model, const QString& path)
    {
        const auto report = model.cleanPreviewReport();
        for (const auto& e : report ? report->entries : QList<CleanPreviewReport::Entry>{}) {
            if (e.path == path)
                return e.note.value_or(QString());
        }
        return {};
    }

    // Previews from the page and waits for the report.
    void preview(AppModel& model, CleanPage& page)
    {
        QSignalSpy busy(&page, &FeaturePage::busyChanged);
        page.preview();
        // Heard as a change: a preview can turn busy and done again between two looks.
        ASSERT_TRUE(spinUntil([&] { return !busy.isEmpty(); }));
        ASSERT_TRUE(spinUntil([&] { return !model.isRunning() && page.hasReport(); }, 30000));
    }

    void cleanThroughConfirmation(AppModel& model, CleanPage& page)
    {
        page.startCleaning();
        confirmClean(model);
    }

    // The page offers no start without a shown preview; the model's own request still runs a fresh one.
    void confirmClean(AppModel& model)
    {
        drainEvents();
        ASSERT_TRUE(model.pendingAction());
        EXPECT_TRUE(exists(home(QStringLiteral("Library/Caches/app2.db")))) << "nothing goes before the confirmation";
        bool started = false;
        const auto watch
            = QObject::connect(&model, &AppModel::isRunningChanged, &model, [&] { started |= model.isRunning(); });
        model.confirmPendingAction();
        ASSERT_TRUE(spinUntil([&] { return started && !model.isRunning(); }, 30000));
        QObject::disconnect(watch);
    }

    TestEnv env;
    AppModelServices services;
    QString precious;
};

TEST_F(CleanEndToEnd, PreviewThenCleanRemovesExactlyTheCleanableFiles)
{
    AppModel model(services);
    CleanPage page;
    page.setModel(&model);
    ASSERT_TRUE(page.showsContract());
    preview(model, page);

    const CleanPreviewReport report = *model.cleanPreviewReport();
    ASSERT_EQ(page.rows()->rowCount(), report.entries.size());
    QStringList cleanable;
    for (int i = 0; i < page.rows()->rowCount(); ++i) {
        const QModelIndex row = page.rows()->index(i);
        const auto& e = report.entries.at(i);
        EXPECT_EQ(field(row, "path").toString(), e.path);
        EXPECT_EQ(field(row, "statusColor").value<QColor>(), page.rows()->colorOf(e.status));
        if (e.status == CleanPreviewEntryStatus::cleanable)
            cleanable.append(e.path);
    }
    EXPECT_EQ(cleanable, (QStringList{home(QStringLiteral("Library/Caches")), home(QStringLiteral("Library/Logs"))}));
    // Everything but the default-protected JetBrains caches is counted: app1 with its three
    // folders and two files, app2.db, keep-me and its file; the link is not counted.
    EXPECT_TRUE(noteOf(model, home(QStringLiteral("Library/Caches"))).endsWith(QStringLiteral(", 8 items")));
    ASSERT_TRUE(report.summary && !report.summary->isEmpty());
    EXPECT_EQ(page.summaryText(), *report.summary);
    EXPECT_TRUE(page.showsPreview());

    cleanThroughConfirmation(model, page);
    for (const char* gone : {"Library/Caches/app1", "Library/Caches/app2.db", "Library/Caches/keep-me",
                             "Library/Caches/link-out", "Library/Logs/a.log", "Library/Logs/old"})
        EXPECT_FALSE(exists(home(QString::fromUtf8(gone)))) << gone;
    for (const char* kept : {"Library/Caches", "Library/Logs", "Library/Caches/JetBrains/index", "Documents/notes.txt"})
        EXPECT_TRUE(exists(home(QString::fromUtf8(kept)))) << kept;
    EXPECT_TRUE(exists(precious)) << "the link's target is never followed";
    EXPECT_TRUE(QFileInfo(env.outside() + QStringLiteral("/precious")).isDir());

    // Counted in the preview's unit, every file and folder at any depth: the eight the preview
    // counted in the caches and the link there, and a.log, old and its file in the logs.
    EXPECT_TRUE(report.summary->contains(QStringLiteral(" | Items: 11 | "))) << report.summary->toStdString();
    EXPECT_EQ(model.lastCleanCount(), 12);
    page.setClock([&model] { return QDateTime::fromMSecsSinceEpoch(qint64(model.lastCleanDate() * 1000) + 60000); });
    EXPECT_EQ(page.lastCleanText(), QStringLiteral("Last cleaned 1 min. ago · 12 items"));
    EXPECT_EQ(page.headerSymbol(), QStringLiteral("clock.arrow.circlepath"));
    // The report taken again after the clean lists only what is left.
    const auto fresh = model.cleanPreviewReport();
    ASSERT_TRUE(fresh);
    QStringList after;
    for (const auto& e : fresh->entries)
        after.append(e.path);
    // What is left in the caches is protected, so neither location has anything to clean.
    EXPECT_FALSE(after.contains(home(QStringLiteral("Library/Caches"))));
    EXPECT_FALSE(after.contains(home(QStringLiteral("Library/Logs"))));
}

TEST_F(CleanEndToEnd, AnEditedProtectionListIsSavedReloadedAndHonoured)
{
    AppModel model(services);
    CleanPage page;
    CleanProtectionEditor editor;
    page.setModel(&model);
    editor.setModel(&model);

    page.openProtectionList();

    ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    ASSERT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_EQ(editor.text().split(QLatin1Char('\n')), CleanWhitelistStore::defaultPatterns());
    editor.setText(QStringLiteral("  ~/Library/Caches/keep-me \n\n$HOME/Library/Caches/app1\n"));
    ASSERT_TRUE(editor.file()->save());
    // The write runs off the window thread; the sheet closes once it is in the file.
    ASSERT_TRUE(spinUntil([&] { return !editor.file()->saving(); }));
    EXPECT_FALSE(model.showingCleanProtectionSheet());
    ASSERT_TRUE(QFileInfo::exists(CleanWhitelistStore::configURL(env.home())));

    // Opening it again reads the saved file.
    model.setCleanWhitelistText(QStringLiteral("stale"));
    page.openProtectionList();
    ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    EXPECT_EQ(editor.text(), QStringLiteral("~/Library/Caches/keep-me\n$HOME/Library/Caches/app1"));
    editor.file()->cancel();

    // The preview leaves out what the new list covers: of the caches only app2.db and JetBrains
    // (no longer protected, folder and file) are counted; the clean then spares the list.
    preview(model, page);
    EXPECT_EQ(noteOf(model, home(QStringLiteral("Library/Caches"))),
              QStringLiteral("User app caches · 16 KB, 3 items"));
    cleanThroughConfirmation(model, page);
    EXPECT_TRUE(exists(home(QStringLiteral("Library/Caches/keep-me/important"))));
    EXPECT_TRUE(exists(home(QStringLiteral("Library/Caches/app1/deep/er/blob"))));
    // The saved list replaced the defaults, so JetBrains is no longer protected.
    EXPECT_FALSE(exists(home(QStringLiteral("Library/Caches/JetBrains"))));
    EXPECT_FALSE(exists(home(QStringLiteral("Library/Caches/app2.db"))));
    EXPECT_TRUE(exists(precious));
}

TEST_F(CleanEndToEnd, AnUnreadableListIsNeitherSavedOverNorCleanedPast)
{
    const QByteArray broken("~/Library/Caches/keep-me\n\xff\xfe\n");
    env.writeFile(QStringLiteral(".config/roror/whitelist"), broken);
    AppModel model(services);
    CleanPage page;
    CleanProtectionEditor editor;
    page.setModel(&model);
    editor.setModel(&model);

    page.openProtectionList();

    ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    EXPECT_TRUE(editor.file()->loadFailed());
    EXPECT_FALSE(editor.file()->save());
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    QFile file(CleanWhitelistStore::configURL(env.home()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    editor.file()->cancel();

    // The preview stops on the list as the clean does, naming the file; so does the clean.
    QSignalSpy busy(&page, &FeaturePage::busyChanged);
    page.preview();
    // A preview that stops on the list can turn busy and done again between two looks.
    ASSERT_TRUE(spinUntil([&] { return !busy.isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }, 30000));
    EXPECT_FALSE(page.hasReport());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Preview Failed"));
    EXPECT_TRUE(model.statusDetail().contains(test::shownPath(file.fileName()))) << model.statusDetail().toStdString();
    page.startCleaning();
    drainEvents();
    EXPECT_FALSE(model.pendingAction()) << "no start without a shown preview";
    model.request(AppActionFactory::clean(false, false));
    confirmClean(model);
    EXPECT_TRUE(exists(home(QStringLiteral("Library/Caches/app2.db"))));
    EXPECT_TRUE(exists(home(QStringLiteral("Library/Logs/a.log"))));
    EXPECT_EQ(model.lastCleanDate(), 0);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Cleanup Failed"));
    EXPECT_TRUE(model.statusDetail().contains(test::shownPath(file.fileName()))) << model.statusDetail().toStdString();
}

// A clean that cannot remove a file (its folder is read-only) names it on the page; the preview
// taken afterwards counts the file as it is, keeps that note, and every text the page shows
// follows a later language switch, the relative date included.
TEST_F(CleanEndToEnd, WhatACleanLeftIsMeasuredNamedAndSaidInTheChosenLanguage)
{
    if (test::ranUnprivileged())
        return;
    const QString locked = env.makeDir(QStringLiteral("Library/Caches/locked"));
    env.writeFile(QStringLiteral("Library/Caches/locked/kept.bin"), QByteArray(400 * 1000, 'k'));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    AppModel model(services);
    CleanPage page;
    page.setModel(&model);
    preview(model, page);
    cleanThroughConfirmation(model, page);
    ASSERT_TRUE(exists(locked + QStringLiteral("/kept.bin")));

    const QString title = QStringLiteral("Cleanup Left Some Items");
    ASSERT_TRUE(page.hasFailure());
    EXPECT_EQ(page.failureTitle(), title);
    EXPECT_TRUE(page.failureDetail().contains(QStringLiteral("“~/Library/Caches/locked/kept.bin” (Permission denied)")))
        << page.failureDetail().toStdString();

    // The file left is counted with its size: the caches hold it and its folder.
    const QString caches = home(QStringLiteral("Library/Caches"));
    const QString note = noteOf(model, caches);
    EXPECT_TRUE(note.startsWith(QStringLiteral("User app caches · ")) && note.endsWith(QStringLiteral(", 2 items")))
        << note.toStdString();
    EXPECT_GE(LocalCleanPreview::byteCount(note).value_or(0), 400u * 1000) << note.toStdString();

    // A preview taken again still names what the clean left.
    preview(model, page);
    EXPECT_TRUE(page.hasFailure());
    EXPECT_EQ(page.failureTitle(), title);
    const QString englishDetail = page.failureDetail();

    page.setClock([&model] { return QDateTime::fromMSecsSinceEpoch(qint64(model.lastCleanDate() * 1000) + 60000); });
    const QString englishSummary = page.summaryText();
    ASSERT_TRUE(englishSummary.startsWith(QStringLiteral("Potential space: "))) << englishSummary.toStdString();
    QSignalSpy failure(&page, &FeaturePage::failureChanged);
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(page.failureTitle(), QStringLiteral("清理完成，部分项目未能清理"));
    EXPECT_TRUE(page.failureDetail().startsWith(QStringLiteral("已清理 "))) << page.failureDetail().toStdString();
    EXPECT_TRUE(page.failureDetail().contains(QStringLiteral("未能删除："))) << page.failureDetail().toStdString();
    // The system's reason follows the switch with the rest.
    EXPECT_TRUE(page.failureDetail().contains(QStringLiteral("“~/Library/Caches/locked/kept.bin”（权限不足）")))
        << page.failureDetail().toStdString();
    EXPECT_TRUE(page.summaryText().startsWith(QStringLiteral("预计可清理："))) << page.summaryText().toStdString();
    EXPECT_TRUE(page.summaryText().endsWith(
        englishSummary.mid(englishSummary.indexOf(QStringLiteral(" | Categories: ")) + 15)));
    EXPECT_EQ(page.lastCleanText(), QStringLiteral("上次清理 1分钟前 · 处理 %1 项").arg(model.lastCleanCount()));
    const int cachesRow = [&] {
        for (int i = 0; i < page.rows()->rowCount(); ++i) {
            if (field(page.rows()->index(i), "path").toString() == caches)
                return i;
        }
        return -1;
    }();
    ASSERT_GE(cachesRow, 0);
    const QModelIndex row = page.rows()->index(cachesRow);
    EXPECT_EQ(field(row, "section").toString(), QStringLiteral("用户基础项目"));
    EXPECT_TRUE(field(row, "note").toString().startsWith(QStringLiteral("用户应用缓存 · ")));
    EXPECT_TRUE(field(row, "note").toString().endsWith(QStringLiteral(", 2 项")));

    // And back: the same texts as before the switch.
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(page.failureDetail(), englishDetail);
    EXPECT_EQ(page.summaryText(), englishSummary);
    EXPECT_EQ(field(page.rows()->index(cachesRow), "note").toString(), noteOf(model, caches));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
