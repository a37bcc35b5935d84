// The chooser's listing: taken off the window thread, in the order and with the entries it always
// showed, and a folder whose listing never comes back shown as not answering while the window
// stays free.

#include "app/pages/common/FolderBrowser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowThreadWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace roror::test {
namespace {

bool listed(const FolderBrowser& browser)
{
    return !browser.listing() && !browser.notAnswering();
}

} // namespace

TEST(FolderBrowser, ListsWhatQDirListedInItsOrder)
{
    TestEnv env;
    const QString at = env.makeDir(QStringLiteral("Pick"));
    for (const char* folder :
         {"beta", "Alpha", "_under", "Zeta", "10 ten", "9 nine", "émigré", "Émile", "alpha2", ".hidden"})
        env.makeDir(QStringLiteral("Pick/") + QString::fromUtf8(folder));
    for (const char* file : {"b.PNG", "a.png", "C.jpeg", "d.txt", "noext", ".secret.png", "e.Heic", "Z.png"})
        env.writeFile(QStringLiteral("Pick/") + QString::fromUtf8(file), "x");
    ASSERT_TRUE(QFile::link(at + QStringLiteral("/beta"), at + QStringLiteral("/link-to-folder")));
    ASSERT_TRUE(QFile::link(at + QStringLiteral("/a.png"), at + QStringLiteral("/link-to-picture.png")));
    ASSERT_TRUE(QFile::link(at + QStringLiteral("/gone"), at + QStringLiteral("/broken.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at + QStringLiteral("/pipe.png")).constData(), 0600), 0);

    const QDir dir(at);
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList pictures;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString lower = name.toLower();
        if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpeg"))
            || lower.endsWith(QLatin1String(".heic")))
            pictures.append(name);
    }
    ASSERT_EQ(folders.size(), 10) << folders.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(pictures.size(), 6) << pictures.join(QLatin1Char(',')).toStdString();

    const struct {
        const char* what;
        QStringList extensions;
        QStringList children;
    } cases[] = {
        {"folders", {}, folders},
        {"pictures", {QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("heic")}, folders + pictures},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderBrowser browser;
        browser.setFileExtensions(c.extensions);
        browser.show(at);
        // Named at once, listed afterwards.
        EXPECT_EQ(browser.folder(), at);
        ASSERT_TRUE(settles([&] { return listed(browser); }));
        EXPECT_EQ(browser.folder(), at);
        EXPECT_EQ(browser.children(), c.children);
        EXPECT_EQ(browser.folderCount(), folders.size());
        EXPECT_EQ(browser.selectedIndex(), -1);
    }

    // Into a folder through a link and back up: the path as named, link and all.
    FolderBrowser browser;
    browser.show(at);
    ASSERT_TRUE(settles([&] { return listed(browser); }));
    browser.enter(static_cast<int>(browser.children().indexOf(QStringLiteral("link-to-folder"))));
    EXPECT_EQ(browser.folder(), at + QStringLiteral("/link-to-folder"));
    ASSERT_TRUE(settles([&] { return listed(browser); }));
    EXPECT_EQ(browser.folder(), at + QStringLiteral("/link-to-folder"));
    browser.goUp();
    ASSERT_TRUE(settles([&] { return listed(browser); }));
    EXPECT_EQ(browser.folder(), at);

    // What is not a readable folder shows the home folder.
    for (const QString& path : {at + QStringLiteral("/missing"), at + QStringLiteral("/a.png"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        browser.show(path);
        ASSERT_TRUE(settles([&] { return listed(browser); }));
        EXPECT_EQ(browser.folder(), QDir::cleanPath(env.home()));
        EXPECT_EQ(browser.children(),
                  QDir(env.home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    }
}

// Two choosers, each opened on a folder holding local folders and a link into a share whose server
// went away: the window keeps serving its events, and each lists the folders that answer, the link
// among them marked as not answering.
TEST(FolderBrowser, FoldersHoldingALinkIntoADeadShareLeaveTheWindowFree)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString mount = temporary.path() + QStringLiteral("/mnt/share");
    NeverAnsweringShare share(mount);
    if (!share.error().isEmpty())
        GTEST_SKIP() << share.error().toStdString();
    QStringList folders;
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two")}) {
        const QString folder = temporary.path() + QStringLiteral("/home/") + name;
        for (const char* local : {"Photos", "Music", "Work"})
            ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(local)));
        ASSERT_TRUE(QFile::link(mount + QStringLiteral("/Projects"), folder + QStringLiteral("/Projects")));
        folders.append(folder);
    }

    WindowThreadWatch watch({share.serverProcessId()});

    FolderBrowser first;
    FolderBrowser second;
    QElapsedTimer sinceShown;
    sinceShown.start();
    first.show(folders.at(0));
    second.show(folders.at(1));
    // Not how fast: a window held by the share never gets here; one that is not gets here at once.
    EXPECT_TRUE(watch.servesAgain());
    EXPECT_LT(sinceShown.elapsed(), 100) << "the window thread waited on the dead share";

    EXPECT_EQ(first.folder(), folders.at(0));
    const QStringList all{QStringLiteral("Music"), QStringLiteral("Photos"), QStringLiteral("Projects"),
                          QStringLiteral("Work")};
    EXPECT_TRUE(settles([&] { return first.children() == all && second.children() == all; }))
        << first.children().join(' ').toStdString();
    for (const FolderBrowser* browser : {&first, &second}) {
        EXPECT_FALSE(browser->notAnswering());
        EXPECT_EQ(browser->unanswered(), QStringList{QStringLiteral("Projects")});
    }
    EXPECT_EQ(second.folder(), folders.at(1));
    // The local folders stay selectable and open.
    first.setSelectedIndex(0);
    EXPECT_EQ(first.chosenPath(), folders.at(0) + QStringLiteral("/Music"));

    // Either chooser goes on: up to a folder that answers, and into the link, which does not.
    first.goUp();
    EXPECT_FALSE(first.notAnswering());
    ASSERT_TRUE(settles([&] { return listed(first) && !first.children().isEmpty(); }));
    EXPECT_EQ(first.folder(), temporary.path() + QStringLiteral("/home"));
    EXPECT_TRUE(first.children().contains(QStringLiteral("One")));
    second.enter(2);
    EXPECT_TRUE(settles([&] { return second.notAnswering(); }));

    watch.stop();
    // Stopping the server lets the listings still waiting fail, so their threads end.
    share.stop();
}

// Two choosers opened again and again on folders of two shares that stopped answering, each on
// both shares in turn: each share holds one listing, and while it is stuck a folder there shows as
// not answering at once; the process's threads stay few and the window keeps serving its events.
// Once a share answers again and its listing comes back, it is listed as before.
TEST(FolderBrowser, ListingsStuckOnDeadSharesHoldOneThreadEach)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env; // a folder that is not there lists the home folder
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // Both shares wait while this file says so.
    const QString control = temporary.path() + QStringLiteral("/control");
    const auto answer = [&](const char* how) {
        QFile file(control);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(how) > 0;
    };
    ASSERT_TRUE(answer("never"));
    const QStringList flapping{QStringLiteral("flap"), control};
    const DeadShare one(temporary.path() + QStringLiteral("/mnt/one"), QStringLiteral("fuse-shares.py"), flapping,
                        DeadShare::MountPoint::last);
    ASSERT_TRUE(one.problem().isEmpty()) << one.problem().toStdString();
    const DeadShare two(temporary.path() + QStringLiteral("/mnt/two"), QStringLiteral("fuse-shares.py"), flapping,
                        DeadShare::MountPoint::last);
    ASSERT_TRUE(two.problem().isEmpty()) << two.problem().toStdString();
    const DeadShare* shares[] = {&one, &two};

    WindowThreadWatch watch({one.serverProcessId(), two.serverProcessId()});
    const auto threads
        = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const qsizetype before = threads();
    // The listings' own few threads, each with its model's gatherer, and their watcher.
    const qsizetype few = 9;

    FolderBrowser first;
    FolderBrowser second;
    FolderBrowser* choosers[] = {&first, &second};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 2; ++i) {
            FolderBrowser& chooser = *choosers[(round + i) % 2];
            const QString folder = shares[i]->folder() + QStringLiteral("/Folder ") + QString::number(round);
            chooser.show(folder);
            EXPECT_EQ(chooser.folder(), folder);
            if (round > 0) {
                EXPECT_TRUE(chooser.notAnswering()) << "a folder on a share whose listing is stuck was listed again";
            }
        }
        EXPECT_TRUE(watch.servesAgain()) << "the window thread waited on the dead share";
        ASSERT_TRUE(settles([&] { return first.notAnswering() && second.notAnswering(); }));
        EXPECT_LE(threads() - before, few) << "listings stuck on the shares piled up threads";
    }
    watch.stop();
    EXPECT_FALSE(watch.held()) << "the window thread waited on the dead share";

    // The shares answer again: their stuck listings come back, and each lists as before.
    ASSERT_TRUE(answer("answer"));
    for (const DeadShare* share : shares) {
        SCOPED_TRACE(share->folder().toStdString());
        first.show(share->folder());
        // Refused while the stuck listing is still on its way back.
        ASSERT_TRUE(settles([&] {
            if (first.notAnswering())
                first.show(share->folder());
            return listed(first);
        }));
        EXPECT_EQ(first.folder(), share->folder());
        EXPECT_TRUE(first.children().isEmpty());
    }
}

// A share that answers, only slowly (two seconds a call, so a listing takes many): its folder is
// shown as being looked at, never as not answering, until its listing comes back; the same
// through a link into it, whose share is found off the window thread.
TEST(FolderBrowser, AFolderOnASlowShareIsShownAsBeingLookedAtUntilItsListingComes)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare slow(env.outside() + QStringLiteral("/mnt/slow"), QStringLiteral("fuse-shares.py"),
                         {QStringLiteral("slow"), QStringLiteral("2")}, DeadShare::MountPoint::last);
    ASSERT_TRUE(slow.problem().isEmpty()) << slow.problem().toStdString();
    const QString link = env.home() + QStringLiteral("/far");
    ASSERT_TRUE(QFile::link(slow.folder(), link));

    for (const QString& folder : {slow.folder(), link}) {
        SCOPED_TRACE(folder.toStdString());
        FolderBrowser chooser;
        chooser.show(folder);
        bool shownNotAnswering = false;
        ASSERT_TRUE(settles(
            [&] {
                shownNotAnswering = shownNotAnswering || chooser.notAnswering();
                return !chooser.listing();
            },
            120000));
        EXPECT_FALSE(shownNotAnswering) << "a share that answers was shown as not answering";
        EXPECT_TRUE(listed(chooser));
        EXPECT_EQ(chooser.folder(), folder);
        EXPECT_TRUE(chooser.children().isEmpty());
    }
}

// Ten visits to links into a dead share and to a local folder holding a dead mount: each is
// charged to its share, which holds one listing, so a local folder and its entries are still listed.
TEST(FolderBrowser, ALocalFolderIsListedAfterManyVisitsToDeadPlaces)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString media = temporary.path() + QStringLiteral("/media");
    ASSERT_TRUE(QDir().mkpath(media + QStringLiteral("/usb/Photos")));
    const DeadShares dead({media + QStringLiteral("/dead"), temporary.path() + QStringLiteral("/nas")});
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();
    const QString link = temporary.path() + QStringLiteral("/work");
    ASSERT_TRUE(QFile::link(dead.folders().at(1) + QStringLiteral("/work"), link));

    FolderBrowser chooser;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        for (const QString& folder : {link, media}) {
            chooser.show(folder);
            ASSERT_TRUE(settles([&] { return chooser.notAnswering() || listed(chooser); }));
        }
    }
    chooser.show(media + QStringLiteral("/usb"));
    ASSERT_TRUE(settles([&] { return listed(chooser) || chooser.notAnswering(); }));
    EXPECT_TRUE(listed(chooser));
    EXPECT_EQ(chooser.children(), QStringList{QStringLiteral("Photos")});
}

// Where a listing waits is found off the window thread: here a link into a share that the mount
// table does not list, so the program takes its steps for local ones, as a local disk that stopped
// answering would look. The chooser shows the folder at once, then as not answering, and still
// lists a local folder afterwards.
TEST(FolderBrowser, AListingWhosePlaceCannotBeFoundLeavesTheWindowFree)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare dead(env.outside() + QStringLiteral("/nas"));
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();
    const QString link = env.home() + QStringLiteral("/work");
    ASSERT_TRUE(QFile::link(dead.folder() + QStringLiteral("/work"), link));
    const QString local = env.makeDir(QStringLiteral("local"));
    env.makeDir(QStringLiteral("local/Photos"));
    const FakeMountTable table({});

    WindowThreadWatch watch({dead.serverProcessId()});
    FolderBrowser chooser;
    chooser.show(link);
    EXPECT_EQ(chooser.folder(), link);
    EXPECT_TRUE(watch.servesAgain());
    EXPECT_TRUE(settles([&] { return chooser.notAnswering(); }));
    EXPECT_TRUE(watch.stop()) << "the window thread looked at the folder";

    chooser.show(local);
    ASSERT_TRUE(settles([&] { return listed(chooser); }));
    EXPECT_EQ(chooser.children(), QStringList{QStringLiteral("Photos")});
}

} // namespace roror::test
