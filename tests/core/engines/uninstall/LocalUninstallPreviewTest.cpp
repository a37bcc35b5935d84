/*
 * Tests for the local uninstall preview. Each test builds a throw-away home through TestEnv, with
 * bundles under Applications and items under Library, then calls LocalUninstallPreview::snapshot.
 * It checks the report's entries: names and order, identifiers, leftover paths, sizes, source
 * texts and last-opened dates. The leftover rule is also tested directly through matchesApp. Plist
 * reading is tested through appMetadata and date parsing through parseLastUsedDate, and the
 * service is checked against a direct scan. The file-level helpers write XML Info.plist files,
 * read fixtures, find entries by name and set access times; CaughtLog collects log lines so tests
 * can check which claimed items were left out.
 */
#include "core/engines/uninstall/LocalUninstallPreview.h"
#include "core/engines/uninstall/UninstallPreviewService.h"
#include "core/model/SizeText.h"
#include "base/FileInfo.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace roror;
using roror::test::fixturePath;
using roror::test::TestEnv;

namespace {

// Builds a minimal XML plist with one string entry per pair, in the given order. Keys and values
// are pasted in as UTF-8 with no escaping, so the tests pass only plain text.
QByteArray xmlInfo(const QList<QPair<QString, QString>>& strings)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : strings)
        xml += "  <key>" + key.toUtf8() + "</key><string>" + value.toUtf8() + "</string>\n";
    return xml + "</dict>\n</plist>\n";
}

// Reads a file from the uninstall fixtures folder. If the open fails, the failure is recorded but
// the test goes on: readAll on the unopened file gives an empty array, which then acts as an empty
// plist or empty text.
QByteArray fixture(const QString& name)
{
    QFile file(fixturePath(QStringLiteral("uninstall/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Returns the first entry whose display name matches, or nullptr. The pointer points into the
// report, so it is only good while that report lives unchanged; the sizes test looks entries up
// again after reassigning its report.
const UninstallPreviewReport::Entry* entryNamed(const UninstallPreviewReport& report, const QString& name)
{
    for (const auto& e : report.entries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// Sets only the access time, to whole seconds, on the path itself rather than on a link's target.
// A failing ASSERT here returns from this helper only, not from the calling test.
void setAccessTime(const QString& path, const QDateTime& when)
{
    // Element 0 is the access time and element 1 the modification time, as utimensat expects.
    struct timespec times[2];
    times[0].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = 0;
    // With UTIME_OMIT the kernel ignores tv_sec and leaves the modification time as it is.
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A home with applications (XML, binary and missing Info.plist) and Library leftovers, some of
// which only a loose name match would give to the wrong application.
class UninstallScan : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so env must stay above apps and library, which
    // call env.home().
    TestEnv env;
    QString apps = env.home() + QStringLiteral("/Applications");
    QString library = env.home() + QStringLiteral("/Library");

    void SetUp() override
    {
        // Notes has a display name, an identifier and an executable key that differs from the file
        // in MacOS; only the display name shows up as its entry name.
        env.writeFile(apps + "/Notes.app/Contents/Info.plist",
                      xmlInfo({{"CFBundleDisplayName", "Notes"},
                               {"CFBundleIdentifier", "com.example.notes"},
                               {"CFBundleExecutable", "NotesExec"}}));
        env.writeFile(apps + "/Notes.app/Contents/MacOS/Notes", QByteArray(9000, 'n'));
        // At 300000 bytes, this file would clearly change appSizeBytes in the sizes test if the
        // scan counted it.
        env.writeFile(apps + "/Notes.app/Contents/Frameworks/Kit.framework/Kit", QByteArray(300000, 'k'));
        env.writeFile(apps + "/MyNotesApp.app/Contents/Info.plist",
                      xmlInfo({{"CFBundleName", "MyNotesApp"}, {"CFBundleIdentifier", "com.other.mynotesapp"}}));
        // The binary fixtures give the names and identifiers checked in the first test; their
        // contents are taken as given.
        env.writeFile(apps + "/Viewer.app/Contents/Info.plist", fixture("Info-full.binary.plist"));
        env.writeFile(apps + "/Numbered.app/Contents/Info.plist", fixture("Info-numbername.binary.plist"));
        // Has no Info.plist, so the entry is named after the folder without ".app" and has no
        // identifier.
        env.makeDir(apps + "/Foo Bar.app/Contents");
        // A regular file with the .app suffix is still listed, as "Plain", and sized as a file.
        env.writeFile(apps + "/Plain.app", "a file, not a bundle");
        // These three are not listed: the upper-case suffix, the bundle one level down in
        // Utilities, and the hidden name.
        env.makeDir(apps + "/Shouty.APP");
        env.makeDir(apps + "/Utilities/Inner.app");
        env.makeDir(apps + "/.Hidden.app");

        // Library items for the leftover tests; the expected lists there show which of them each
        // application gets.
        for (const char* item : {"Application Support/Notes/data.db", "Preferences/com.example.notes.plist",
                                 "Saved Application State/com.example.notes.savedState/window.data",
                                 "Group Containers/group.com.example.notes/x", "Containers/com.example.notes.helper/x",
                                 "Caches/xyzcom.example.notesabc", "Logs/Notes.log", "Caches/MyNotesApp/cache.db",
                                 "Caches/notes-backup", "Caches/Cache/Notes", "Application Support/.notes",
                                 "WebKit/com.other.mynotesapp/x", "Preferences/com.example.binaryviewer.plist",
                                 "Application Support/Foo/x", "Application Support/Foo Bar/x", "Logs/Foo.Bar.log"}) {
            // Every item is 700 bytes. A reported leftover is the top-level item under the Library
            // subfolder (for example "Application Support/Notes"), not the file inside it.
            env.writeFile(library + "/" + QString::fromUtf8(item), QByteArray(700, 'x'));
        }
    }
};

} // namespace

TEST_F(UninstallScan, ListsBundlesDirectlyInTheApplicationFolderSortedByName)
{
    const auto report = LocalUninstallPreview::snapshot(env.home());
    QStringList names;
    for (const auto& e : report.entries())
        names.append(e.name);
    // Sorted ascending by display name; Shouty.APP, Utilities/Inner.app and .Hidden.app are
    // missing from the list.
    EXPECT_EQ(names, (QStringList{"Binary Viewer", "Foo", "Foo Bar", "MyNotesApp", "Notes", "Plain"}));

    const auto* viewer = entryNamed(report, "Binary Viewer");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->bundleID, QStringLiteral("com.example.binaryviewer"));
    // With an identifier, uninstallName is the identifier; without one it falls back to the
    // display name, as the "Foo" entry below shows.
    EXPECT_EQ(viewer->uninstallName, QStringLiteral("com.example.binaryviewer"));
    EXPECT_EQ(viewer->path, apps + "/Viewer.app");
    // The entry id is the bundle path.
    EXPECT_EQ(viewer->id, viewer->path);

    // CFBundleDisplayName holds a number, so CFBundleName names it; no identifier.
    const auto* numbered = entryNamed(report, "Foo");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->path, apps + "/Numbered.app");
    EXPECT_FALSE(numbered->bundleID.has_value());
    EXPECT_EQ(numbered->uninstallName, QStringLiteral("Foo"));

    const auto* unnamed = entryNamed(report, "Foo Bar");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(unnamed->bundleID.has_value());
}

TEST_F(UninstallScan, LeftoversFollowTheAnchoredRule)
{
    const auto report = LocalUninstallPreview::snapshot(env.home());
    // Uses EXPECT rather than ASSERT because a fatal gtest assertion can only sit in a function
    // returning void, and this lambda returns a list.
    const auto leftovers = [&](const QString& name) {
        const auto* e = entryNamed(report, name);
        EXPECT_NE(e, nullptr) << name.toStdString();
        QStringList relative;
        if (e) {
            for (const QString& path : e->leftoverPaths)
                relative.append(path.mid(library.size() + 1));
        }
        return relative;
    };
    // QStringList equality depends on order, and the expected lists are in path order. Notes gets
    // nothing from Logs/Notes.log (a file), Caches/Cache/Notes (one level too deep), Application
    // Support/.notes, Caches/notes-backup, the ".helper" container or the Caches name with extra
    // letters around its identifier.
    EXPECT_EQ(
        leftovers("Notes"),
        (QStringList{"Application Support/Notes", "Group Containers/group.com.example.notes",
                     "Preferences/com.example.notes.plist", "Saved Application State/com.example.notes.savedState"}));
    // Caches/MyNotesApp comes from the exact name and WebKit from the identifier, and neither goes
    // to Notes.
    EXPECT_EQ(leftovers("MyNotesApp"), (QStringList{"Caches/MyNotesApp", "WebKit/com.other.mynotesapp"}));
    EXPECT_EQ(leftovers("Binary Viewer"), QStringList{"Preferences/com.example.binaryviewer.plist"});
    // "Foo Bar" could keep its vendor's files in a "Foo" folder too.
    EXPECT_EQ(leftovers("Foo"), QStringList{});
    EXPECT_EQ(leftovers("Foo Bar"), QStringList{"Application Support/Foo Bar"});
    // No identifier and no item named "Plain", so the list is empty.
    EXPECT_EQ(leftovers("Plain"), QStringList{});
}

// Calls matchesApp directly with the Library subfolder, the item name, whether the item is a
// folder, the application name and its optional identifier.
TEST_F(UninstallScan, MatchingTable)
{
    struct Case {
        const char* folder;
        const char* item;
        bool isFolder;
        const char* name;
        std::optional<QString> bundleID;
        bool matches;
    };
    // The capital N in this identifier shows that the identifier matches regardless of letter
    // case.
    const std::optional<QString> notesID = QStringLiteral("com.example.Notes");
    const QList<Case> cases = {
        // By the identifier, letter case ignored, whole names only.
        {"Preferences", "com.example.notes.plist", false, "Notes", notesID, true},
        {"Caches", "com.example.notes", true, "Notes", notesID, true},
        {"Saved Application State", "com.example.notes.savedState", true, "Notes", notesID, true},
        {"Group Containers", "group.com.example.notes", true, "Notes", notesID, true},
        {"Group Containers", "ABCDE12345.com.example.notes", true, "Notes", notesID, true},
        {"Group Containers", "ABCDE12345.group.com.example.notes", true, "Notes", notesID, true},
        {"Group Containers", "Group.com.example.notes", true, "Notes", notesID, true},
        // Only a group or team prefix: any other label before the identifier makes another identifier.
        {"Containers", "com.example.Tool.helper", true, "Helper", QStringLiteral("example.Tool.helper"), false},
        {"Group Containers", "org.com.example.notes", true, "Notes", notesID, false},
        {"Group Containers", "abcde12345.com.example.notes", true, "Notes", notesID, false},
        {"Group Containers", "ABCDE1234.com.example.notes", true, "Notes", notesID, false},
        {"Group Containers", "ABCDE12345.team.com.example.notes", true, "Notes", notesID, false},
        {"Group Containers", "x.group.com.example.notes", true, "Notes", notesID, false},
        {"Containers", "com.example.notes.helper", true, "Notes", notesID, false},
        {"Caches", "xcom.example.notesx", true, "Notes", notesID, false},
        {"Caches", "acom.example.notes", true, "Notes", notesID, false},
        {"Caches", "com.example.note", true, "Notes", notesID, false},
        // An identifier without two dots, or with an empty label, names nothing.
        {"Caches", "com", true, "Xyz", QStringLiteral("com"), false},
        {"Caches", "com.example", true, "Xyz", QStringLiteral("com.example"), false},
        {"Caches", ".", true, "Xyz", QStringLiteral("."), false},
        {"Caches", "com..x", true, "Xyz", QStringLiteral("com..x"), false},
        {"Caches", "x.com..x", true, "Xyz", QStringLiteral("com..x"), false},
        // By the name: exactly, a folder, in Application Support, Caches or Logs, three characters at least.
        {"Application Support", "Notes", true, "Notes", std::nullopt, true},
        {"Logs", "Notes", true, "Notes", std::nullopt, true},
        {"Logs", "Notes", false, "Notes", std::nullopt, false},
        {"Containers", "Notes", true, "Notes", std::nullopt, false},
        {"Preferences", "Notes.plist", false, "Notes", std::nullopt, false},
        {"Caches", "notes", true, "Notes", std::nullopt, false},
        {"Caches", "MyNotesApp", true, "Notes", std::nullopt, false},
        {"Caches", "group.Notes", true, "Notes", std::nullopt, false},
        {"Caches", "Go", true, "Go", std::nullopt, false},
        {"Caches", "anything", true, "", std::optional<QString>(QString()), false},
    };
    // The message names the folder, item and application, so a failing row can be found in the
    // table.
    for (const Case& c : cases) {
        EXPECT_EQ(LocalUninstallPreview::matchesApp(QString::fromUtf8(c.folder), QString::fromUtf8(c.item), c.isFolder,
                                                    QString::fromUtf8(c.name), c.bundleID),
                  c.matches)
            << c.folder << "/" << c.item << " for " << c.name;
    }
}

// Applications side by side whose Library items a loose match would hand to the wrong one.
TEST(UninstallLeftovers, NoApplicationClaimsAnotherApplicationsFilesTable)
{
    TestEnv env;
    const QString apps = env.home() + QStringLiteral("/Applications");
    const QString library = env.home() + QStringLiteral("/Library");
    const struct {
        const char* bundle;
        const char* name;
        const char* id; // "" for none
        QStringList leftovers;
    } table[] = {
        {"Chrome.app",
         "Google Chrome",
         "com.google.Chrome",
         {"Caches/com.google.Chrome", "Preferences/com.google.Chrome.plist"}},
        {"VSCode.app", "Code", "com.microsoft.VSCode", {"Application Support/Code", "Caches/com.microsoft.VSCode"}},
        {"Firefox.app",
         "Firefox",
         "org.mozilla.firefox",
         {"Application Support/Firefox", "Caches/org.mozilla.firefox"}},
        {"Dot.app", "Dot", ".", {}},
        {"Com.app", "Comm", "com", {}},
        {"Plist.app", "plist", "", {}},
        {"Log.app", "log", "", {"Logs/log"}}, // its own folder only, not Logs/installer.log
        {"Mail.app", "Mail", "com.thirdparty.mail", {"Caches/com.thirdparty.mail"}},
        {"StudioA.app", "Studio", "com.a.studio", {"Caches/com.a.studio"}},
        {"StudioB.app", "Studio", "com.b.studio", {"Caches/com.b.studio"}},
    };
    for (const auto& app : table) {
        QList<QPair<QString, QString>> keys = {{"CFBundleName", QString::fromUtf8(app.name)}};
        // Tests the first character, so an empty string leaves the identifier key out.
        if (*app.id)
            keys.append({"CFBundleIdentifier", QString::fromUtf8(app.id)});
        env.writeFile(apps + "/" + app.bundle + "/Contents/Info.plist", xmlInfo(keys));
    }
    // Each of these becomes a folder, because a "data" file is written inside it.
    for (const char* folder :
         {"Caches/com.google.Chrome", "Caches/com.google.Chrome.canary", "Application Support/com.google.Chrome.canary",
          "Application Support/Code", "Caches/com.microsoft.VSCode", "Caches/com.microsoft.VSCodeInsiders",
          "Application Support/Firefox", "Caches/org.mozilla.firefox", "Caches/org.mozilla.firefoxdeveloperedition",
          "Caches/com.apple.Safari", "Logs/log", "Containers/com.apple.mail", "Caches/com.thirdparty.mail",
          "Application Support/Studio", "Caches/com.a.studio", "Caches/com.b.studio"})
        env.writeFile(library + "/" + folder + "/data", QByteArray(100, 'x'));
    // Plain files. "Preferences/installer.plist" and "Logs/installer.log" check that the
    // applications named "plist" and "log" do not take them.
    for (const char* file : {"Preferences/com.google.Chrome.plist", "Preferences/com.google.Chrome.canary.plist",
                             "Preferences/com.microsoft.VSCodeInsiders.plist", "Preferences/com.apple.finder.plist",
                             "Preferences/installer.plist", "Logs/installer.log"})
        env.writeFile(library + "/" + file, QByteArray(100, 'x'));

    const auto report = LocalUninstallPreview::snapshot(env.home());
    // Every table row must produce exactly one entry; no extra applications are listed.
    ASSERT_EQ(report.entries().size(), std::size(table));
    for (const auto& app : table) {
        const QString path = apps + "/" + app.bundle;
        // Looks entries up by path rather than by name, because StudioA and StudioB share the name
        // "Studio" and entryNamed would only find the first one.
        const auto entry = std::find_if(report.entries().begin(), report.entries().end(),
                                        [&](const auto& e) { return e.path == path; });
        ASSERT_NE(entry, report.entries().end()) << app.bundle;
        QStringList relative;
        for (const QString& leftover : entry->leftoverPaths)
            relative.append(leftover.mid(library.size() + 1));
        // StudioA and StudioB each keep their own cache. Neither gets Application Support/Studio,
        // even though both are named Studio.
        EXPECT_EQ(relative, app.leftovers) << app.bundle;
    }
}

namespace {

// Log lines of one category, caught while the object lives.
class CaughtLog {
public:
    // Clears what earlier uses collected, sets the category filter rules, and routes every message
    // that gets through to the shared list.
    explicit CaughtLog(const char* rules)
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QString::fromUtf8(rules));
        // The lambda captures nothing, so it converts to the plain function pointer that
        // QtMessageHandler requires; that is why the lines live in a static list rather than in
        // the object.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
    }
    // Puts back the handler that was active before and resets the filter rules, so later tests do
    // not log into the list.
    ~CaughtLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList& lines()
    {
        // A function-local static, created on first use and shared by every CaughtLog, so only one
        // instance should be alive at a time.
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A folder named after an application, or a container found through its prefix, that another
// application of the same scan has a better claim to stays out of the list.
TEST(UninstallLeftovers, AClaimByNameOrPrefixYieldsToAnotherApplicationTable)
{
    struct App {
        const char* bundle;
        const char* name;
        const char* id; // "" for none
        QStringList leftovers;
    };
    struct Case {
        const char* label;
        QList<App> apps;
        QStringList items;
        QStringList leftOut; // claimed, but left out (and logged)
    };
    // Vendor-named folders that several cases reuse; each case decides which application, if any,
    // may claim them.
    const QStringList vendorFolders = {"Application Support/Google", "Caches/Google", "Application Support/Microsoft"};
    // Row outcomes: a vendor-named folder is left out when another application's name starts with
    // that word or another identifier's vendor label matches it. Longer words such as GoogleDrive
    // and "Googler", or a one-label identifier, do not block the claim. An application whose own
    // identifier carries the vendor label keeps the folder. An exact identifier beats a
    // group-prefix claim on the same container.
    const QList<Case> cases = {
        {"a vendor folder and the vendor's browser",
         {{"Google.app", "Google", "", {}},
          {"Chrome.app", "Google Chrome", "com.google.Chrome", {"Caches/com.google.Chrome"}}},
         vendorFolders + QStringList{"Caches/com.google.Chrome"},
         {"Application Support/Google", "Caches/Google"}},
        {"letter case does not matter",
         {{"Google.app", "google", "", {}}, {"Chrome.app", "GOOGLE CHROME", "", {}}},
         {"Application Support/google"},
         {"Application Support/google"}},
        {"the vendor label of another identifier",
         {{"Microsoft.app", "Microsoft", "", {}}, {"Teams.app", "Teams", "com.microsoft.teams2", {}}},
         vendorFolders,
         {"Application Support/Microsoft"}},
        {"the vendor label, letter case ignored",
         {{"Microsoft.app", "Microsoft", "", {}}, {"Teams.app", "Teams", "COM.MICROSOFT.Teams2", {}}},
         vendorFolders,
         {"Application Support/Microsoft"}},
        {"a longer word is another name",
         {{"Google.app", "Google", "", {"Application Support/Google", "Caches/Google"}},
          {"Drive.app", "GoogleDrive", "com.googledrive.app", {}},
          {"Scholar.app", "Googler Scholar", "", {}},
          {"Teams.app", "Teams", "google", {}}}, // a single label is no vendor
         vendorFolders,
         {}},
        {"the application's own identifier does not share its name",
         {{"Microsoft.app", "Microsoft", "com.microsoft.hub", {"Application Support/Microsoft"}}},
         vendorFolders,
         {}},
        {"an identifier after a vendor's top-level label",
         {{"Helper.app", "Helper", "example.Tool.helper", {"Caches/example.Tool.helper"}}},
         {"Containers/com.example.Tool.helper", "Caches/example.Tool.helper"},
         {}},
        {"a container claimed through its prefix goes to the exact identifier",
         {{"Notes.app", "Notes", "com.example.notes", {"Group Containers/ABCDE12345.com.example.notes"}},
          {"Group.app", "Grouper", "group.com.example.notes", {"Group Containers/group.com.example.notes"}}},
         {"Group Containers/group.com.example.notes", "Group Containers/ABCDE12345.com.example.notes"},
         {}},
        {"two exact claims still share",
         {{"One.app", "One", "com.example.same", {}}, {"Two.app", "Two", "com.example.same", {}}},
         {"Caches/com.example.same"},
         {"Caches/com.example.same"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh environment for each case, so no case sees another case's bundles or Library
        // items.
        TestEnv env;
        const QString apps = env.home() + QStringLiteral("/Applications");
        const QString library = env.home() + QStringLiteral("/Library");
        for (const App& app : c.apps) {
            QList<QPair<QString, QString>> keys = {{"CFBundleName", QString::fromUtf8(app.name)}};
            if (*app.id)
                keys.append({"CFBundleIdentifier", QString::fromUtf8(app.id)});
            env.writeFile(apps + "/" + app.bundle + "/Contents/Info.plist", xmlInfo(keys));
        }
        for (const QString& item : c.items)
            env.writeFile(library + "/" + item + "/data", QByteArray(100, 'x'));

        // Built after the files are written and before the scan, so only the scan's info lines are
        // collected. It is destroyed at the end of each iteration, and the next case's constructor
        // clears the list.
        const CaughtLog log("roror.uninstall.info=true");
        const auto report = LocalUninstallPreview::snapshot(env.home());
        for (const App& app : c.apps) {
            const QString path = apps + "/" + app.bundle;
            const auto entry = std::find_if(report.entries().begin(), report.entries().end(),
                                            [&](const auto& e) { return e.path == path; });
            ASSERT_NE(entry, report.entries().end()) << app.bundle;
            QStringList relative;
            for (const QString& leftover : entry->leftoverPaths)
                relative.append(leftover.mid(library.size() + 1));
            EXPECT_EQ(relative, app.leftovers) << app.bundle;
        }
        for (const QString& item : c.leftOut) {
            const QString path = library + "/" + item;
            // A left-out item must appear in some log line that contains both its full path and
            // the words "left out".
            EXPECT_TRUE(
                std::any_of(log.lines().begin(), log.lines().end(),
                            [&](const QString& line) { return line.contains(path) && line.contains("left out"); }))
                << item.toStdString() << " not in " << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(UninstallScan, SourceSizesAndTextsInTheScanLanguage)
{
    const QString notesApp = apps + "/Notes.app";
    // Only the bundle's two regular files count towards the expected size, each measured as size
    // on disk.
    const qint64 expectedApp
        = sizeOnDisk(notesApp + "/Contents/Info.plist") + sizeOnDisk(notesApp + "/Contents/MacOS/Notes");

    auto report = LocalUninstallPreview::snapshot(env.home());
    const auto* notes = entryNamed(report, "Notes");
    ASSERT_NE(notes, nullptr);
    // The count in the source text is the number of leftover paths; with none, as for Plain, only
    // the location is shown, and a single one reads "1 leftover".
    EXPECT_EQ(notes->source, QStringLiteral("User Apps · 4 leftovers"));
    // The framework inside the bundle is a package: not entered, so not counted.
    EXPECT_EQ(notes->appSizeBytes, expectedApp);
    EXPECT_EQ(notes->appSizeText, SizeText::bytes(expectedApp));
    // The entry's size column shows the application's size text alone, without the leftovers.
    EXPECT_EQ(notes->size, notes->appSizeText);
    qint64 leftoverBytes = 0;
    for (const QString& path : notes->leftoverPaths)
        leftoverBytes += LocalUninstallPreview::allocatedSize(path);
    // Makes sure the leftover total is not zero, so the text comparison below cannot pass just
    // because both sides are empty.
    EXPECT_GT(leftoverBytes, 0);
    EXPECT_EQ(notes->leftoverSizeText, SizeText::bytes(leftoverBytes));

    const auto* plain = entryNamed(report, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->source, QStringLiteral("User Apps"));
    EXPECT_EQ(plain->leftoverSizeText, SizeText::bytes(0));
    EXPECT_EQ(plain->appSizeBytes, sizeOnDisk(apps + "/Plain.app"));

    // After switching the language preference, the same scan produces its texts in Chinese. The
    // report is reassigned, so the notes and plain pointers above no longer point into it, which
    // is why the entries are looked up again.
    env.setLanguagePreference(QStringLiteral("chinese"));
    report = LocalUninstallPreview::snapshot(env.home());
    EXPECT_EQ(entryNamed(report, "Notes")->source, QStringLiteral("用户应用 · 4 项残留"));
    EXPECT_EQ(entryNamed(report, "Plain")->source, QStringLiteral("用户应用"));
}

TEST_F(UninstallScan, LastOpenedFallsBackToTheBundleAccessTime)
{
    // When the metadata tool is installed the date may come from it, so the access-time fallback
    // cannot be tested on that system.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/mdls")))
        GTEST_SKIP() << "the metadata tool is present here";
    // A date long ago: sizing the bundle reads its folders, which must not make it look just opened.
    const QDateTime opened(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    setAccessTime(apps + "/Notes.app", opened);
    // A second bundle with a different date checks that each entry takes its own bundle's time.
    setAccessTime(apps + "/Foo Bar.app", opened.addDays(10));
    const auto report = LocalUninstallPreview::snapshot(env.home());
    EXPECT_EQ(entryNamed(report, "Notes")->lastOpened, opened);
    EXPECT_EQ(entryNamed(report, "Foo Bar")->lastOpened, opened.addDays(10));
}

TEST_F(UninstallScan, AnotherHomeIsScannedWithoutTheSystemFolder)
{
    // A home outside the test's default home; the single entry shows that only this home's
    // Applications folder is scanned.
    const QString other = env.outside() + QStringLiteral("/otherhome");
    env.writeFile(other + "/Applications/Solo.app/Contents/Info.plist", xmlInfo({{"CFBundleName", "Solo"}}));
    env.writeFile(other + "/Library/Caches/Solo/x", "x");
    const auto report = LocalUninstallPreview::snapshot(other);
    ASSERT_EQ(report.entries().size(), 1);
    EXPECT_EQ(report.entries().at(0).source, QStringLiteral("User Apps · 1 leftover"));
    // Leftover paths are built from the scanned home, not the default one.
    EXPECT_EQ(report.entries().at(0).leftoverPaths, QStringList{other + "/Library/Caches/Solo"});

    // A home with neither Applications nor Library gives an empty report.
    const QString empty = env.makeDir(env.outside() + QStringLiteral("/emptyhome"));
    EXPECT_TRUE(LocalUninstallPreview::snapshot(empty).entries().isEmpty());
}

TEST_F(UninstallScan, LinkedApplicationAndLibraryFoldersAreListedThroughTheLink)
{
    // Applications and Caches kept elsewhere and linked into the home; a link inside them is
    // still not entered.
    const QString other = env.outside() + QStringLiteral("/linkedhome");
    const QString elsewhere = env.outside() + QStringLiteral("/disk");
    env.writeFile(elsewhere + "/apps/Solo.app/Contents/Info.plist",
                  xmlInfo({{"CFBundleName", "Solo"}, {"CFBundleIdentifier", "com.example.solo"}}));
    env.writeFile(elsewhere + "/caches/com.example.solo/blob", QByteArray(5000, 'c'));
    env.writeFile(elsewhere + "/outside-caches/com.example.solo.deep/x", "x");
    // A link inside the linked Caches folder; its target holds an item named after the identifier
    // with a suffix, which must not be listed.
    QFile::link(elsewhere + "/outside-caches", elsewhere + "/caches/linked");
    env.makeDir(other + "/Library");
    ASSERT_TRUE(QFile::link(elsewhere + "/apps", other + "/Applications"));
    ASSERT_TRUE(QFile::link(elsewhere + "/caches", other + "/Library/Caches"));

    const auto report = LocalUninstallPreview::snapshot(other);
    ASSERT_EQ(report.entries().size(), 1);
    const auto& solo = report.entries().at(0);
    // The path keeps the linked location under the home rather than the resolved location.
    EXPECT_EQ(solo.path, other + QStringLiteral("/Applications/Solo.app"));
    EXPECT_EQ(solo.id, solo.path);
    EXPECT_EQ(solo.leftoverPaths, QStringList{other + QStringLiteral("/Library/Caches/com.example.solo")});
    // Only the blob under the identifier folder counts towards the leftover size.
    EXPECT_EQ(solo.leftoverSizeText, SizeText::bytes(sizeOnDisk(elsewhere + "/caches/com.example.solo/blob")));

    // A link to something that is not a folder lists nothing.
    const QString broken = env.outside() + QStringLiteral("/brokenhome");
    env.makeDir(broken);
    // The link target does not exist, so Applications is a dangling link.
    QFile::link(elsewhere + "/missing", broken + "/Applications");
    EXPECT_TRUE(LocalUninstallPreview::snapshot(broken).entries().isEmpty());
}

TEST_F(UninstallScan, ServiceScansTheCurrentHome)
{
    // Compared entry by entry in order, so the service must give the same entries in the same
    // order as a direct scan of env.home().
    const UninstallPreviewReport fromService = UninstallPreviewService::snapshot().result();
    const UninstallPreviewReport direct = LocalUninstallPreview::snapshot(env.home());
    ASSERT_EQ(fromService.entries().size(), direct.entries().size());
    for (qsizetype i = 0; i < direct.entries().size(); ++i) {
        auto a = fromService.entries().at(i);
        auto b = direct.entries().at(i);
        a.lastOpened = b.lastOpened = std::nullopt; // reading a bundle may move its access time
        EXPECT_EQ(a, b);
    }
}

// appMetadata reads the bundle's Info.plist and returns the name and optional identifier; any
// failure gives a default AppMetadata.
TEST(UninstallMetadata, InfoPlistInBothFormsAndBroken)
{
    TestEnv env;
    struct Case {
        const char* label;
        QByteArray plist;
        LocalUninstallPreview::AppMetadata expected;
    };
    // Name priority shown here: the display name, then CFBundleName, then the executable key. An
    // empty display name is kept as the name, giving "" rather than "N".
    const QList<Case> cases = {
        {"xml",
         fixture("Info-full.xml.plist"),
         {QStringLiteral("Binary Viewer"), QStringLiteral("com.example.binaryviewer")}},
        {"binary",
         fixture("Info-full.binary.plist"),
         {QStringLiteral("Binary Viewer"), QStringLiteral("com.example.binaryviewer")}},
        {"number as display name", fixture("Info-numbername.binary.plist"), {QStringLiteral("Foo"), std::nullopt}},
        {"executable only", xmlInfo({{"CFBundleExecutable", "Exec"}}), {QStringLiteral("Exec"), std::nullopt}},
        {"empty display name",
         xmlInfo({{"CFBundleDisplayName", ""}, {"CFBundleName", "N"}}),
         {QString(""), std::nullopt}},
        {"top-level array", fixture("Info-toparray.binary.plist"), {}},
        {"truncated binary", fixture("Info-full.binary.plist").left(100), {}},
        {"garbage", "garbage", {}},
    };
    for (const Case& c : cases) {
        const QString app = env.outside() + QStringLiteral("/Case.app");
        // Every case writes to the same bundle path, each write replacing the previous plist.
        env.writeFile(app + "/Contents/Info.plist", c.plist);
        EXPECT_EQ(LocalUninstallPreview::appMetadata(app), c.expected) << c.label;
    }
    EXPECT_EQ(LocalUninstallPreview::appMetadata(env.outside() + QStringLiteral("/Missing.app")),
              LocalUninstallPreview::AppMetadata{});
    const QString piped = env.makeDir(env.outside() + QStringLiteral("/Piped.app/Contents"));
    // A FIFO in place of Info.plist. Opening a FIFO for reading blocks until a writer appears, so
    // this case would hang if appMetadata opened it like a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + "/Info.plist").constData(), 0644), 0);
    EXPECT_EQ(LocalUninstallPreview::appMetadata(env.outside() + QStringLiteral("/Piped.app")),
              LocalUninstallPreview::AppMetadata{});
}

TEST(UninstallMetadata, LastUsedDateFromTheMetadataToolOutput)
{
    const auto read = [](const QString& name) { return LocalUninstallPreview::parseLastUsedDate(fixture(name)); };
    // The parsed times are compared as UTC values.
    EXPECT_EQ(read("mdls-date.txt"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 33), QTimeZone::utc()));
    EXPECT_EQ(read("mdls-offset.txt"), QDateTime(QDate(2023, 12, 1), QTime(1, 29, 59), QTimeZone::utc()));
    EXPECT_FALSE(read("mdls-null.txt").has_value());
    // Rejected inputs include blank text, a date without a time, month 13, a time without an
    // offset, trailing words after the offset, and bytes that are not text.
    for (const QByteArray& text :
         {QByteArray(""), QByteArray("  \n"), QByteArray("2024-03-05"), QByteArray("2024-13-05 14:07:33 +0000"),
          QByteArray("2024-03-05 14:07:33"), QByteArray("2024-03-05 14:07:33 +0000 extra"), QByteArray("\xff\xfe")}) {
        EXPECT_FALSE(LocalUninstallPreview::parseLastUsedDate(text).has_value()) << text.toStdString();
    }
}
