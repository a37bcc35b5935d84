/*
 * Tests the per-user Linux app scan: LinuxAppScan::snapshot reads a home prepared by LinuxAppsHome
 * and returns a report whose entries the tests find by path through entryAt and compare field by
 * field with expected names, ids, sources, removal kinds, leftovers, sizes and last-use times. The
 * LinuxApps fixture builds a fresh TestEnv and home for each test, and p turns a path relative to
 * that home into the absolute path the report uses. Parametrized folder cases pin down when a
 * program's folder may be removed. Other tests cover desktop-entry parsing, names and icons other
 * apps share, running processes, access times and the system places taken from XDG_DATA_DIRS.
 */
#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/model/SizeText.h"
#include "base/StandardPath.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/LinuxAppsHome.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace roror;
using roror::test::LinuxAppsHome;
using roror::test::TestEnv;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

namespace {

using Removal = UninstallPreviewReport::Removal;

// Finds a report entry by exact string equality of its path, or returns nullptr. The pointer
// points into report, so it is only valid while that report lives; a path that differs only by a
// trailing slash does not match.
const UninstallPreviewReport::Entry* entryAt(const UninstallPreviewReport& report, const QString& path)
{
    for (const auto& e : report.entries()) {
        if (e.path == path)
            return &e;
    }
    return nullptr;
}

// Sets only the access time of path to seconds since the epoch. The second slot's UTIME_OMIT
// leaves the modification time as it was, and its tv_sec is then ignored. AT_SYMLINK_NOFOLLOW
// makes a link itself change, not its target. Because it uses ASSERT_EQ, a failure only returns
// from this helper and the calling test carries on.
void setAccessTime(const QString& path, qint64 seconds)
{
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// env is declared before apps, so apps is built from an env that already exists and is destroyed
// before it. gtest creates a new fixture for each test, so no home is shared between tests.
class LinuxApps : public ::testing::Test {
protected:
    TestEnv env;
    LinuxAppsHome apps{env};
    // Maps a path relative to the prepared home onto the absolute path the report holds, through
    // apps.path.
    QString p(const QString& relative) const { return apps.path(relative); }
};

TEST_F(LinuxApps, ListsTheUsersOwnAppsWithTheirLeftoversSizesAndSources)
{
    // Uses the default system places, so the rows below are exactly what LinuxAppsHome placed in
    // the home.
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());

    // Mirrors the entry fields checked below. leftovers is compared without regard to order,
    // except for the ordering check at the end of the test.
    struct Expected {
        QString path;
        QString name;
        QString id;
        QString source;
        Removal removal;
        QStringList leftovers;
    };
    // The report must give the rows in this order. The two rows named Editor also fix a tie: the
    // Flatpak comes before the AppImage. Each source ends in the count of its leftovers, such as
    // "2 leftovers" for the Flatpak Editor's two paths, and uses the singular for Runner's single
    // one.
    const QList<Expected> expected = {
        {p(".local/share/flatpak/app/org.example.Editor"),
         "Editor",
         "org.example.Editor",
         "Flatpak (user) · 2 leftovers",
         Removal::userFlatpak,
         {p(".var/app/org.example.Editor"), p(".config/autostart/org.example.Editor.desktop")}},
        {p("Applications/Editor-2.1.AppImage"),
         "Editor",
         "appimagekit-editor",
         "AppImage · 4 leftovers",
         Removal::moveToTrash,
         {p(".config/appimagekit-editor"), p(".local/share/applications/appimagekit-editor.desktop"),
          p(".local/share/icons/hicolor/256x256/apps/appimagekit-editor.png"),
          p(".local/share/icons/hicolor/scalable/apps/appimagekit-editor.svg")}},
        {p("opt/ide-x"),
         "IDE X",
         "ide-x",
         "Home folder · 4 leftovers",
         Removal::moveToTrash,
         {p(".config/ide-x"), p(".cache/ide-x"), p(".local/share/applications/ide-x.desktop"),
          p(".local/share/icons/hicolor/48x48/apps/ide-x.png")}},
        {p(".local/share/flatpak/app/org.example.Paint"),
         "Paint",
         "org.example.Paint",
         "Flatpak (user) · 2 leftovers",
         Removal::userFlatpak,
         {p(".cache/org.example.Paint"), p(".var/app/org.example.Paint")}},
        {p("bin/runner.sh"),
         "Runner",
         "runner",
         "Home folder · 1 leftover",
         Removal::leftoversOnly,
         {p(".local/share/applications/runner.desktop")}},
        {p(".local/bin/sketch.AppImage"),
         "sketch",
         "sketch",
         "AppImage · 2 leftovers",
         Removal::moveToTrash,
         {p(".local/share/sketch"), p(".local/state/sketch")}},
    };
    // The whole path list is compared at once, so a missing, extra or reordered row fails before
    // any per-row check runs.
    QStringList paths;
    for (const auto& e : report.entries())
        paths.append(e.path);
    QStringList expectedPaths;
    for (const Expected& e : expected)
        expectedPaths.append(e.path);
    // Sorted by name; nothing from Downloads, nothing the package manager installed.
    ASSERT_EQ(paths, expectedPaths);

    // SCOPED_TRACE tags every failure inside the loop with the row's path.
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.path.toStdString());
        // ASSERT_NE stops only this iteration's body if the row is absent, so the fields are never
        // read through a null pointer.
        const auto* entry = entryAt(report, want.path);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, want.name);
        EXPECT_EQ(entry->bundleID, want.id);
        // In every expected row the uninstall name equals the id.
        EXPECT_EQ(entry->uninstallName, want.id);
        EXPECT_EQ(entry->source, want.source);
        EXPECT_EQ(entry->removal, want.removal);
        // A reason is present exactly when only leftovers go. Runner is the only leftoversOnly row
        // and must carry one; every other row must have an empty reason.
        EXPECT_EQ(entry->keptReason.isEmpty(), want.removal != Removal::leftoversOnly);
        EXPECT_THAT(entry->leftoverPaths, UnorderedElementsAreArray(want.leftovers));
        // Nothing was started in this test, so no row may be marked running.
        EXPECT_FALSE(entry->running);
        // Sizes as du counts them: the folders' own blocks and the files'.
        EXPECT_EQ(entry->appSizeBytes, LinuxAppsHome::du(want.path));
        // The text form must be SizeText::bytes applied to the same du count, so number and text
        // cannot drift apart.
        EXPECT_EQ(entry->appSizeText, SizeText::bytes(LinuxAppsHome::du(want.path)));
        // Sums du over the expected leftovers. A leftover that is missing or extra in the report
        // therefore changes the text being compared. For ide-x, four paths are added.
        qint64 leftoverBytes = 0;
        for (const QString& leftover : want.leftovers)
            leftoverBytes += LinuxAppsHome::du(leftover);
        EXPECT_EQ(entry->leftoverSizeText, SizeText::bytes(leftoverBytes));
        // Checks the paths the scan reported, not the expected ones. Each must start with the home
        // plus a slash, so a sibling folder that merely shares the home's prefix fails. None may
        // be a symbolic link itself.
        for (const QString& leftover : entry->leftoverPaths) {
            EXPECT_TRUE(leftover.startsWith(env.home() + QLatin1Char('/')));
            EXPECT_FALSE(QFileInfo(leftover).isSymLink());
        }
    }
    // Discovery order: the XDG folders, then the app's data, autostart entries, its own entries, icons.
    EXPECT_EQ(entryAt(report, p("opt/ide-x"))->leftoverPaths.mid(0, 3),
              (QStringList{p(".config/ide-x"), p(".cache/ide-x"), p(".local/share/applications/ide-x.desktop")}));
}

TEST_F(LinuxApps, NamesAndSourcesFollowTheUsersLanguage)
{
    // Only the language preference changes; the home is the same as in the first test.
    env.setLanguagePreference(QStringLiteral("chinese"));
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    const auto* paint = entryAt(report, p(".local/share/flatpak/app/org.example.Paint"));
    ASSERT_NE(paint, nullptr);
    // The translated name replaces the English one, and the source's installation kind and
    // leftover count are both translated.
    EXPECT_EQ(paint->name, QStringLiteral("画图"));
    EXPECT_EQ(paint->source, QStringLiteral("Flatpak（用户） · 2 项残留"));
    EXPECT_EQ(entryAt(report, p("opt/ide-x"))->source, QStringLiteral("主文件夹 · 4 项残留"));
    // "AppImage" itself stays untranslated; only the count text changes.
    EXPECT_EQ(entryAt(report, p(".local/bin/sketch.AppImage"))->source, QStringLiteral("AppImage · 2 项残留"));
    // Only the reason's presence is checked, not its wording in this language.
    EXPECT_FALSE(entryAt(report, p("bin/runner.sh"))->keptReason.isEmpty());
}

// A last-use date comes from the access time of a file the scan looks at; where there is no such
// file, it comes from the desktop's recently-used list.
TEST_F(LinuxApps, LastUseIsTheAccessTimeElseTheRecentlyUsedList)
{
    // For the AppImage the file itself is timed. For the Flatpak Paint the deployed metadata file
    // is timed, and that time must show on the row of the app folder above it.
    setAccessTime(p(".local/bin/sketch.AppImage"), 1700000000);
    setAccessTime(p(".local/share/flatpak/app/org.example.Paint/current/active/metadata"), 1600000000);
    // The Flatpak Editor has no deploy file to look at; the desktop's list knows its last use.
    env.writeFile(p(".local/share/recently-used.xbel"),
                  "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/"
                  "standards/desktop-bookmarks\">\n<bookmark href=\"file:///tmp/a.txt\"><info><metadata "
                  "owner=\"http://freedesktop.org\"><bookmark:applications>\n"
                  "<bookmark:application name=\"Editor\" exec=\"&apos;flatpak run org.example.Editor %u&apos;\" "
                  "modified=\"2024-03-05T14:07:33Z\" count=\"2\"/>\n"
                  "<bookmark:application name=\"Editor\" exec=\"&apos;editor %u&apos;\" "
                  "modified=\"2023-01-01T00:00:00Z\" count=\"1\"/>\n"
                  "<bookmark:application name=\"Other\" exec=\"&apos;other %u&apos;\" "
                  "modified=\"2025-01-01T00:00:00Z\" count=\"1\"/>\n"
                  "</bookmark:applications></metadata></info></bookmark>\n</xbel>\n");
    // The list holds two entries named Editor (2024 and 2023) and a later one named Other (2025).
    // The Flatpak Editor must get 2024-03-05 14:07:33 UTC, so neither the older same-named entry
    // nor the newest entry overall may win.
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    EXPECT_EQ(entryAt(report, p(".local/bin/sketch.AppImage"))->lastOpened, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(entryAt(report, p(".local/share/flatpak/app/org.example.Paint"))->lastOpened,
              QDateTime::fromSecsSinceEpoch(1600000000));
    EXPECT_EQ(entryAt(report, p(".local/share/flatpak/app/org.example.Editor"))->lastOpened,
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 33), QTimeZone::utc()));

    // With no list and nothing to look at, no date.
    QFile::remove(p(".local/share/recently-used.xbel"));
    // The first row is the Flatpak Editor, which sorts first by name. With the list removed
    // nothing gives it a time, and lastOpened stays empty rather than falling back to any time.
    EXPECT_EQ(LinuxAppScan::snapshot(env.home()).entries().first().lastOpened, std::nullopt);
}

TEST_F(LinuxApps, ARunningAppIsMarkedAndLeftRunning)
{
    // The AppImage is a program that waits; the scan sees its process and does not end it.
    QFile::remove(p(".local/bin/sketch.AppImage"));
    // Puts a real program at the AppImage's path so that a live process runs from exactly the file
    // the scan lists.
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), p(".local/bin/sketch.AppImage")));
    QProcess sketch;
    // Sixty seconds is long enough to outlast the scan.
    sketch.start(p(".local/bin/sketch.AppImage"), {QStringLiteral("60")});
    ASSERT_TRUE(sketch.waitForStarted());
    // The scan runs while the process is alive.
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    EXPECT_TRUE(entryAt(report, p(".local/bin/sketch.AppImage"))->running);
    // Marking is per app: a process of one app does not mark another.
    EXPECT_FALSE(entryAt(report, p("opt/ide-x"))->running);
    // Still running after the scan, so seeing the process did not stop it.
    EXPECT_EQ(sketch.state(), QProcess::Running);
    // Kill and wait so the process does not outlive the test and its home.
    sketch.kill();
    sketch.waitForFinished();
}

TEST_F(LinuxApps, AnAppFolderHoldingTheUsersWorkIsKept)
{
    // Version-controlled files inside the unpacked app make it the user's work, not the app's folder.
    env.writeFile(p("opt/ide-x/.git/HEAD"), "ref: refs/heads/main\n");
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    // The row is now keyed by the program file, not the folder, and the folder itself has no row
    // of its own.
    const auto* ide = entryAt(report, p("opt/ide-x/bin/ide.sh"));
    ASSERT_NE(ide, nullptr);
    EXPECT_EQ(ide->removal, Removal::leftoversOnly);
    EXPECT_FALSE(ide->keptReason.isEmpty());
    EXPECT_EQ(entryAt(report, p("opt/ide-x")), nullptr);
}

TEST(LinuxDesktopEntries, AnEntrysEscapesAreReadAsTheFormatWritesThem)
{
    TestEnv env;
    // After C++ unescaping the file holds Name=My\sEditor and an Exec argument with four
    // backslashes before x. The entry format's string escape turns four into two, and Exec quoting
    // turns two into one, giving C:\x. \s becomes a space, and the quoted path keeps its space in
    // a single argument.
    const QString path = env.writeFile(QStringLiteral("editor.desktop"),
                                       "[Desktop Entry]\nName=My\\sEditor\nIcon=editor\n"
                                       "Exec=\"/opt/my editor/run\" \"C:\\\\\\\\x\" %F\n");
    // Reads one file with English as the resolved language. The result is checked for presence
    // before use.
    const auto entry = LinuxAppScan::readDesktopEntry(path, AppResolvedLanguage::english);
    ASSERT_TRUE(entry);
    // The file id is the file name without its .desktop suffix.
    EXPECT_EQ(entry->fileId, QStringLiteral("editor"));
    EXPECT_EQ(entry->name, QStringLiteral("My Editor"));
    // The field code %F stays as its own argument; it is not expanded.
    EXPECT_EQ(entry->exec, (QStringList{"/opt/my editor/run", "C:\\x", "%F"}));
}

TEST(LinuxDesktopEntries, TheProgramIsFoundPastEnv)
{
    // Skips env and its NAME=VALUE assignment to reach the program that is actually run.
    EXPECT_EQ(LinuxAppScan::programOf({QStringLiteral("env"), QStringLiteral("A=1"), QStringLiteral("/opt/x/run")}),
              QStringLiteral("/opt/x/run"));
    // A relative program cannot be located, so the result is an empty string.
    EXPECT_EQ(LinuxAppScan::programOf({QStringLiteral("relative/run")}), QString());
}

// A launcher of the user's own and what lies around its program.
struct FolderCase {
    // Becomes the instance's test name through the generator at the end of the file, so it may
    // hold only letters, digits and underscores and must be unique.
    const char* label;
    const char* program;       // below the home
    QList<const char*> around; // other files below the home, written before the scan
    const char* userDirs;      // user-dirs.dirs, when the case has one
    const char* appFolder;     // the folder the row may remove; nullptr where only the launcher goes
};

// Runs the test below once for each FolderCase listed in INSTANTIATE_TEST_SUITE_P.
class LinuxAppFolders : public ::testing::TestWithParam<FolderCase> { };

TEST_P(LinuxAppFolders, AFolderGoesOnlyWhereItIsShownToBeTheApps)
{
    const FolderCase& c = GetParam();
    // Each case builds its own home, so the cases' files never mix.
    TestEnv env;
    LinuxAppsHome apps(env);
    const auto p = [&apps](const char* relative) { return apps.path(QString::fromUtf8(relative)); };
    // When given, user-dirs.dirs renames the user's folders for the scan, for example a desktop
    // folder that is not called Desktop.
    if (c.userDirs)
        env.writeFile(p(".config/user-dirs.dirs"), c.userDirs);
    env.writeFile(p(c.program), "#!/bin/sh\n");
    for (const char* item : c.around)
        env.writeFile(p(item), "the user's");
    // The Exec value is quoted, so a program path containing spaces or non-ASCII characters stays
    // a single argument.
    apps.addUserEntry(QStringLiteral("launcher-of-mine.desktop"),
                      {QStringLiteral("Name=Tool Kit"), QStringLiteral("Exec=\"") + p(c.program) + QStringLiteral("\""),
                       QStringLiteral("Icon=launcher-of-mine")});
    // These are named like the entry's file id and icon, so they count as leftovers whenever the
    // row claims them.
    env.writeFile(p(".config/launcher-of-mine/settings"), "s");
    env.writeFile(p(".local/share/icons/hicolor/48x48/apps/launcher-of-mine.png"), "png");

    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    const QString launcher = p(".local/share/applications/launcher-of-mine.desktop");
    const UninstallPreviewReport::Entry* row = nullptr;
    // The row is the one whose leftovers include this launcher; if several did, the last would be
    // kept.
    for (const auto& e : report.entries()) {
        if (e.leftoverPaths.contains(launcher))
            row = &e;
        // No row of the report holds the program's surroundings but the one folder shown to be the app's.
        const QStringList paths = QStringList(e.leftoverPaths) << e.path;
        // Every path of every row, including the row's own path, is checked against every
        // surrounding file. A file may lie inside a path only when that path is exactly the case's
        // app folder. In own_folder_in_opt, for example, opt/toolkit-2.1/lib/core.so is allowed
        // inside opt/toolkit-2.1 and nowhere else.
        for (const QString& path : paths) {
            for (const char* item : c.around)
                EXPECT_FALSE(isPathInside(p(item), path) && (!c.appFolder || path != p(c.appFolder)))
                    << path.toStdString();
        }
    }
    // A fatal check, so the reads of row below never go through null.
    ASSERT_NE(row, nullptr);
    // The folder row is moved to the trash with exactly the settings folder, the launcher and the
    // hicolor icon. Order is not checked.
    if (c.appFolder) {
        EXPECT_EQ(row->path, p(c.appFolder));
        EXPECT_EQ(row->removal, Removal::moveToTrash);
        EXPECT_THAT(row->leftoverPaths,
                    UnorderedElementsAreArray({p(".config/launcher-of-mine"), launcher,
                                               p(".local/share/icons/hicolor/48x48/apps/launcher-of-mine.png")}));
        return;
    }
    // Only the launcher goes, and the row says why the folder stays.
    EXPECT_EQ(row->path, p(c.program));
    EXPECT_EQ(row->removal, Removal::leftoversOnly);
    EXPECT_EQ(row->leftoverPaths, QStringList{launcher});
    EXPECT_TRUE(row->keptReason.endsWith(QStringLiteral("only its launcher is removed.")))
        << row->keptReason.toStdString();
}

// Only the last three cases name an app folder. Each is a folder of its own in an apps folder,
// named for the app and holding only its own files. The generator makes names such as
// Cases/LinuxAppFolders.AFolderGoesOnlyWhereItIsShownToBeTheApps/cargo.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxAppFolders,
    ::testing::Values(
        // The user's scripts and notes beside the program.
        FolderCase{"script_in_work", "work/tools/run.sh", {"work/tools/notes.md", "work/todo.txt"}, nullptr, nullptr},
        // Work trees at several levels: the parent, the home, below the folder, other systems.
        FolderCase{"git_in_parent", "Projects/x/bin/x", {"Projects/.git/HEAD", "Projects/y/main.c"}, nullptr, nullptr},
        FolderCase{"hg_in_home", "code/tool/tool", {".hg/store/data", "code/tool/lib.so"}, nullptr, nullptr},
        FolderCase{"svn_in_apps_folder", "opt/tool-kit/bin/tool", {"opt/tool-kit/.svn/entries"}, nullptr, nullptr},
        FolderCase{
            "bzr_below", "Applications/toolkit/run", {"Applications/toolkit/src/.bzr/branch-format"}, nullptr, nullptr},
        FolderCase{"git_above_apps_folder", "opt/toolkit/run", {"opt/.git/HEAD"}, nullptr, nullptr},
        // Tools' homes and what is inside them.
        FolderCase{
            "cargo", ".cargo/bin/alacritty", {".cargo/credentials.toml", ".cargo/registry/index/x"}, nullptr, nullptr},
        FolderCase{"go", "go/bin/mytool", {"go/pkg/mod/cache/x", "go/src/me/main.go"}, nullptr, nullptr},
        FolderCase{"conda_env",
                   "miniconda3/envs/tools/bin/spyder",
                   {"miniconda3/envs/tools/conda-meta/history", "miniconda3/envs/other/lib/x"},
                   nullptr,
                   nullptr},
        FolderCase{"conda_in_apps_folder",
                   "opt/anaconda-toolkit/bin/toolkit",
                   {"opt/anaconda-toolkit/conda-meta/history"},
                   nullptr,
                   nullptr},
        FolderCase{"pipx_venv",
                   ".local/pipx/venvs/toolkit/bin/toolkit",
                   {".local/pipx/venvs/toolkit/pyvenv.cfg"},
                   nullptr,
                   nullptr},
        FolderCase{"pipx_share",
                   ".local/share/pipx/venvs/httpie/bin/http",
                   {".local/share/pipx/venvs/httpie/pyvenv.cfg"},
                   nullptr,
                   nullptr},
        FolderCase{"nvm",
                   ".nvm/versions/node/v20/bin/tldr",
                   {".nvm/nvm.sh", ".nvm/versions/node/v20/lib/x"},
                   nullptr,
                   nullptr},
        FolderCase{"home_bin", "bin/tool-kit/run.sh", {"bin/backup.sh"}, nullptr, nullptr},
        FolderCase{"local_bin", ".local/bin/toolkit/run", {".local/bin/other"}, nullptr, nullptr},
        FolderCase{
            "local_share", ".local/share/toolkit/bin/toolkit", {".local/share/toolkit/lib/x.so"}, nullptr, nullptr},
        // The user's folders in other languages.
        FolderCase{"french_desktop",
                   "Bureau/jeu/jeu.sh",
                   {"Bureau/jeu/sauvegarde.dat"},
                   "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
                   nullptr},
        FolderCase{"chinese_downloads",
                   "下载/工具/run.sh",
                   {"下载/工具/说明.dat"},
                   "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n",
                   nullptr},
        FolderCase{"german_desktop",
                   "Schreibtisch/spiel/start",
                   {"Schreibtisch/spiel/stand.dat"},
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                   nullptr},
        FolderCase{"russian_downloads",
                   "Загрузки/prog/run",
                   {"Загрузки/prog/data.bin"},
                   "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n",
                   nullptr},
        FolderCase{"user_folder_in_apps_folder",
                   "Apps/toolkit/run",
                   {"Apps/toolkit/data.bin"},
                   "XDG_DOCUMENTS_DIR=\"$HOME/Apps/toolkit\"\n",
                   nullptr},
        // In an apps folder but not shown to be the app's.
        FolderCase{"document_beside",
                   "Applications/toolkit/run.sh",
                   {"Applications/toolkit/Lebenslauf.odt"},
                   nullptr,
                   nullptr},
        FolderCase{"notes_beside", "opt/toolkit/run.sh", {"opt/toolkit/notes.txt"}, nullptr, nullptr},
        FolderCase{"not_named_for_it", "opt/scripts/run.sh", {"opt/scripts/lib.so"}, nullptr, nullptr},
        FolderCase{"directly_in_apps_folder", "Applications/toolkit.sh", {"Applications/other.bin"}, nullptr, nullptr},
        // Shown to be the app's: a folder of its own in an apps folder, named for it, its own files only.
        FolderCase{"own_folder_in_opt",
                   "opt/toolkit-2.1/bin/toolkit",
                   {"opt/toolkit-2.1/lib/core.so"},
                   nullptr,
                   "opt/toolkit-2.1"},
        FolderCase{"own_folder_in_local_opt",
                   ".local/opt/ToolKit/ToolKit",
                   {".local/opt/ToolKit/README.txt"},
                   nullptr,
                   ".local/opt/ToolKit"},
        FolderCase{"own_folder_in_apps",
                   "Apps/launcher-of-mine/run",
                   {"Apps/launcher-of-mine/share/x.png"},
                   nullptr,
                   "Apps/launcher-of-mine"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.label); });

TEST_F(LinuxApps, ALeftoverIsClaimedOnlyByANameNoOtherAppUses)
{
    // A Flatpak keeps its data in ~/.var/app/<id>: its plain name claims nothing.
    const QString notes = p(".local/share/flatpak/app/org.example.Notes");
    // A user Flatpak with an exported entry and data under .var/app: the data folder is the only
    // place the id claims.
    env.writeFile(notes + "/current/active/metadata", "[Application]\n");
    env.writeFile(p(".local/share/flatpak/exports/share/applications/org.example.Notes.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Notes\nExec=flatpak run org.example.Notes\n");
    env.writeFile(p(".var/app/org.example.Notes/data/db"), "notes db");
    // AppImages by common names; another installation's app goes by each name too.
    struct Common {
        QString name;
        QString folder;    // where the other app's entry lies, below the system root
        QStringList other; // the other app's entry
        QString leftover;  // the user's item by that name
    };
    // Each other entry uses the common name in a different field: Exec and StartupWMClass, Name,
    // GenericName, a localized Name[en], or the program run through env after an assignment. Each
    // field alone must be enough to make the name shared.
    const QList<Common> commons = {
        {"Code",
         "usr/share/applications",
         {"Name=Visual Studio Code", "Exec=/usr/share/code/code --unity-launch %F", "Icon=vscode",
          "StartupWMClass=Code"},
         ".config/Code"},
        {"Calendar",
         "var/lib/flatpak/exports/share/applications",
         {"Name=Calendar", "Exec=gnome-calendar"},
         ".local/share/calendar"},
        {"Mail",
         "var/lib/snapd/desktop/applications",
         {"Name=Thunderbird", "GenericName=Mail", "Exec=thunderbird"},
         ".cache/mail"},
        {"Files", "usr/local/share/applications", {"Name=Dateien", "Name[en]=Files", "Exec=nautilus"}, ".config/files"},
        {"Music", "xdg/applications", {"Name=Player", "Exec=/usr/bin/env LC_ALL=C music %U"}, ".local/state/music"},
    };
    // Adds the system root's xdg/applications folder, where the Music entry lives. setSystemPlaces
    // affects every snapshot taken after it.
    LinuxAppScan::SystemPlaces system = LinuxAppScan::systemPlaces();
    system.applicationFolders.append(apps.systemRoot() + "/xdg/applications");
    LinuxAppScan::setSystemPlaces(system);
    for (const Common& common : commons) {
        // For each name: an AppImage named exactly so, a user entry whose file id is the lowercase
        // name plus -image, the other installation's entry, and the user's own folder by the
        // common name.
        const QString image = p("Applications/" + common.name + ".AppImage");
        env.writeFile(image, "image");
        apps.addUserEntry(common.name.toLower() + "-image.desktop", {"Name=" + common.name, "Exec=" + image});
        apps.addSystemEntry(common.folder, "other-" + common.name.toLower() + ".desktop", common.other);
        env.writeFile(p(common.leftover + "/mine"), "the user's");
        // What is named by the app's own entry stays its own.
        env.writeFile(p(".config/" + common.name.toLower() + "-image/settings"), "own");
    }
    // The user's notes, named like the Flatpak.
    env.writeFile(p(".local/share/notes/todo.md"), "the user's notes");
    env.writeFile(p(".config/Notes/notes.conf"), "the user's");

    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    // Only the .var/app data is claimed. The user's notes folders, named Notes like the Flatpak,
    // are not.
    const auto* flatpak = entryAt(report, notes);
    ASSERT_NE(flatpak, nullptr);
    EXPECT_THAT(flatpak->leftoverPaths, UnorderedElementsAreArray({p(".var/app/org.example.Notes")}));
    for (const Common& common : commons) {
        SCOPED_TRACE(common.name.toStdString());
        // Each AppImage row claims exactly what its own entry's file id names: its -image settings
        // folder and that entry. Nothing by the common name is claimed.
        const auto* row = entryAt(report, p("Applications/" + common.name + ".AppImage"));
        ASSERT_NE(row, nullptr);
        EXPECT_THAT(
            row->leftoverPaths,
            UnorderedElementsAreArray({p(".config/" + common.name.toLower() + "-image"),
                                       p(".local/share/applications/" + common.name.toLower() + "-image.desktop")}));
    }
    // Nothing of the user's by a common name is any row's.
    for (const auto& e : report.entries()) {
        // The row's own path is checked too, so no row may stand on a user folder either.
        const QStringList paths = QStringList(e.leftoverPaths) << e.path;
        for (const QString& path : paths) {
            for (const QString& mine : {p(".local/share/notes"), p(".config/Notes")})
                EXPECT_FALSE(isPathInside(mine, path)) << path.toStdString();
            for (const Common& common : commons)
                EXPECT_FALSE(isPathInside(p(common.leftover), path)) << path.toStdString();
        }
    }

    // With no other app by that name, the name is the app's.
    QFile::remove(apps.systemRoot() + "/usr/share/applications/other-code.desktop");
    const UninstallPreviewReport alone = LinuxAppScan::snapshot(env.home());
    const auto* code = entryAt(alone, p("Applications/Code.AppImage"));
    ASSERT_NE(code, nullptr);
    // Once the name is no longer shared, .config/Code is claimed again. The exclusion therefore
    // comes from the other entry, not from the name itself.
    EXPECT_TRUE(code->leftoverPaths.contains(p(".config/Code")));
}

TEST_F(LinuxApps, AFlatpakInstalledForEveryoneTooKeepsItsData)
{
    // The same id installed for everyone shares ~/.var/app/<id> with the user's installation.
    apps.addSystemEntry("var/lib/flatpak/exports/share/applications", "org.example.Paint.desktop",
                        {"Name=Paint", "Exec=flatpak run org.example.Paint"});
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    const auto* paint = entryAt(report, p(".local/share/flatpak/app/org.example.Paint"));
    ASSERT_NE(paint, nullptr);
    // The Paint row, which listed two leftovers in the first test, now lists none.
    EXPECT_TRUE(paint->leftoverPaths.isEmpty()) << paint->leftoverPaths.join(' ').toStdString();
}

TEST_F(LinuxApps, IconsAreClaimedOnlyByTheAppsOwnNameInHicolor)
{
    struct IconCase {
        QString icon;
        bool own;
    };
    // Eleven names are shared in some way: generic theme names, a name the system's theme draws,
    // and a name another system entry uses. Only the last, used by no one else, is the app's own.
    const QList<IconCase> cases = {
        {"document-save", false},   {"utilities-terminal", false},  {"accessories-text-editor", false},
        {"folder", false},          {"folder-music", false},        {"user-home", false},
        {"edit-copy", false},       {"system-file-manager", false}, {"text-x-generic", false},
        {"drawn-by-system", false}, {"named-by-other-app", false},  {"my-own-tool-icon", true},
    };
    // Another app's entry names this icon, so the name is not the tool's alone.
    apps.addSystemEntry("usr/share/applications", "other.desktop",
                        {"Name=Other", "Exec=other", "Icon=named-by-other-app"});
    env.writeFile(apps.systemRoot() + "/usr/share/icons/Adwaita/48x48/apps/drawn-by-system.png", "png");
    QStringList mine;
    // i numbers the tools tool0 to tool11, so every AppImage and entry is distinct and its row can
    // be found by number.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const IconCase& c = cases.at(i);
        const QString image = p("Applications/tool" + QString::number(i) + ".AppImage");
        env.writeFile(image, "image");
        apps.addUserEntry("tool" + QString::number(i) + ".desktop",
                          {"Name=Tool " + QString::number(i), "Exec=" + image, "Icon=" + c.icon});
        // Scalable icons are written as .svg, fixed sizes as .png. Every size gets a copy in a
        // user theme folder, which is always the user's, and a copy in hicolor, which is the
        // user's unless the name is the app's own.
        for (const char* size : {"16x16", "48x48", "scalable"}) {
            const QString extension = QLatin1String(size) == QLatin1String("scalable") ? ".svg" : ".png";
            // The user's own theme draws the same name; it is never an app's.
            mine.append(env.writeFile(
                p(".local/share/icons/Papirus/" + QString::fromLatin1(size) + "/apps/" + c.icon + extension), "theme"));
            const QString hicolor = env.writeFile(
                p(".local/share/icons/hicolor/" + QString::fromLatin1(size) + "/apps/" + c.icon + extension), "icon");
            if (!c.own)
                mine.append(hicolor);
        }
        // A theme under ~/.icons with no apps subfolder is the user's for every name as well.
        mine.append(env.writeFile(p(".icons/Papirus-Dark/48x48/" + c.icon + ".png"), "theme"));
    }
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const IconCase& c = cases.at(i);
        SCOPED_TRACE(c.icon.toStdString());
        const auto* row = entryAt(report, p("Applications/tool" + QString::number(i) + ".AppImage"));
        ASSERT_NE(row, nullptr);
        QStringList icons = row->leftoverPaths;
        // Only icon paths are kept; the row's other leftovers do not matter here.
        icons.removeIf([](const QString& path) { return !path.contains("/icons/"); });
        // The app's own name claims exactly its three hicolor files and none of the user theme
        // copies.
        if (c.own)
            EXPECT_THAT(icons,
                        UnorderedElementsAreArray({p(".local/share/icons/hicolor/16x16/apps/" + c.icon + ".png"),
                                                   p(".local/share/icons/hicolor/48x48/apps/" + c.icon + ".png"),
                                                   p(".local/share/icons/hicolor/scalable/apps/" + c.icon + ".svg")}));
        else
            EXPECT_TRUE(icons.isEmpty()) << icons.join(' ').toStdString();
    }
    // No row anywhere may claim a file collected in mine, whichever row it is.
    for (const auto& e : report.entries()) {
        for (const QString& path : e.leftoverPaths)
            EXPECT_FALSE(mine.contains(path)) << path.toStdString();
    }
}

TEST_F(LinuxApps, TheScanDoesNotMoveTheLastOpenedTimeItShows)
{
    struct statvfs volume { };
    // Reads the home's mount flags so the test can skip where access times are never kept.
    ASSERT_EQ(::statvfs(QFile::encodeName(env.home()).constData(), &volume), 0);
    if (volume.f_flag & ST_NOATIME)
        GTEST_SKIP() << "the file system keeps no access times";
    // An AppImage known by its mark only, and an unpacked app's program: the scan reads the head of
    // both. Their access time lies before their change, so reading would move it on relatime.
    const QString image = env.writeFile(p("Applications/editor-bin"),
                                        QByteArray("\x7f"
                                                   "ELF\x02\x01\x01\x00"
                                                   "AI\x02",
                                                   11)
                                            + QByteArray(4000, 'a'));
    // The user entry points at the image, so the scan finds it and reads its head.
    apps.addUserEntry("editor-bin.desktop", {"Name=Bin Editor", "Exec=" + image});
    const QString program = p("opt/ide-x/bin/ide.sh");
    // Both files were just written, so this access time lies before their change time.
    for (const QString& path : {image, program})
        setAccessTime(path, 1700000000);
    const UninstallPreviewReport report = LinuxAppScan::snapshot(env.home());
    // The row shows the access time that was set, read before or without moving it.
    EXPECT_EQ(entryAt(report, image)->lastOpened, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(entryAt(report, p("opt/ide-x"))->lastOpened, QDateTime::fromSecsSinceEpoch(1700000000));
    // After the scan the stored access time is still the one set above, so the reads left it
    // untouched.
    for (const QString& path : {image, program}) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 1700000000) << path.toStdString();
    }
    // A second scan shows the same.
    EXPECT_EQ(entryAt(LinuxAppScan::snapshot(env.home()), image)->lastOpened,
              QDateTime::fromSecsSinceEpoch(1700000000));
}

TEST(LinuxSystemPlaces, EveryInstallationsEntriesAndTheDataFoldersTheSessionNames)
{
    TestEnv env;
    // XDG_DATA_DIRS is saved and restored right after the read, so the value set here reaches only
    // defaultSystemPlaces.
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // A relative entry and a trailing slash are included so that both cases get exercised.
    qputenv("XDG_DATA_DIRS", "/opt/kde/share:relative/share:/usr/share/");
    const LinuxAppScan::SystemPlaces places = LinuxAppScan::defaultSystemPlaces();
    qputenv("XDG_DATA_DIRS", saved);
    // The relative entry is dropped, and /usr/share/ with its slash gives /usr/share/applications
    // once, since the unordered match counts each item. The fixed system folders are present, and
    // /opt/kde/share adds its applications folder.
    EXPECT_THAT(places.applicationFolders,
                UnorderedElementsAreArray({"/usr/share/applications", "/usr/local/share/applications",
                                           "/var/lib/flatpak/exports/share/applications",
                                           "/var/lib/snapd/desktop/applications", "/opt/kde/share/applications"}));
    // Only containment is checked for icon folders, so other folders may be listed too.
    EXPECT_TRUE(places.iconFolders.contains("/usr/share/icons"));
    EXPECT_TRUE(places.iconFolders.contains("/opt/kde/share/icons"));
}

} // namespace
