// The chooser's listing: taken off the window thread, in the order and with the entries it always
// showed, and a folder whose listing never comes back shown as not answering while the window
// stays free.

#include "app/pages/common/FolderBrowser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>

namespace roror::test {
namespace {

// Runs the window's events until `done`, within a generous budget: only whether it happens counts.
bool settles(const std::function<bool()>& done, int budgetMs = 30000)
{
    const QDeadlineTimer deadline(budgetMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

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

// Two choosers, each opened on a folder holding a link into a share whose server went away: the
// window keeps serving its events, and each says its folder is not answering.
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
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Photos")));
        ASSERT_TRUE(QFile::link(mount + QStringLiteral("/Projects"), folder + QStringLiteral("/Projects")));
        folders.append(folder);
    }

    // A window thread held by the share would never come back, nor could the process end while a
    // call of it waits on the share: then the server is ended, which lets that call fail.
    std::atomic<int> ticks{0};
    std::atomic<bool> finished{false};
    const qint64 server = share.serverProcessId();
    std::thread watchdog([&] {
        int seen = -1;
        QElapsedTimer still;
        still.start();
        while (!finished.load()) {
            const int now = ticks.load();
            if (now != seen) {
                seen = now;
                still.restart();
            } else if (still.hasExpired(5000)) {
                std::printf("the window thread waits on the dead share: its server is ended\n");
                std::fflush(nullptr);
                ::kill(static_cast<pid_t>(server), SIGKILL);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();

    FolderBrowser first;
    FolderBrowser second;
    QElapsedTimer sinceShown;
    sinceShown.start();
    first.show(folders.at(0));
    second.show(folders.at(1));
    // Not how fast: a window held by the share never gets here; one that is not gets here at once.
    const int before = ticks.load();
    EXPECT_TRUE(settles([&] { return ticks.load() > before; }, 5000));
    EXPECT_LT(sinceShown.elapsed(), 100) << "the window thread waited on the dead share";

    EXPECT_EQ(first.folder(), folders.at(0));
    EXPECT_TRUE(settles([&] { return first.notAnswering() && second.notAnswering(); }));
    EXPECT_TRUE(first.children().isEmpty());
    EXPECT_EQ(second.folder(), folders.at(1));

    // Either chooser goes on: up to a folder that answers.
    first.goUp();
    EXPECT_FALSE(first.notAnswering());
    ASSERT_TRUE(settles([&] { return listed(first); }));
    EXPECT_EQ(first.folder(), temporary.path() + QStringLiteral("/home"));
    EXPECT_TRUE(first.children().contains(QStringLiteral("One")));
    EXPECT_TRUE(second.notAnswering());

    finished.store(true);
    watchdog.join();
    // Stopping the server lets the listings still waiting fail, so their threads end.
    share.stop();
}

} // namespace roror::test
