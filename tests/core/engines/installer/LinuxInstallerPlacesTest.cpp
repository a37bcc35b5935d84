/*
 * Tests the Linux installer preview: which folders under a test home it scans, and which installer
 * files it lists under which source label. The fixture writes a user-dirs file with localized
 * folder names. It also keeps the Linux desktop place catalogue active for each test's lifetime.
 * Each test then fills TestEnv's home and outside folder, calls LocalInstallerPreview::snapshot or
 * installerScanPaths, and compares the result with a literal expectation. Labels follow the
 * language preference set on TestEnv when the snapshot is taken, so one set of files is checked in
 * two languages.
 */
#include "core/engines/installer/LocalInstallerPreview.h"
#include "tests/core/engines/installer/ZipWriter.h"
#include "core/model/AppLocalization.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace roror;
using roror::test::PlaceCatalogueScope;
using roror::test::TestEnv;
using roror::test::writeZip;

namespace {

// Flattens a report into name → source pairs so a whole report can be compared as one map. A
// multi-map keeps duplicate names, so an installer reported from two places shows up as two pairs
// and fails the comparison.
QMultiMap<QString, QString> sourcesByName(const InstallerPreviewReport& report)
{
    QMultiMap<QString, QString> sources;
    for (const auto& entry : report.entries())
        sources.insert(entry.name, entry.source);
    return sources;
}

// A desktop user's home: the user dirs in the user's language, installers of every Linux kind in
// them, AppImages that the menu or the session starts, and browsers told where to save.
class LinuxInstallerPlaces : public ::testing::Test {
protected:
    LinuxInstallerPlaces()
    {
        // Desktop, Download and Documents get localized names, and the music entry names the home
        // itself. The scan-path test expects only the first three folders, so an entry that is
        // just the home adds nothing.
        env.writeFile(QStringLiteral(".config/user-dirs.dirs"),
                      "# written by xdg-user-dirs-update\n"
                      "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                      "XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9\x63hargements\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\xa1\xa3\"\n"
                      "XDG_MUSIC_DIR=\"$HOME/\"\n");
    }

    // Returns the full path written, so callers can put it into desktop entries. A name holding a
    // slash lands in a subfolder, as "sync/Sync.appimage" does.
    QString inDownloads(const QString& name, const QByteArray& content = "data")
    {
        return env.writeFile(downloads + QLatin1Char('/') + name, content);
    }

    // Declared before env, so the Linux catalogue is in force while TestEnv is built and until
    // after it is destroyed.
    PlaceCatalogueScope linux{PlaceCatalogue::linuxDesktop};
    TestEnv env;
    // The same folder the user-dirs file gives for downloads. inDownloads writes here, and the
    // scan-path test expects it as the first location.
    QString downloads = env.home() + QStringLiteral("/Téléchargements");
    // Passed as the shared-folder argument; it lies outside the home, and the scan-path test shows
    // nothing under it is looked at.
    QString shared = env.outside() + QStringLiteral("/Shared");
};

} // namespace

// Every installer kind appears once, labelled with the localized Downloads name. notes.txt,
// backup.tar and docs.zip are absent; docs.zip holds no installer, while wrapped.zip holds an
// AppImage and is listed. The three AppImages that desktop entries start are absent too.
TEST_F(LinuxInstallerPlaces, ListsEachLinuxInstallerOnceAndNeverAnAppImageTheDesktopStarts)
{
    for (const char* name :
         {"tool_1.2_amd64.deb", "tool-1.2.x86_64.rpm", "Other.AppImage", "flathub.flatpakref", "repo.flatpakrepo",
          "bundle.flatpak", "core.snap", "setup.run", "disc.iso", "notes.txt", "backup.tar"})
        inDownloads(QString::fromUtf8(name));
    // Each of these paths is named by a desktop entry below, so the preview must drop them.
    const QString started = inDownloads(QStringLiteral("My Editor.AppImage"));
    const QString autostarted = inDownloads(QStringLiteral("sync/Sync.appimage"));
    const QString linkedTarget = inDownloads(QStringLiteral("Player.AppImage"));
    // A zip is expected only when something inside it is an installer: this one holds an AppImage.
    ASSERT_TRUE(writeZip(downloads + QStringLiteral("/wrapped.zip"), {{"Tool-x86_64.AppImage", "x"}}));
    ASSERT_TRUE(writeZip(downloads + QStringLiteral("/docs.zip"), {{"manual.pdf", "x"}, {"debug.log", "x"}}));
    // Files in the Desktop and Documents folders are labelled with those folders' localized names
    // rather than the Downloads label.
    env.writeFile(QStringLiteral("Bureau/printer.deb"));
    env.writeFile(QStringLiteral("文档/old.rpm"));

    // The menu's entry quotes a path with a space; the session's names it behind "env"; a third
    // starts the AppImage through a link to it.
    env.writeFile(QStringLiteral(".local/share/applications/editor.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"" + started.toUtf8() + "\" %U\n");
    // The path follows "env" and a variable assignment, so finding it means looking past the
    // launcher word. TryExec names the same file again.
    env.writeFile(QStringLiteral(".config/autostart/sync.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=env APPIMAGE_SILENT=1 " + autostarted.toUtf8()
                      + "\nTryExec=" + autostarted.toUtf8() + "\n");
    // The desktop entry names only the link in Applications. Player.AppImage in Downloads is still
    // expected to be absent, so the link's target counts as started.
    const QString link = env.makeDir(QStringLiteral("Applications")) + QStringLiteral("/player.AppImage");
    ASSERT_TRUE(QFile::link(linkedTarget, link));
    env.writeFile(QStringLiteral(".local/share/applications/appimagekit/player.desktop"),
                  "[Desktop Entry]\nExec=" + link.toUtf8() + " --no-sandbox %F\n");

    // Firefox saves into a folder of its own; Chrome was told to save on a share outside the home.
    env.writeFile(QStringLiteral("Saved/media.snap"));
    // A browser profile points downloads at home/Saved, which is not a user dir. media.snap there
    // is expected with the label "Firefox".
    env.writeFile(QStringLiteral(".mozilla/firefox/x1.default-release/prefs.js"),
                  "user_pref(\"browser.download.dir\", \"" + env.home().toUtf8() + "/Saved\");\n");
    // far.deb sits in a folder outside the home that a second browser's preferences name; it is
    // not in the expected map.
    env.writeFile(env.outside() + QStringLiteral("/share/far.deb"));
    env.writeFile(QStringLiteral(".config/google-chrome/Default/Preferences"),
                  "{\"download\":{\"default_directory\":\"" + env.outside().toUtf8() + "/share\"}}");

    // The Downloads label is the only expected value that changes per language. The Desktop and
    // Documents labels come from AppLocalization::coreText, which reads the same preference.
    for (const auto& [language, downloadsLabel] : {std::pair{"english", "Downloads"}, std::pair{"chinese", "下载"}}) {
        env.setLanguagePreference(QString::fromUtf8(language));
        const QMultiMap<QString, QString> found = sourcesByName(LocalInstallerPreview::snapshot(env.home(), shared, 2));
        const QString label = QString::fromUtf8(downloadsLabel);
        const QMultiMap<QString, QString> expected = {
            {QStringLiteral("tool_1.2_amd64.deb"), label},
            {QStringLiteral("tool-1.2.x86_64.rpm"), label},
            {QStringLiteral("Other.AppImage"), label},
            {QStringLiteral("flathub.flatpakref"), label},
            {QStringLiteral("repo.flatpakrepo"), label},
            {QStringLiteral("bundle.flatpak"), label},
            {QStringLiteral("core.snap"), label},
            {QStringLiteral("setup.run"), label},
            {QStringLiteral("disc.iso"), label},
            {QStringLiteral("wrapped.zip"), label},
            {QStringLiteral("printer.deb"),
             AppLocalization::coreText(QStringLiteral("桌面"), QStringLiteral("Desktop"))},
            {QStringLiteral("old.rpm"), AppLocalization::coreText(QStringLiteral("文稿"), QStringLiteral("Documents"))},
            {QStringLiteral("media.snap"), QStringLiteral("Firefox")},
        };
        // Streaming the language names the failing pass.
        EXPECT_EQ(found, expected) << language;
    }
}

// One profile points at the home itself and another at the Downloads folder that is already
// listed; neither adds a location.
TEST_F(LinuxInstallerPlaces, LooksOnlyWhereTheUserDirsAndBrowsersSay)
{
    env.writeFile(QStringLiteral(".mozilla/firefox/a.default/prefs.js"),
                  "user_pref(\"browser.download.dir\", \"" + env.home().toUtf8() + "\");\n");
    env.writeFile(QStringLiteral(".mozilla/firefox/b.work/prefs.js"),
                  "user_pref(\"browser.download.dir\", \"" + downloads.toUtf8() + "\");\n");
    QStringList paths;
    // Only the paths are compared here; labels are checked in the second half.
    for (const auto& location : LocalInstallerPreview::installerScanPaths(env.home(), shared))
        paths.append(location.path);
    // The browser's folder that is the home itself, or one already listed, adds nothing; nothing of a
    // Mac's (Library, the shared folder, iCloud, Mail) is looked at.
    EXPECT_EQ(paths,
              (QStringList{env.home() + QStringLiteral("/Téléchargements"), env.home() + QStringLiteral("/Bureau"),
                           env.home() + QStringLiteral("/文档")}));

    // Without a user-dirs file the desktop's defaults hold, and the browser's folder is one of its own.
    QFile::remove(env.home() + QStringLiteral("/.config/user-dirs.dirs"));
    // With the user-dirs file gone, the default English folder names are used. The b.work
    // profile's folder is now not among them, so it appears last with its browser label; the
    // profile pointing at the home still adds nothing.
    const QList<LocalInstallerPreview::LabelledLocation> expected = {
        {env.home() + QStringLiteral("/Downloads"), QStringLiteral("Downloads")},
        {env.home() + QStringLiteral("/Desktop"), QStringLiteral("Desktop")},
        {env.home() + QStringLiteral("/Documents"), QStringLiteral("Documents")},
        {env.home() + QStringLiteral("/Téléchargements"), QStringLiteral("Firefox")},
    };
    EXPECT_EQ(LocalInstallerPreview::installerScanPaths(env.home(), shared), expected);

    // The extension list is lower-case and includes "dmg", so it is shared across platforms rather
    // than limited to Linux kinds.
    const QStringList kinds = LocalInstallerPreview::scannedFileExtensions();
    for (const char* kind :
         {"dmg", "iso", "zip", "deb", "rpm", "appimage", "flatpak", "flatpakref", "flatpakrepo", "snap", "run"})
        EXPECT_TRUE(kinds.contains(QString::fromUtf8(kind))) << kind;
}
