/*
 * Checks the clean engine against a Linux home laid out by LinuxHome, with the place catalogue
 * switched to the Linux desktop one for each test. The preview test reduces every row of a
 * LocalCleanPreview snapshot to its section, a short path and its status, and compares the whole
 * list with an expected table. It then checks each cleanable row's size note against du over the
 * same folder. The clean test works out from the fixture's snapshot which files a clean may take,
 * runs LocalCleanExecutor on the preview's report and compares snapshots. Two more tests check
 * that macOS places are neither listed nor offered, and that folders named like macOS packages are
 * measured as plain folders.
 */
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "base/ByteCountFormat.h"
#include "base/PlaceCatalogue.h"
#include "tests/support/LinuxHome.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace roror;
using roror::test::duBytes;
using roror::test::LinuxHome;
using roror::test::TestEnv;
using Status = CleanPreviewEntryStatus;

namespace {

// One preview row cut down to what the expected table names, so a whole report compares with a
// single EXPECT_EQ; the defaulted == compares all three fields.
struct Listed {
    QString section;
    QString path; // below the home ("~/..."), or the crash folder ("crash/...")
    Status status;

    bool operator==(const Listed&) const = default;
};

// Lets gtest print a mismatching row as {section | path | status} when the list comparison fails.
std::ostream& operator<<(std::ostream& os, const Listed& row)
{
    return os << "{" << row.section.toStdString() << " | " << row.path.toStdString() << " | "
              << toRaw(row.status).toStdString() << "}";
}

class LinuxCleanPlaces : public ::testing::Test {
protected:
    // The catalogue is chosen through a free function, not held by the fixture, so TearDown
    // switches back to the macOS catalogue before the next test in the binary runs.
    void SetUp() override { setPlaceCatalogue(PlaceCatalogue::linuxDesktop); }
    void TearDown() override { setPlaceCatalogue(PlaceCatalogue::macOS); }

    // Turns an absolute path into the short form the expected table uses, trying the crash folder
    // before the home. With home /h, /h/.cache/pip becomes ~/.cache/pip, while /h-old/x stays as
    // it is because the prefix must end in a slash.
    QString shown(const QString& path) const
    {
        if (path.startsWith(fixture.crashFolder() + "/"))
            return "crash/" + path.mid(fixture.crashFolder().size() + 1);
        return path.startsWith(env.home() + "/") ? "~/" + path.mid(env.home().size() + 1) : path;
    }

    TestEnv env;
    // Built from env, so env has to be declared above it: members are initialised in declaration
    // order.
    LinuxHome fixture{env};
};

// Section titles exactly as the preview names them; the one-letter names keep the expected table
// below readable.
const QString C = QStringLiteral("User essentials");
const QString B = QStringLiteral("Browsers");
const QString D = QStringLiteral("Developer tools");
const QString R = QStringLiteral("Diagnostics and crash reports");
const QString T = QStringLiteral("Trash");

} // namespace

TEST_F(LinuxCleanPlaces, PreviewListsEachLinuxRowSizedAsDuSizesItsFolders)
{
    const QString h = env.home();
    // The crash report's name carries the running user's id, so its expected row is built at run
    // time, in the crash/ form that shown() gives it.
    const QString crash = "crash/_usr_bin_gedit." + QString::number(::getuid()) + ".crash";
    // The lambda hands the preview the fixture's set of running processes; the skipped Chromium
    // row below comes from it.
    const CleanPreviewReport report = LocalCleanPreview::snapshot(h, [] { return LinuxHome::running(); });

    QList<Listed> listed;
    // A skipped row whose path is not absolute carries a message in place of a path, so it is kept
    // word for word; every other path goes through shown().
    for (const auto& entry : report.entries)
        listed.append({entry.section,
                       entry.status == Status::skipped && !entry.path.startsWith('/') ? entry.path : shown(entry.path),
                       entry.status});
    // Rows come section by section and, within a section, in the catalogue's order. Only the
    // running browser's cache and the Cargo cache are skipped, the latter because its folder is
    // reached through a link leading out of the home.
    const QList<Listed> expected = {
        {C, "~/.cache", Status::cleanable},
        {C, "~/.var/app/com.brave.Browser/cache", Status::cleanable},
        {C, "~/.var/app/org.gnome.Maps/cache", Status::cleanable},
        {C, "~/.xsession-errors", Status::cleanable},
        {C, "~/.xsession-errors.old", Status::cleanable},
        {C, "~/.local/share/xorg/Xorg.0.log", Status::cleanable},
        {C, "~/.local/share/xorg/Xorg.0.log.old", Status::cleanable},
        {B, "~/.cache/google-chrome", Status::cleanable},
        {B, "~/.config/google-chrome/Default/Service Worker/CacheStorage", Status::cleanable},
        {B, "~/.config/google-chrome/Default/Code Cache", Status::cleanable},
        {B, "~/.config/google-chrome/Profile 1/Code Cache", Status::cleanable},
        {B, "Chromium is running, cache cleanup skipped", Status::skipped},
        {B, "~/.var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser", Status::cleanable},
        {B, "~/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Code Cache", Status::cleanable},
        {B, "~/.cache/mozilla/firefox", Status::cleanable},
        {D, "~/.npm", Status::cleanable},
        {D, "~/.cache/yarn", Status::cleanable},
        {D, "~/.yarn/berry/cache", Status::cleanable},
        {D, "~/.local/share/pnpm/store", Status::cleanable},
        {D, "~/.cache/pip", Status::cleanable},
        {D, "~/.cache/go-build", Status::cleanable},
        {D, "~/.cargo/registry/cache", Status::skipped},
        {R, crash, Status::cleanable},
        {R, "~/.mozilla/firefox/Crash Reports/submitted", Status::cleanable},
        {R, "~/.config/google-chrome/Crash Reports/pending", Status::cleanable},
        {T, "~/.local/share/Trash", Status::cleanable},
    };
    EXPECT_EQ(listed, expected);

    // Each size is du's over the same folder, less what the defaults protect and the running
    // browser keeps.
    const QStringList keptInCaches
        = {h + "/.cache/huggingface", h + "/.cache/torch",         h + "/.cache/pypoetry/virtualenvs",
           h + "/.cache/JetBrains",   h + "/.cache/ms-playwright", h + "/.cache/chromium"};
    // Only cleanable rows carry a size note, so the others are passed over.
    for (const auto& entry : report.entries) {
        if (entry.status != Status::cleanable)
            continue;
        // Only the ~/.cache row holds protected or in-use folders, so du leaves those out for that
        // row alone; every other row is measured whole.
        const QStringList leftOut = entry.path == h + "/.cache" ? keptInCaches : QStringList();
        const quint64 du = duBytes(entry.path, leftOut);
        // Stops on an empty folder, where a zero size would make the note check below meaningless.
        ASSERT_GT(du, 0u) << entry.path.toStdString();
        const QString note = entry.note.value_or(QString());
        // The note reads like "<size>, <count> items", so the du size, formatted the same way and
        // followed by a comma, must appear in it.
        EXPECT_TRUE(note.contains(formatByteCount(static_cast<qint64>(du)) + ", "))
            << shown(entry.path).toStdString() << ": " << note.toStdString() << " against du " << du;
    }
    // The Cargo row names the link that leads out of the home.
    const auto cargo = std::find_if(report.entries.begin(), report.entries.end(),
                                    [&](const auto& e) { return e.path == h + "/.cargo/registry/cache"; });
    // The Cargo row must exist before its note can be read.
    ASSERT_NE(cargo, report.entries.end());
    EXPECT_TRUE(cargo->note.value_or(QString()).contains(h + "/.cargo"))
        << cargo->note.value_or(QString()).toStdString();
}

TEST_F(LinuxCleanPlaces, CleanRemovesWhatThePreviewListedAndKeepsTheRest)
{
    const QString h = env.home();
    const CleanPreviewReport report = LocalCleanPreview::snapshot(h, [] { return LinuxHome::running(); });
    QStringList listed;
    for (const auto& entry : report.entries) {
        if (entry.status == Status::cleanable)
            listed.append(entry.path);
    }
    // An empty list would let the clean remove nothing and still match the expected snapshot.
    ASSERT_FALSE(listed.isEmpty());

    // What the clean may take: every file below a listed entry (or the entry itself), but what the
    // defaults protect and the running browser's caches.
    const QStringList kept
        = {h + "/.cache/huggingface", h + "/.cache/torch",         h + "/.cache/pypoetry/virtualenvs",
           h + "/.cache/JetBrains",   h + "/.cache/ms-playwright", h + "/.cache/chromium",
           h + "/.config/chromium"};
    // A path is inside a folder when it equals it or lies below it; the slash keeps ~/.cache-old
    // from counting as inside ~/.cache.
    const auto inside
        = [](const QString& path, const QString& folder) { return path == folder || path.startsWith(folder + "/"); };
    const QString root = fixture.root();
    // Each snapshot line is a path, a tab and a size, e.g.
    // /home/tester/.local/state/less/history\t300, so the path is the part before the tab with the
    // fixture's root put in front.
    QStringList expected = fixture.snapshot();
    // Drops every line the clean is allowed to take, leaving what must remain after it.
    expected.removeIf([&](const QString& line) {
        const QString path = root + line.left(line.indexOf('\t'));
        return std::any_of(listed.begin(), listed.end(), [&](const QString& l) { return inside(path, l); })
            && std::none_of(kept.begin(), kept.end(), [&](const QString& k) { return inside(path, k); });
    });

    const LocalCleanResult result
        = LocalCleanExecutor::clean(report, CleanPlaces::allowedRoots(h), LinuxHome::running());
    EXPECT_EQ(result.failedCount, 0) << (result.failures.isEmpty() ? "" : result.failures.first().path.toStdString());
    EXPECT_FALSE(result.errorDescription.has_value());
    // Whole snapshots are compared as text so a failure shows every line that differs.
    EXPECT_EQ(fixture.snapshot().join('\n').toStdString(), expected.join('\n').toStdString());
    // The link out of the home and what it leads to stay; so does another user's crash report.
    EXPECT_TRUE(QFileInfo(h + "/.cargo").isSymLink());
    // These lines must still be in the expected list, showing the link's target, a file outside
    // any entry and the kept folders were not counted among what the clean may take.
    EXPECT_TRUE(expected.contains("/outside/cargo/registry/cache/index.crates.io-6f17/serde-1.0.0.crate\t7500"));
    EXPECT_TRUE(expected.contains("/home/tester/.local/state/less/history\t300"));
    EXPECT_TRUE(expected.contains("/home/tester/.cache/huggingface/hub/models--org--model/blobs/weights\t90000"));
    EXPECT_TRUE(expected.contains("/home/tester/.cache/chromium/Default/Cache/Cache_Data/f_000003\t18000"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(QFileInfo::exists(fixture.crashFolder() + "/_usr_sbin_cupsd.0.crash"));
    }
    // A second look finds nothing left to free.
    const CleanPreviewReport after = LocalCleanPreview::snapshot(h, [] { return LinuxHome::running(); });
    for (const auto& entry : after.entries) {
        if (entry.status == Status::cleanable) {
            // byteCount reads the figure back out of the note; zero means the second preview found
            // nothing left to free in that row.
            EXPECT_EQ(LocalCleanPreview::byteCount(entry.note), 0u) << entry.path.toStdString();
        }
    }
}

TEST_F(LinuxCleanPlaces, MacPlacesAreNotLookedAtOnLinux)
{
    const QString h = env.home();
    // Mac places on a Linux home are not looked at.
    env.writeFile("Library/Caches/com.example/a", QByteArray(4000, 'a'));
    env.writeFile("Library/Saved Application State/x.savedState/w", QByteArray(4000, 'a'));
    // No process is running here, so no browser row is skipped for that reason.
    const CleanPreviewReport report = LocalCleanPreview::snapshot(h, [] { return QSet<QString>(); });
    for (const auto& entry : report.entries)
        EXPECT_FALSE(entry.path.contains("/Library/")) << entry.path.toStdString();
    // None of the three location tables may offer a macOS-only row on Linux.
    for (const auto& rows : {LocalCleanPreview::userEssentialLocations(), LocalCleanPreview::diagnosticsLocations(),
                             LocalCleanPreview::developerLocations()}) {
        for (const auto& row : rows) {
            EXPECT_NE(row.labelEn, "Saved app states");
            EXPECT_NE(row.labelEn, "Web temporary storage");
            EXPECT_NE(row.labelEn, "Old update logs");
            EXPECT_FALSE(row.labelEn.startsWith("Xcode"));
        }
    }
}

// Linux has no folders that show as one file: a cache folder named like a macOS package is entered
// and measured as any other folder, as the clean empties it.
TEST_F(LinuxCleanPlaces, FoldersNamedLikeMacPackagesAreEnteredAndMeasured)
{
    const QString h = env.home();
    // Takes a fresh preview on each call and returns the note of the ~/.cache row, or an empty
    // string when that row is absent.
    const auto cacheNote = [&] {
        const CleanPreviewReport report = LocalCleanPreview::snapshot(h, [] { return LinuxHome::running(); });
        for (const CleanPreviewReport::Entry& entry : report.entries) {
            if (entry.path == h + "/.cache")
                return entry.note.value_or(QString());
        }
        return QString();
    };
    // The caches hold these folders alone.
    ASSERT_TRUE(QDir(h + "/.cache").removeRecursively());
    const QStringList names = {"com.example.app", "Helper.bundle", "Sync.plugin",  "Tool.framework",
                               "old.pkg",         "Notes.rtfd",    "Viewer.docset"};
    for (const QString& name : names)
        env.writeFile(".cache/" + name + "/inner/data.bin", QByteArray(6000, 'p'));
    const QString note = cacheNote();
    // Each name adds three items, its folder, inner and data.bin, so the seven names give 21; the
    // size is du over the whole ~/.cache.
    const QString expected = formatByteCount(static_cast<qint64>(duBytes(h + "/.cache"))) + ", "
        + QString::number(3 * names.size()) + " items";
    EXPECT_TRUE(note.endsWith(expected)) << note.toStdString() << " against " << expected.toStdString();
}
