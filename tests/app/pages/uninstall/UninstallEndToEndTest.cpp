/*
 * Runs the uninstall page end to end with the real services on fake apps: a macOS-style bundle
 * with leftovers under the fake Library, and a Linux desktop catalogue of apps under a fake home.
 * Each scenario enters selection, waits for the real scan's report, selects, confirms, and then
 * reads what reached the fake Trash through trashedItems. The first test wraps moveToTrash to
 * record the order of moves. The second compares the paths listed in the confirmation with what
 * was actually moved. A last test checks UninstallTexts::removalText on its own.
 */
#include "app/pages/uninstall/UninstallPage.h"
#include "app/pages/uninstall/UninstallTexts.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/support/LinuxAppsHome.h"
#include "tests/support/PlaceCatalogueScope.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Both the name and the identifier reappear in the leftover paths the scan is expected to find,
// such as Application Support/Example and Caches/com.example.Example.
QByteArray infoPlist(const char* name, const char* bundleID)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>CFBundleName</key><string>")
        + name + "</string><key>CFBundleIdentifier</key><string>" + bundleID + "</string></dict></plist>\n";
}

} // namespace

// The real uninstall scan and the real Trash on fake app bundles with leftovers in the fake Library.
TEST(UninstallEndToEnd, SelectConfirmAppFirstThenLeftovers)
{
    PageFixture<UninstallPage> f;
    // All service changes, including the wrapped move below, are made before f.start().
    f.services = AppModelServices::real();
    const QString apps = f.env.makeDir(QStringLiteral("Applications"));
    const QString example = apps + "/Example.app";
    f.env.writeFile(example + "/Contents/Info.plist", infoPlist("Example", "com.example.Example"));
    writeBytes(f.env, example + "/Contents/MacOS/Example", 400'000);
    const QString other = apps + "/Other.app";
    f.env.writeFile(other + "/Contents/Info.plist", infoPlist("Other", "org.other.Other"));
    writeBytes(f.env, other + "/Contents/MacOS/Other", 100'000);
    const QString library = f.env.home() + "/Library";
    // section('/', 0, -2) drops the last segment, so for Caches/com.example.Example/cache.db the
    // expected leftover is the folder Caches/com.example.Example. The Preferences plist is
    // expected as the file itself.
    const QStringList leftovers{
        writeBytes(f.env, library + "/Caches/com.example.Example/cache.db", 30'000).section('/', 0, -2),
        writeBytes(f.env, library + "/Preferences/com.example.Example.plist", 1'000),
        writeBytes(f.env, library + "/Application Support/Example/state.json", 2'000).section('/', 0, -2),
    };
    // This file sits under the other app's identifier and must survive, because only Example is
    // removed.
    const QString unrelated = writeBytes(f.env, library + "/Caches/org.other.Other/keep.db", 1'000);

    QStringList order;
    // The real move is copied into the wrapper, so items still really go to the Trash while order
    // records each path in the sequence the run asks for.
    const auto realMove = f.services.moveToTrash;
    f.services.moveToTrash = [realMove, &order](const QString& path, const QString& folder, QString* error) {
        order.append(path);
        return realMove(path, folder, error);
    };

    UninstallPage& page = f.start();
    page.setClock({});
    page.enterUninstallSelection();
    // Waits up to 30 seconds for the real scan to produce a report.
    ASSERT_TRUE(spinUntil([&] { return page.hasReport() && !page.busy(); }, 30000));
    ASSERT_EQ(page.entryCount(), 2);
    const auto entries = page.entries()->entries();
    // Example is found by its path, so the test does not depend on the order of the report.
    const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const auto& e) { return e.path == example; });
    ASSERT_NE(found, entries.cend());
    for (const QString& leftover : leftovers)
        EXPECT_TRUE(found->leftoverPaths.contains(leftover)) << leftover.toStdString();

    page.setSelected(example, true);
    page.requestUninstall();
    // The confirmation ends with a blank line and then the app count and the names.
    EXPECT_TRUE(page.confirmationMessage().endsWith(QStringLiteral("\n\n1 app: Example.")));
    page.confirmUninstall();
    // Waits until at least one move was asked for and the model has stopped running.
    ASSERT_TRUE(spinUntil([&] { return !order.isEmpty() && !f.model->isRunning(); }, 30000));

    // The app goes first; its leftovers only after it.
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), example);
    // After the app, the remaining moves must be exactly the three leftovers, in any order, with
    // nothing else.
    EXPECT_EQ(QSet<QString>(order.cbegin() + 1, order.cend()), QSet<QString>(leftovers.cbegin(), leftovers.cend()));
    const auto trashed = trashedItems(f.env);
    const QStringList originals(trashed.cbegin(), trashed.cend());
    EXPECT_TRUE(originals.contains(example));
    for (const QString& leftover : leftovers) {
        EXPECT_TRUE(originals.contains(leftover)) << leftover.toStdString();
        EXPECT_FALSE(QFileInfo::exists(leftover));
    }
    EXPECT_FALSE(QFileInfo::exists(example));
    EXPECT_TRUE(QFileInfo::exists(other + "/Contents/Info.plist"));
    EXPECT_TRUE(QFileInfo::exists(unrelated));

    // After the run, selection mode is off, the report lists only Other, and the last-uninstall
    // text counts one app.
    EXPECT_FALSE(page.isSelectingApps());
    ASSERT_EQ(page.entryCount(), 1);
    EXPECT_EQ(page.entries()->entries().at(0).path, other);
    EXPECT_TRUE(page.lastUninstallText().startsWith(QStringLiteral("Last uninstall ")));
    EXPECT_TRUE(page.lastUninstallText().endsWith(QStringLiteral(" · 1 app")));
}

// On Linux the confirmation names every path that goes, and what the run moves is exactly that.
TEST(UninstallEndToEnd, TheLinuxConfirmationNamesEachPathThatGoes)
{
    PageFixture<UninstallPage> f;
    f.services = AppModelServices::real();
    PlaceCatalogueScope linux(PlaceCatalogue::linuxDesktop);
    LinuxAppsHome apps(f.env);
    // A path long enough to be cut in the middle.
    const QString deep = apps.path(".config/ide-x/" + QString(30, 'd') + "/" + QString(30, 'e') + "/options.xml");
    f.env.writeFile(deep, "x");
    UninstallPage& page = f.start();
    page.setClock({});
    page.enterUninstallSelection();
    ASSERT_TRUE(spinUntil([&] { return page.hasReport() && !page.busy(); }, 30000));
    // The three picks are a folder app, a lone script in bin, and a flatpak app.
    const QStringList chosen
        = {apps.path("opt/ide-x"), apps.path("bin/runner.sh"), apps.path(".local/share/flatpak/app/org.example.Paint")};
    for (const QString& path : chosen)
        page.setSelected(path, true);
    page.requestUninstall();
    const QString message = page.confirmationMessage();
    // The flatpak app is named on a line of its own as uninstalled by flatpak, apart from the list
    // of what goes to the Trash.
    EXPECT_TRUE(message.contains("Uninstalled by flatpak: org.example.Paint")) << message.toStdString();
    // The runner gives only its desktop file, not bin/runner.sh. Paint gives its cache and its
    // .var data, but not its flatpak app folder.
    const QStringList named = {"opt/ide-x",
                               ".config/ide-x",
                               ".cache/ide-x",
                               ".local/share/applications/ide-x.desktop",
                               ".local/share/icons/hicolor/48x48/apps/ide-x.png",
                               ".local/share/applications/runner.desktop",
                               ".cache/org.example.Paint",
                               ".var/app/org.example.Paint"};
    // Everything after the header is one path per line with home written as ~. The lines are
    // compared as sets, so their order is free.
    const QStringList lines = message.section("Moved to the Trash:\n", 1).split('\n');
    QStringList expectedLines;
    for (const QString& path : named)
        expectedLines.append("~/" + path);
    EXPECT_EQ(QSet<QString>(expectedLines.cbegin(), expectedLines.cend()), QSet<QString>(lines.cbegin(), lines.cend()))
        << message.toStdString();
    // The program whose folder stays is not named as going.
    EXPECT_FALSE(message.contains("~/bin/runner.sh")) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("~/bin\n")));

    page.confirmUninstall();
    // Waits until the model has stopped and the Trash holds at least as many items as there are
    // named lines.
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRunning() && trashedItems(f.env).size() >= named.size(); }, 30000));
    const auto trashed = trashedItems(f.env);
    QStringList moved;
    for (const QString& original : trashed)
        moved.append(original.startsWith(f.env.home() + "/") ? "~" + original.mid(f.env.home().size()) : original);
    EXPECT_EQ(QSet<QString>(moved.cbegin(), moved.cend()), QSet<QString>(expectedLines.cbegin(), expectedLines.cend()));
}

TEST(UninstallTexts, ALongPathIsCutInTheMiddleAndTheHomeWrittenTilde)
{
    // The entry has one 100-character segment, a duplicated leftover and a path outside home.
    UninstallPreviewReport::Entry entry;
    entry.path = "/home/me/opt/" + QString(100, 'a') + "/end";
    entry.leftoverPaths = {"/home/me/.config/x", "/home/me/.config/x", "/elsewhere/y"};
    const QString text = UninstallTexts::removalText({entry}, "/home/me", AppResolvedLanguage::english);
    const QStringList lines = text.split('\n');
    // Four lines: the header, the shortened app path, a single ~/.config/x (the duplicate gives
    // one line), and /elsewhere/y, left as it is because it is not under home.
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines.at(0), "Moved to the Trash:");
    // The cut keeps the head ~/opt/aaa and the tail aaa/end around an ellipsis, within 72
    // characters.
    EXPECT_TRUE(lines.at(1).startsWith("~/opt/aaa") && lines.at(1).endsWith("aaa/end") && lines.at(1).contains("…"));
    EXPECT_LE(lines.at(1).size(), 72);
    EXPECT_EQ(lines.at(2), "~/.config/x");
    EXPECT_EQ(lines.at(3), "/elsewhere/y");
    EXPECT_TRUE(
        UninstallTexts::removalText({entry}, "/home/me", AppResolvedLanguage::chinese).startsWith("移到废纸篓："));
}
