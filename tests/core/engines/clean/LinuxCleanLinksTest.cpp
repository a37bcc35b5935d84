// What a real Smart Clean run leaves of a lived-in Linux home where a place is a link, where a
// protection default's cache lies in a Flatpak app's or a snap's folder, and where a browser runs
// under another browser's process name.
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "base/PlaceCatalogue.h"
#include "platform/ProcessNames.h"
#include "tests/support/LinuxHome.h"
#include "tests/support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::LinuxHome;
using roror::test::TestEnv;
using Status = CleanPreviewEntryStatus;

namespace {

class LinuxCleanJudgement : public ::testing::Test {
protected:
    void SetUp() override { setPlaceCatalogue(PlaceCatalogue::linuxDesktop); }
    void TearDown() override { setPlaceCatalogue(PlaceCatalogue::macOS); }
};

// The home's files and links, each file with a checksum of its content: "path\tsize\tsha1".
QStringList summed(const LinuxHome& home)
{
    QStringList lines = home.snapshot();
    for (QString& line : lines) {
        const QString path = home.root() + line.left(line.indexOf('\t'));
        QFile file(path);
        if (!QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly))
            line += '\t' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
    }
    return lines;
}

// The lines of `lines` for paths below `folder` (relative to the snapshot's root).
QStringList below(const QStringList& lines, const QString& folder)
{
    QStringList result;
    for (const QString& line : lines) {
        if (line.startsWith(folder + "/"))
            result.append(line);
    }
    return result;
}

const CleanPreviewReport::Entry* entryAt(const CleanPreviewReport& report, const QString& path)
{
    for (const auto& entry : report.entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

QString text(const QStringList& lines)
{
    return lines.join('\n');
}

} // namespace

// A place that is itself a link, or is reached through one, was followed wherever it led inside the
// home: ~/.npm -> ~/Documents emptied the documents. It is followed only into another place the
// clean empties; otherwise its row is skipped, naming the link and where it leads, in the preview
// and in the clean of a report made before the link, counted nowhere, and what it leads to stays.
// A ~/.cache kept in a dotfiles folder is no place either: it was emptied there, it is now skipped.
TEST_F(LinuxCleanJudgement, APlaceThatIsALinkIsFollowedOnlyIntoAnotherPlaceTable)
{
    const struct {
        const char* name;
        const char* place;  // the row, below the home
        const char* target; // where the link leads, below the home
        std::function<void(TestEnv&)> setup;
        bool followed = false;
    } table[] = {
        {"~/.npm a link to the documents", ".npm", "Documents",
         [](TestEnv& e) {
             QDir(e.home() + "/.npm").removeRecursively();
             ASSERT_TRUE(QFile::link(e.home() + "/Documents", e.home() + "/.npm"));
         }},
        {"a Flatpak app's cache a link to the documents", ".var/app/org.gnome.Maps/cache", "Documents",
         [](TestEnv& e) {
             const QString cache = e.home() + "/.var/app/org.gnome.Maps/cache";
             QDir(cache).removeRecursively();
             ASSERT_TRUE(QFile::link("../../../Documents", cache));
         }},
        {"the Gradle cache a link into another user folder", ".gradle/caches", "Music/gradle",
         [](TestEnv& e) {
             e.writeFile("Music/gradle/album/track.flac", QByteArray(7000, 'a'));
             QDir(e.home() + "/.gradle/caches").removeRecursively();
             ASSERT_TRUE(QFile::link(e.home() + "/Music/gradle", e.home() + "/.gradle/caches"));
         }},
        {"~/.cache kept in a dotfiles folder", ".cache", "dotfiles/cache",
         [](TestEnv& e) {
             ASSERT_TRUE(QDir().mkpath(e.home() + "/dotfiles"));
             ASSERT_TRUE(QDir().rename(e.home() + "/.cache", e.home() + "/dotfiles/cache"));
             ASSERT_TRUE(QFile::link("dotfiles/cache", e.home() + "/.cache"));
         }},
        {"a chain of links ending in the documents", ".npm", "Documents",
         [](TestEnv& e) {
             QDir(e.home() + "/.npm").removeRecursively();
             ASSERT_TRUE(QFile::link(e.home() + "/Documents", e.home() + "/hop"));
             ASSERT_TRUE(QFile::link(e.home() + "/hop", e.home() + "/.npm"));
         }},
        {"a link on the way: ~/.var kept in the documents", ".var/app/org.gnome.Maps/cache",
         "Documents/var/app/org.gnome.Maps/cache",
         [](TestEnv& e) {
             ASSERT_TRUE(QDir().rename(e.home() + "/.var", e.home() + "/Documents/var"));
             ASSERT_TRUE(QFile::link(e.home() + "/Documents/var", e.home() + "/.var"));
         }},
        {"a link into another place", ".npm", ".cache/npm",
         [](TestEnv& e) {
             ASSERT_TRUE(QDir().rename(e.home() + "/.npm", e.home() + "/.cache/npm"));
             ASSERT_TRUE(QFile::link(".cache/npm", e.home() + "/.npm"));
         },
         true},
        {"a chain of links into another place", ".npm", ".cache/npm",
         [](TestEnv& e) {
             ASSERT_TRUE(QDir().rename(e.home() + "/.npm", e.home() + "/.cache/npm"));
             ASSERT_TRUE(QFile::link(e.home() + "/.cache/npm", e.home() + "/hop"));
             ASSERT_TRUE(QFile::link(e.home() + "/hop", e.home() + "/.npm"));
         },
         true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        LinuxHome home(env);
        const QString h = env.home();
        const QString place = h + "/" + c.place;
        const QString target = h + "/" + c.target;
        c.setup(env);
        const QString shownTarget = QString("/home/tester/") + c.target;
        const QStringList before = summed(home);
        const QStringList targetBefore = below(before, shownTarget);
        ASSERT_FALSE(targetBefore.isEmpty());

        const auto running = [] { return LinuxHome::running(); };
        const CleanPreviewReport preview = LocalCleanPreview::snapshot(h, running);
        const auto* row = entryAt(preview, place);
        ASSERT_NE(row, nullptr);
        const QString note = row->note.value_or(QString());
        if (c.followed) {
            EXPECT_EQ(row->status, Status::cleanable) << note.toStdString();
        } else {
            EXPECT_EQ(row->status, Status::skipped);
            EXPECT_TRUE(note.contains(target)) << note.toStdString();
            EXPECT_TRUE(note.contains("no place the clean empties")) << note.toStdString();
        }

        const LocalCleanResult result = LocalCleanExecutor::clean(preview, CleanPlaces::allowedRoots(h), running());
        EXPECT_EQ(result.failedCount, 0) << (result.failures.isEmpty() ? ""
                                                                       : result.failures.first().path.toStdString());
        const QStringList after = summed(home);
        EXPECT_TRUE(QFileInfo(place).isSymLink() || !c.followed);
        if (c.followed) {
            EXPECT_TRUE(below(after, shownTarget).isEmpty()) << text(below(after, shownTarget)).toStdString();
            continue;
        }
        EXPECT_EQ(text(below(after, shownTarget)).toStdString(), text(targetBefore).toStdString());

        // A report made before the link: the clean skips the row itself, names it, counts it nowhere.
        CleanPreviewReport stale;
        stale.entries.append({QUuid::createUuid(), "S", place, std::nullopt, Status::cleanable});
        const LocalCleanResult staleResult = LocalCleanExecutor::clean(stale, CleanPlaces::allowedRoots(h), running());
        EXPECT_EQ(staleResult.removedCount, 0);
        EXPECT_EQ(staleResult.failedCount, 0);
        EXPECT_EQ(staleResult.skipped.size(), 1);
        if (staleResult.skipped.size() != 1)
            continue;
        EXPECT_EQ(staleResult.skipped.first().path, place);
        EXPECT_TRUE(staleResult.skipped.first().reason.contains(target));
        EXPECT_EQ(text(summed(home)).toStdString(), text(after).toStdString());
    }
}

// The defaults protected their cache only in ~/.cache: a Flatpak app's own copy (Evolution's offline
// mail, JetBrains indexes, KeePassXC's state, model weights) was cleaned. A default protects its
// cache in every Flatpak app's cache folder and every snap's, from the defaults and from a list
// saved with them; the user's own lines stay as they are.
TEST_F(LinuxCleanJudgement, ADefaultProtectsItsCacheWhereFlatpakAppsAndSnapsKeepItTable)
{
    const QStringList kept = {
        ".var/app/org.gnome.Evolution/cache/evolution/mail/1/folders/INBOX/cur/msg1",
        ".var/app/com.jetbrains.PyCharm-Community/cache/JetBrains/PyCharmCE2024.1/caches/index",
        ".var/app/org.keepassxc.KeePassXC/cache/keepassxc/keepassxc.ini",
        ".var/app/com.spotify.Client/cache/spotify/Storage/ab/cd",
        ".var/app/net.lutris.Lutris/cache/winetricks/vcrun2019/vc_redist.x64.exe",
        ".var/app/io.github.notebook/cache/huggingface/hub/models--org--m/blobs/w",
        ".var/app/io.github.notebook/cache/torch/hub/checkpoints/r.pth",
    };
    const QStringList gone = {
        ".var/app/org.gnome.Evolution/cache/tmp/part",
        ".var/app/io.github.notebook/cache/fontconfig/x.cache-8",
    };
    const struct {
        const char* name;
        QStringList list; // saved as the user's list when not empty
    } table[] = {
        {"the defaults", {}},
        {"a list saved with the defaults and a line of the user's",
         CleanWhitelistStore::linuxDefaultPatterns() + QStringList{"~/.cache/mine*"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        LinuxHome home(env);
        const QString h = env.home();
        for (const QString& file : kept + gone)
            env.writeFile(file, QByteArray(4000, 'k'));
        env.writeFile(".var/app/io.github.notebook/cache/mine/m", QByteArray(4000, 'm'));
        if (!c.list.isEmpty())
            CleanWhitelistStore::save({c.list}, h);
        QStringList expected = summed(home);

        const auto running = [] { return LinuxHome::running(); };
        const CleanPreviewReport preview = LocalCleanPreview::snapshot(h, running);
        const LocalCleanResult result = LocalCleanExecutor::clean(preview, CleanPlaces::allowedRoots(h), running());
        EXPECT_EQ(result.failedCount, 0);
        const QStringList after = summed(home);
        for (const QString& file : kept) {
            const auto line = [&](const QStringList& lines) { return lines.filter("/home/tester/" + file + "\t"); };
            EXPECT_EQ(line(after), line(expected)) << file.toStdString();
            EXPECT_EQ(line(after).size(), 1) << file.toStdString();
        }
        for (const QString& file : gone)
            EXPECT_TRUE(after.filter("/home/tester/" + file + "\t").isEmpty()) << file.toStdString();
        // The user's own line protects what it names, as before: not the Flatpak app's copy.
        EXPECT_TRUE(after.filter("/io.github.notebook/cache/mine/").isEmpty());
    }

    // Snaps keep their caches in each revision and in common; the list protects them there too.
    TestEnv env;
    const QString h = env.home();
    const QStringList snapCaches = {
        "snap/spotify/common/.cache/spotify/Storage/x", "snap/evolution/412/.cache/evolution/mail/m",
        "snap/pycharm-community/381/.cache/JetBrains/PyCharmCE/index", "snap/keepassxc/common/.cache/keepassxc/state"};
    for (const QString& file : snapCaches + QStringList{"snap/spotify/common/.cache/other/o"})
        env.writeFile(file, QByteArray(10, 's'));
    ASSERT_TRUE(QFile::link("412", h + "/snap/evolution/current"));
    const CleanWhitelistMatcher matcher(CleanWhitelistStore::loadForClean(h).patterns, h);
    for (const QString& file : snapCaches)
        EXPECT_TRUE(matcher.covers(h + "/" + file)) << file.toStdString();
    EXPECT_FALSE(matcher.covers(h + "/snap/spotify/common/.cache/other/o"));
}

namespace {

// A process folder of a fake /proc: its stat line and, unless empty, the link to its program.
void addProcess(TestEnv& env, int pid, const QString& name, const QString& program)
{
    env.writeFile(QString("proc/%1/stat").arg(pid),
                  QString("%1 (%2) S 1 %1 %1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n").arg(pid).arg(name).toUtf8());
    if (!program.isEmpty()) {
        ASSERT_TRUE(QFile::link(program, env.home() + QString("/proc/%1/exe").arg(pid)));
    }
}

QStringList runningBrowsers(const QSet<QString>& running)
{
    QStringList names;
    for (const auto& browser : LocalCleanPreview::browserLocations()) {
        if (LocalCleanPreview::isRunning(browser, running))
            names.append(browser.name);
    }
    return names;
}

} // namespace

// A browser was judged running by its process name: the snap Chromium runs a program named
// "chrome", so Google Chrome was taken to run and Chromium's own cache was cleaned under it. Each
// browser is judged by the program its processes run, for every way it is installed; a program
// that cannot be read (another user's process) leaves the name to decide, so it keeps the caches.
TEST_F(LinuxCleanJudgement, ABrowserIsJudgedRunningByTheProgramItsProcessesRunTable)
{
    const struct {
        const char* name;
        const char* comm;
        const char* program; // empty: cannot be read
        QStringList running;
    } table[] = {
        {"Chromium's snap", "chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome", {"Chromium"}},
        {"Chromium's Debian package", "chromium", "/usr/lib/chromium/chromium", {"Chromium"}},
        {"Chromium's Ubuntu package", "chromium-browse", "/usr/lib/chromium-browser/chromium-browser", {"Chromium"}},
        {"Chromium's Flatpak", "chrome", "/app/chromium/chrome", {"Chromium"}},
        {"Google Chrome's package", "chrome", "/opt/google/chrome/chrome", {"Google Chrome"}},
        {"Google Chrome's crash handler",
         "chrome_crashpad",
         "/opt/google/chrome/chrome_crashpad_handler",
         {"Google Chrome"}},
        {"Google Chrome's Flatpak", "chrome", "/app/extra/chrome", {"Google Chrome"}},
        {"Brave's package", "brave", "/opt/brave.com/brave/brave", {"Brave Browser"}},
        {"Brave's snap", "brave", "/snap/brave/402/opt/brave.com/brave/brave", {"Brave Browser"}},
        {"Brave's Flatpak", "brave", "/app/brave/brave", {"Brave Browser"}},
        {"Edge's package", "msedge", "/opt/microsoft/msedge/msedge", {"Microsoft Edge"}},
        {"Vivaldi's package", "vivaldi-bin", "/opt/vivaldi/vivaldi-bin", {"Vivaldi"}},
        {"Firefox's Debian ESR", "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", {"Firefox"}},
        {"Firefox's content process", "Isolated Web Co", "/usr/lib/firefox/firefox", {"Firefox"}},
        {"Firefox's snap", "firefox", "/snap/firefox/4336/usr/lib/firefox/firefox", {"Firefox"}},
        {"Firefox's Flatpak", "firefox-bin", "/app/lib/firefox/firefox-bin", {"Firefox"}},
        {"a program no browser claims, named as one", "firefox", "/home/tester/apps/firefox/firefox", {"Firefox"}},
        {"another program named chrome", "chrome", "/usr/local/bin/chrome", {"Google Chrome"}},
        {"an unreadable program named chrome", "chrome", "", {"Google Chrome"}},
        {"an unreadable program named as Chromium's package", "chromium-browse", "", {"Chromium"}},
        {"a program of no browser", "bash", "/usr/bin/bash", {}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        addProcess(env, 100, c.comm, c.program);
        addProcess(env, 101, "bash", "/usr/bin/bash");
        const auto programs = ProcessNames::programs(env.home() + "/proc");
        ASSERT_TRUE(programs.has_value());
        const QSet<QString> running(programs->begin(), programs->end());
        EXPECT_EQ(runningBrowsers(running), c.running);
    }

    // A real clean while the snap Chromium runs: Chrome's caches go, Chromium's stay.
    TestEnv env;
    LinuxHome home(env);
    const QString h = env.home();
    env.writeFile("snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data/f_9", QByteArray(9000, 'S'));
    addProcess(env, 200, "chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    addProcess(env, 201, "chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    const auto programs = ProcessNames::programs(h + "/proc");
    ASSERT_TRUE(programs.has_value());
    const QSet<QString> running(programs->begin(), programs->end());
    const QStringList before = summed(home);
    const CleanPreviewReport preview = LocalCleanPreview::snapshot(h, [running] { return running; });
    const LocalCleanResult result = LocalCleanExecutor::clean(preview, CleanPlaces::allowedRoots(h), running);
    EXPECT_EQ(result.failedCount, 0);
    const QStringList after = summed(home);
    for (const char* kept :
         {"/home/tester/snap/chromium", "/home/tester/.cache/chromium", "/home/tester/.config/chromium"})
        EXPECT_EQ(text(below(after, kept)).toStdString(), text(below(before, kept)).toStdString()) << kept;
    EXPECT_FALSE(below(before, "/home/tester/.cache/google-chrome").isEmpty());
    EXPECT_TRUE(below(after, "/home/tester/.cache/google-chrome").isEmpty());
}
