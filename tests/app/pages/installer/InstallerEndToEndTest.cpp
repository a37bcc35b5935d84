/*
 * Drives the installer page against the real scan and the real Trash in a throwaway home, then
 * checks the disk itself. Each test writes its files first, starts the page, waits until the scan
 * locations are known, enters selection mode and waits for a report before it selects and
 * confirms, since selecting and moving act on the report's entries. The move leaves selection mode
 * at once, so each test then waits until the model is idle and the rescanned list has shrunk. Only
 * after that does it compare the files left on disk and the Trash's record of original paths.
 */
#include "app/pages/installer/InstallerPage.h"
#include "core/model/SizeText.h"
#include "base/StandardPath.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/core/engines/installer/ZipWriter.h"
#include "tests/support/FileChecksums.h"
#include "tests/support/PlaceCatalogueScope.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

// The real installer scan and the real Trash on a fake Downloads folder.
TEST(InstallerEndToEnd, SelectConfirmAndCheckOnDisk)
{
    PageFixture<InstallerPage> f;
    // Real services rather than fakes, so the scan reads the disk and the move really sends files
    // to the Trash.
    f.services = AppModelServices::real();
    const QString downloads = f.env.makeDir(QStringLiteral("Downloads"));
    writeBytes(f.env, downloads + "/Setup.dmg", 900'000);
    writeBytes(f.env, downloads + "/Tool.pkg", 500'000);
    // Expected in the list as a zip holding an app bundle, unlike photos.zip below.
    ASSERT_TRUE(writeZip(downloads + "/Bundle.zip",
                         {{"Example.app/Contents/Info.plist", QByteArray(300'000, 'p')},
                          {"Example.app/Contents/MacOS/Example", "binary"}}));
    ASSERT_TRUE(writeZip(downloads + "/photos.zip", {{"holiday/beach.jpg", QByteArray(1'000'000, 'j')}}));
    // The largest file of all, yet not an installer, so it must not appear in the list.
    writeBytes(f.env, downloads + "/readme.txt", 2'000'000);

    InstallerPage& page = f.start();
    page.setClock({});
    // Only Downloads exists in the fake home, so it is the one source once the lookup ends.
    ASSERT_TRUE(spinUntil([&] { return !page.scanLocationsPending(); }));
    EXPECT_EQ(page.scanLocationSources(), QStringList{"Downloads"});
    page.enterInstallerSelection();
    // With no report yet, entering selection starts a preview, and the longer limit covers the
    // real scan.
    ASSERT_TRUE(spinUntil([&] { return page.hasReport() && !page.busy(); }, 30000));
    EXPECT_TRUE(page.isSelectingInstallers());

    QStringList names;
    for (const auto& e : page.entries()->entries())
        names.append(e.name);
    // Installers only (the zip of photos holds none), largest first.
    ASSERT_EQ(names, (QStringList{"Setup.dmg", "Tool.pkg", "Bundle.zip"}));
    // Row 2 is Bundle.zip, whose kind is its extension in capitals.
    EXPECT_EQ(field(page.entries()->index(2), "kind").toString(), "ZIP");

    page.setSelected(downloads + "/Setup.dmg", true);
    page.setSelected(downloads + "/Bundle.zip", true);
    const qint64 selected = page.selectedBytes();
    // Rows 0 and 2 are Setup.dmg and Bundle.zip, so the total is their two byte counts added.
    EXPECT_EQ(selected, page.entries()->entries().at(0).byteCount + page.entries()->entries().at(2).byteCount);
    page.requestDelete();
    EXPECT_TRUE(page.confirmationMessage().endsWith(QStringLiteral("Total size: ") + SizeText::bytes(selected) + "."));
    page.confirmDelete();
    EXPECT_FALSE(page.isSelectingInstallers());
    // Done once the model is idle and the rescan lists only Tool.pkg.
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRunning() && page.entries()->rowCount() == 1; }, 30000));

    EXPECT_FALSE(QFileInfo::exists(downloads + "/Setup.dmg"));
    EXPECT_FALSE(QFileInfo::exists(downloads + "/Bundle.zip"));
    EXPECT_TRUE(QFileInfo::exists(downloads + "/Tool.pkg"));
    EXPECT_TRUE(QFileInfo::exists(downloads + "/photos.zip"));
    // trashedItems maps each Trash entry to its original path, so the values name what was moved.
    const auto trashed = trashedItems(f.env);
    EXPECT_EQ(QStringList(trashed.cbegin(), trashed.cend()).size(), 2);
    EXPECT_TRUE(trashed.values().contains(downloads + "/Setup.dmg"));
    EXPECT_TRUE(trashed.values().contains(downloads + "/Bundle.zip"));

    EXPECT_FALSE(page.isSelectingInstallers());
    EXPECT_EQ(page.selectedCount(), 0);
    ASSERT_EQ(page.entries()->rowCount(), 1);
    EXPECT_EQ(page.entries()->entries().at(0).name, QStringLiteral("Tool.pkg"));
    // The last-scan line ends with the count and the bytes freed by this move.
    EXPECT_TRUE(page.lastScanText().endsWith(QStringLiteral(" · 2 files · freed ") + SizeText::bytes(selected)))
        << page.lastScanText().toStdString();
}

// A Linux home whose user-dirs file names the home's parent as Downloads and "/" as the Desktop: the
// page says only Documents is looked at, lists only what lies there, and moving everything it lists
// to the Trash leaves every file outside the home as it was.
TEST(InstallerEndToEnd, AUserFolderAboveTheHomeIsNotScannedAndNothingOutsideTheHomeIsTouched)
{
    // Switches to the Linux catalogue for this test, so user-dirs.dirs decides which folders are
    // candidates.
    const PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    PageFixture<InstallerPage> f;
    f.services = AppModelServices::real();
    const QString home = f.env.home();
    // The home's parent, which the user-dirs file below names as Downloads.
    const QString above = QDir::cleanPath(home + QStringLiteral("/.."));
    // Downloads points above the home and Desktop at the root, and both must be refused;
    // Documents, here Dokumente, lies inside the home.
    f.env.writeFile(QStringLiteral(".config/user-dirs.dirs"),
                    "XDG_DOWNLOAD_DIR=\"$HOME/..\"\nXDG_DESKTOP_DIR=\"/\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // Installer-like files above the home and outside the test area, none of which may be listed
    // or moved.
    writeBytes(f.env, above + "/neighbour/tool_1.0_amd64.deb", 4000);
    writeBytes(f.env, above + "/setup.run", 3000);
    writeBytes(f.env, f.env.outside() + "/Other.AppImage", 2000);
    // The one installer in an accepted folder; letter.odt beside it is not an installer.
    const QString mine = writeBytes(f.env, home + "/Dokumente/installer.rpm", 1000);
    writeBytes(f.env, home + "/Dokumente/letter.odt", 500);
    // The user's files: the home, what lies beside it and outside (the settings file left out).
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    const QString own = home + QStringLiteral("/.local/share/Roror");
    // Checksums every file from the home's parent down plus the outside area, so any change
    // outside the move shows up in a comparison.
    const auto userFiles = [&] {
        QMap<QString, QString> files = fileChecksums(above);
        files.insert(fileChecksums(f.env.outside()));
        QStringList lines;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // The Trash, the program's own folder (the notes of its moves) and the folders made on the
            // way to them are the move's own.
            if (!isPathInside(it.key(), trash) && !trash.startsWith(it.key() + QLatin1Char('/'))
                && !isPathInside(it.key(), own))
                lines.append(it.key() + QLatin1Char(' ') + it.value());
        }
        return lines;
    };
    // Taken before the page starts, so nothing the page does can be in it.
    const QStringList before = userFiles();

    InstallerPage& page = f.start();
    ASSERT_TRUE(spinUntil([&] { return !page.scanLocationsPending(); }));
    EXPECT_EQ(page.scanLocationSources(), QStringList{"Documents"});
    page.enterInstallerSelection();
    ASSERT_TRUE(spinUntil([&] { return page.hasReport() && !page.busy(); }, 30000));
    QStringList listed;
    for (const auto& e : page.entries()->entries())
        listed.append(e.path);
    EXPECT_EQ(listed, QStringList{mine});

    page.selectAll();
    page.requestDelete();
    page.confirmDelete();
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRunning() && page.entries()->rowCount() == 0; }, 30000));
    EXPECT_EQ(trashedItems(f.env).values(), QStringList{mine});
    QStringList expected = before;
    // Only the moved file's line should vanish, and the assert below checks that exactly one line
    // matched.
    expected.removeIf([&](const QString& line) { return line.startsWith(mine + QLatin1Char(' ')); });
    ASSERT_EQ(expected.size(), before.size() - 1);
    EXPECT_EQ(userFiles(), expected);
}
