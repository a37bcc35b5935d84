/*
 * Tests LocalAnalysis::snapshot on trees built for each test under the fixture's TestEnv folders.
 * The tests check ordering by size, totals, bundles counted as units, hidden items, links, the
 * protected home folders, the cut at listLimit and skipped shares. referenceWalk is a
 * single-threaded transcription on roror::walkFolder, and whole reports from snapshot on 1 to 32
 * workers are compared to it with operator==, so any difference in order or content fails. Helpers
 * make sparse files and folders, look entries up by name, and build generated, wide and deeply
 * nested trees; some tests run under a lowered limit of open files.
 */
#include "core/engines/analysis/LocalAnalysis.h"

#include "base/FolderWalker.h"
#include "base/StandardPath.h"
#include "tests/support/DeepTree.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

using roror::AnalysisReport;
namespace LocalAnalysis = roror::LocalAnalysis;

namespace {

// Decimal gigabyte, so 3 * GB is exactly 3,000,000,000, the value the reports must give back for
// the sparse files made with it.
constexpr qint64 GB = 1000LL * 1000 * 1000;

// A file of `size` logical bytes; large ones stay sparse, so gigabytes cost nothing.
QString makeFile(const QString& path, qint64 size)
{
    // Creates the missing parents first, so a path such as root/Caches/a/blob can be made in one
    // call; a failed mkpath shows up as the failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value;
    // a failure marks the test failed and goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // The size set here is the logical size the analysis must report, with no data written.
    EXPECT_TRUE(file.resize(size));
    return path;
}

// Returns the path so a folder can be made and named in one expression.
QString makeFolder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

QStringList names(const QList<AnalysisReport::Entry>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.name.value_or(QStringLiteral("<none>")));
    return result;
}

// Returns a pointer into `entries`, valid only while that list lives unchanged, or nullptr when no
// entry has the name; callers that dereference without a check rely on the entry being listed.
const AnalysisReport::Entry* findEntry(const QList<AnalysisReport::Entry>& entries, const QString& name)
{
    for (const auto& entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// An entry without a path counts as an empty string, so it never matches a non-empty piece.
bool anyPathContains(const QList<AnalysisReport::Entry>& entries, const QString& piece)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const AnalysisReport::Entry& e) { return e.path.value_or(QString()).contains(piece); });
}

// A plain single-threaded transcription of the walk on the shared depth-first walker: the listing
// seeds the top-level records, bundles are summed separately, every other regular file with a size
// is a large-file candidate in walk order, and both lists are sorted stably and cut. Equal-sized top-level
// entries keep the listing order.
AnalysisReport referenceWalk(const QString& rootPath)
{
    // Totals start at 0 and not unset, which is exactly what a missing root must give back.
    AnalysisReport report;
    report.path = rootPath;
    report.overview = false;
    report.totalSize = 0;
    report.totalFiles = 0;
    // Standardizing removes trailing slashes, "." and "..", so the home comparison and the prefix
    // below work for any spelling of the root, while report.path keeps the spelling given.
    const QString root = roror::standardizedPath(rootPath);
    if (!QFileInfo::exists(root))
        return report;

    QSet<QString> protectedPaths;
    const QString home = roror::standardizedPath(QDir::homePath());
    // The personal folders are left out only when the root is the home folder itself; rooted at
    // Library, Mobile Documents is walked.
    if (root == home) {
        for (const char* relative : {"Desktop", "Documents", "Downloads", "Library/Mobile Documents"})
            protectedPaths.insert(home + QLatin1Char('/') + QString::fromUtf8(relative));
    }

    QList<AnalysisReport::Entry> records;
    QHash<QString, qsizetype> recordIndex;
    QList<AnalysisReport::Entry> large;
    qint64 totalSize = 0;
    qint64 totalFiles = 0;
    // The trailing slash keeps "/r" from matching "/rx/..." and avoids a double slash when the
    // root is "/".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');

    // Credits bytes to the top-level child holding the path: with prefix "/r/" and path
    // "/r/Caches/a/blob", `first` is "Caches" and the record of "/r/Caches" grows. A child that
    // has no record gets nothing.
    auto addToTopLevel = [&](const QString& path, qint64 bytes) {
        if (!path.startsWith(prefix))
            return;
        const QString first = path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        const auto it = recordIndex.find(prefix + first);
        if (it != recordIndex.end())
            records[*it].size = *records[*it].size + bytes;
    };

    roror::WalkOptions options;
    options.skipHidden = true;
    roror::walkFolder(root, options, [&](const roror::WalkEntry& item) {
        // Checked before recording, so a protected folder never becomes a record, and
        // SkipDescendants keeps its files out of every total.
        if (protectedPaths.contains(item.path))
            return roror::WalkAction::SkipDescendants;
        // The index of the record is its position before the append; sorting later reorders
        // records, but the index is used only during the walk.
        if (item.depth == 1) {
            recordIndex.insert(item.path, records.size());
            records.append({item.name, item.path, 0, item.info.isDirectory});
        }
        // Lower-cased, so "Tool.APP" counts as a bundle; other package extensions such as
        // photoslibrary are walked like folders.
        const QString extension = roror::pathExtension(item.name).toLower();
        if (item.info.isDirectory
            && (extension == QLatin1String("app") || extension == QLatin1String("framework")
                || extension == QLatin1String("xcarchive"))) {
            // The bundle is summed by its own walk that also skips hidden items: Tool.APP gives
            // 5000 + 9000 + 100 = 14100, with its .hidden-cache left out and the inner framework
            // counted only inside it.
            qint64 bytes = 0;
            qint64 files = 0;
            roror::WalkOptions inside;
            inside.skipHidden = true;
            roror::walkFolder(item.path, inside, [&](const roror::WalkEntry& inner) {
                if (inner.info.isRegularFile) {
                    bytes += inner.info.logicalSize;
                    ++files;
                }
                return roror::WalkAction::Continue;
            });
            totalSize += bytes;
            totalFiles += files;
            // For a bundle at depth 1 the path is the record itself, which was appended just
            // above, so its size becomes the bundle sum.
            addToTopLevel(item.path, bytes);
            // Files inside a bundle never become large-file candidates, since the outer walk does
            // not enter it.
            return roror::WalkAction::SkipDescendants;
        }
        // Only regular files count: links, folders and pipes add nothing, which keeps a link to a
        // 5 GB file at size 0.
        if (item.info.isRegularFile) {
            totalSize += item.info.logicalSize;
            ++totalFiles;
            addToTopLevel(item.path, item.info.logicalSize);
            // Empty files still count in totalFiles but are never large-file candidates.
            if (item.info.logicalSize > 0)
                large.append({item.name, item.path, item.info.logicalSize, false});
        }
        return roror::WalkAction::Continue;
    });

    // Descending by size; with std::stable_sort, equal sizes keep walk order, so the cut below
    // keeps the ones met first.
    const auto bySize = [](const AnalysisReport::Entry& a, const AnalysisReport::Entry& b) {
        return a.size.value_or(0) > b.size.value_or(0);
    };
    std::stable_sort(records.begin(), records.end(), bySize);
    std::stable_sort(large.begin(), large.end(), bySize);
    // mid returns the whole list when it is shorter than listLimit.
    report.entries = records.mid(0, LocalAnalysis::listLimit);
    report.largeFiles = large.mid(0, LocalAnalysis::listLimit);
    report.totalSize = totalSize;
    report.totalFiles = totalFiles;
    return report;
}

// Each test gets a fresh TestEnv; its home() and outside() folders are where the trees are built.
class LocalAnalysisTest : public ::testing::Test {
protected:
    roror::test::TestEnv env;
};

TEST_F(LocalAnalysisTest, LargestChildrenComeFirstAndCountInTheTotals)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    makeFile(root + QStringLiteral("/Logs/system.log"), 1 * GB);
    // Caches gets 2 GB here plus 1 GB from b.bin, so it sorts above Logs at 1 GB.
    makeFile(root + QStringLiteral("/Caches/a/blob"), 2 * GB);
    makeFile(root + QStringLiteral("/Caches/b.bin"), 1 * GB);
    makeFile(root + QStringLiteral("/note.txt"), 10);

    const AnalysisReport report = LocalAnalysis::snapshot(root);

    ASSERT_EQ(report.entries.size(), 3);
    EXPECT_EQ(names(report.entries), (QStringList{"Caches", "Logs", "note.txt"}));
    EXPECT_EQ(report.entries[0].size, 3 * GB);
    EXPECT_EQ(report.entries[0].isDirectory, true);
    EXPECT_EQ(report.entries[0].path, root + QStringLiteral("/Caches"));
    EXPECT_EQ(report.entries[1].size, 1 * GB);
    EXPECT_EQ(report.entries[1].isDirectory, true);
    EXPECT_EQ(report.entries[2].isDirectory, false);
    EXPECT_EQ(report.totalSize, 4 * GB + 10);
    EXPECT_EQ(report.totalFiles, 4);
    EXPECT_EQ(report.overview, false);
    EXPECT_EQ(report.path, root);
    // Every file of a size is listed, the 10-byte note last; the 1 GB files tie, so only the first
    // and last places are checked.
    ASSERT_EQ(report.largeFiles.size(), 4);
    EXPECT_EQ(report.largeFiles[0].path, root + QStringLiteral("/Caches/a/blob"));
    EXPECT_EQ(report.largeFiles[0].name, QStringLiteral("blob"));
    EXPECT_EQ(report.largeFiles[0].isDirectory, false);
    EXPECT_EQ(report.largeFiles[3].name, QStringLiteral("note.txt"));
}

// Empty files are counted but are no large files: a folder of thousands of them lists only the
// files with a size, however few, and an all-empty folder lists none.
TEST_F(LocalAnalysisTest, LargeFilesHaveASize)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    // 3000 empty files, plus one.bin and some.log below, give the 3002 counted.
    for (int i = 0; i < 3000; ++i)
        makeFile(root + QStringLiteral("/empty/%1").arg(i), 0);
    makeFile(root + QStringLiteral("/empty/one.bin"), 1);
    makeFile(root + QStringLiteral("/some.log"), 4096);

    AnalysisReport report = LocalAnalysis::snapshot(root);
    EXPECT_EQ(report.totalFiles, 3002);
    // some.log at 4096 bytes comes before one.bin at 1 byte; none of the empty files is listed.
    EXPECT_EQ(names(report.largeFiles), (QStringList{"some.log", "one.bin"}));

    QFile::remove(root + QStringLiteral("/empty/one.bin"));
    QFile::remove(root + QStringLiteral("/some.log"));
    report = LocalAnalysis::snapshot(root);
    EXPECT_EQ(report.totalFiles, 3000);
    EXPECT_TRUE(report.largeFiles.isEmpty()) << names(report.largeFiles).join(' ').toStdString();
}

TEST_F(LocalAnalysisTest, HomeRootLeavesOutThePersonalFolders)
{
    // Only Library/Caches at 50 bytes and Music at 20 bytes should count, for a total of 70 from
    // two files.
    const QString home = env.home();
    makeFile(home + QStringLiteral("/Desktop/shot.png"), 900);
    makeFile(home + QStringLiteral("/Documents/report.pdf"), 800);
    makeFile(home + QStringLiteral("/Downloads/setup.bin"), 700);
    makeFile(home + QStringLiteral("/Library/Mobile Documents/cloud.doc"), 600);
    makeFile(home + QStringLiteral("/Library/Caches/cache.db"), 50);
    makeFile(home + QStringLiteral("/Music/song.mp3"), 20);

    // The trailing slash and a ".." detour still name the home folder.
    for (const QString& rootPath : {home, home + QStringLiteral("/"), home + QStringLiteral("/Music/..")}) {
        // The loop itself sits on a line above that cannot carry a comment; each spelling runs
        // under its own trace.
        SCOPED_TRACE(rootPath.toStdString());
        const AnalysisReport report = LocalAnalysis::snapshot(rootPath);
        EXPECT_EQ(report.path, rootPath);
        QStringList listed = names(report.entries);
        listed.sort();
        // Library stays listed though its Mobile Documents is skipped; Desktop, Documents and
        // Downloads are gone.
        EXPECT_EQ(listed, (QStringList{"Library", "Music"}));
        EXPECT_EQ(findEntry(report.entries, QStringLiteral("Library"))->size, 50);
        EXPECT_EQ(findEntry(report.entries, QStringLiteral("Library"))->path, home + QStringLiteral("/Library"));
        EXPECT_EQ(report.totalSize, 70);
        EXPECT_EQ(report.totalFiles, 2);
        EXPECT_EQ(names(report.largeFiles), (QStringList{"cache.db", "song.mp3"}));
    }
}

TEST_F(LocalAnalysisTest, LibraryRootWalksMobileDocuments)
{
    const QString library = env.home() + QStringLiteral("/Library");
    makeFile(library + QStringLiteral("/Mobile Documents/cloud.doc"), 600);
    makeFile(library + QStringLiteral("/Caches/cache.db"), 50);

    const AnalysisReport report = LocalAnalysis::snapshot(library);

    // Mobile Documents (600) comes before Caches (50) here, since the root is not the home folder.
    EXPECT_EQ(names(report.entries), (QStringList{"Mobile Documents", "Caches"}));
    EXPECT_EQ(report.entries[0].size, 600);
    EXPECT_EQ(report.totalSize, 650);
    EXPECT_EQ(names(report.largeFiles), (QStringList{"cloud.doc", "cache.db"}));
}

TEST_F(LocalAnalysisTest, BundlesCountAsUnitsAndOtherPackagesAreWalked)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    // Tool.APP has three visible files (5000 + 9000 + 100), one of them inside a nested framework.
    makeFile(root + QStringLiteral("/Tool.APP/Contents/MacOS/tool"), 5000);
    makeFile(root + QStringLiteral("/Tool.APP/Contents/Resources/big.dat"), 9000);
    makeFile(root + QStringLiteral("/Tool.APP/Contents/Frameworks/Inner.framework/lib"), 100);
    makeFile(root + QStringLiteral("/Tool.APP/Contents/.hidden-cache"), 7777);
    // Apps gets 4000 from the archive as a unit plus 1 from readme.txt, for 4001.
    makeFile(root + QStringLiteral("/Apps/Deep.xcarchive/Products/app.bin"), 4000);
    makeFile(root + QStringLiteral("/Apps/readme.txt"), 1);
    makeFile(root + QStringLiteral("/Pictures.photoslibrary/originals/img.heic"), 3000);
    makeFile(root + QStringLiteral("/small.txt"), 2);

    const AnalysisReport report = LocalAnalysis::snapshot(root);

    const auto* tool = findEntry(report.entries, QStringLiteral("Tool.APP"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size, 14100);
    EXPECT_EQ(tool->isDirectory, true);
    EXPECT_EQ(findEntry(report.entries, QStringLiteral("Apps"))->size, 4001);
    EXPECT_EQ(findEntry(report.entries, QStringLiteral("Pictures.photoslibrary"))->size, 3000);
    EXPECT_EQ(report.totalSize, 14100 + 4001 + 3000 + 2);
    // Files counted: 3 in Tool.APP (hidden left out), 2 in Apps, 1 in the photo library, 1 loose.
    EXPECT_EQ(report.totalFiles, 3 + 2 + 1 + 1);
    // Files inside the two bundles are missing; the photo library is walked, so img.heic is
    // listed.
    EXPECT_EQ(names(report.largeFiles), (QStringList{"img.heic", "small.txt", "readme.txt"}));
    EXPECT_FALSE(anyPathContains(report.largeFiles, QStringLiteral(".APP")));
    EXPECT_FALSE(anyPathContains(report.largeFiles, QStringLiteral(".xcarchive")));
}

TEST_F(LocalAnalysisTest, HiddenItemsCountNowhere)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    // Hidden files and folders at any depth add nothing, so only visible.txt counts.
    makeFile(root + QStringLiteral("/.secret"), 5000);
    makeFile(root + QStringLiteral("/.git/objects/pack.bin"), 9000);
    makeFile(root + QStringLiteral("/Work/.DS_Store"), 6000);
    makeFile(root + QStringLiteral("/Work/.cache/blob"), 6000);
    makeFile(root + QStringLiteral("/Work/visible.txt"), 10);

    const AnalysisReport report = LocalAnalysis::snapshot(root);

    EXPECT_EQ(names(report.entries), QStringList{"Work"});
    EXPECT_EQ(report.entries[0].size, 10);
    EXPECT_EQ(report.totalSize, 10);
    EXPECT_EQ(report.totalFiles, 1);
    EXPECT_EQ(names(report.largeFiles), QStringList{"visible.txt"});
}

TEST_F(LocalAnalysisTest, LinksAddNothingAndEmptyFoldersStayListed)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    const QString elsewhere = makeFolder(env.outside() + QStringLiteral("/elsewhere"));
    makeFile(elsewhere + QStringLiteral("/huge.bin"), 5 * GB);
    makeFolder(root + QStringLiteral("/Empty"));
    makeFile(root + QStringLiteral("/Data/file"), 3);
    // A link to a folder holding 5 GB, which must not be followed.
    ASSERT_TRUE(QFile::link(elsewhere, root + QStringLiteral("/Data/folder-link")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/huge.bin"), root + QStringLiteral("/file-link")));

    const AnalysisReport report = LocalAnalysis::snapshot(root);

    const auto* empty = findEntry(report.entries, QStringLiteral("Empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->isDirectory, true);
    const auto* link = findEntry(report.entries, QStringLiteral("file-link"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->size, 0);
    EXPECT_EQ(link->isDirectory, false);
    EXPECT_EQ(report.totalSize, 3);
    EXPECT_EQ(report.totalFiles, 1);
    EXPECT_EQ(names(report.largeFiles), QStringList{"file"});
}

TEST_F(LocalAnalysisTest, ListsStopAtEighty)
{
    struct Case {
        int children;
        int expected;
    };
    // Cases around listLimit: 79 and 80 are kept whole, 81 and 120 are cut to 80.
    for (const Case& c : {Case{79, 79}, Case{80, 80}, Case{81, 80}, Case{120, 80}}) {
        SCOPED_TRACE(c.children);
        QTemporaryDir dir(env.outside() + QStringLiteral("/limits-XXXXXX"));
        // Each child is one file of a distinct size, so the smallest are the ones cut.
        for (int i = 0; i < c.children; ++i)
            makeFile(dir.path() + QStringLiteral("/f%1").arg(i), 100 + i);

        const AnalysisReport report = LocalAnalysis::snapshot(dir.path());

        ASSERT_EQ(report.entries.size(), c.expected);
        ASSERT_EQ(report.largeFiles.size(), c.expected);
        EXPECT_EQ(report.totalFiles, c.children);
        // The largest child is 100 + children - 1; with 120 children, the first is 219 and the
        // last kept is 100 + 120 - 80 = 140.
        EXPECT_EQ(report.entries.first().size, 100 + c.children - 1);
        EXPECT_EQ(report.entries.last().size, 100 + c.children - c.expected);
        EXPECT_EQ(report.largeFiles.last().size, 100 + c.children - c.expected);
    }
}

TEST_F(LocalAnalysisTest, DottedRootsAreWalkedWhereTheyPoint)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    makeFolder(env.outside() + QStringLiteral("/other"));
    makeFile(root + QStringLiteral("/Sub/file"), 42);

    // Each spelling standardizes to root: a trailing slash, a detour through another folder, and
    // "." with a doubled slash.
    for (const QString& rootPath : {root + QStringLiteral("/"), env.outside() + QStringLiteral("/other/../root"),
                                    root + QStringLiteral("/./Sub/..//")}) {
        SCOPED_TRACE(rootPath.toStdString());
        const AnalysisReport report = LocalAnalysis::snapshot(rootPath);
        // report.path echoes the input as given, while entry paths are the standardized ones.
        EXPECT_EQ(report.path, rootPath);
        ASSERT_EQ(report.entries.size(), 1);
        EXPECT_EQ(report.entries[0].path, root + QStringLiteral("/Sub"));
        ASSERT_EQ(report.largeFiles.size(), 1);
        EXPECT_EQ(report.largeFiles[0].path, root + QStringLiteral("/Sub/file"));
        EXPECT_EQ(report.totalSize, 42);
    }
}

TEST_F(LocalAnalysisTest, MissingRootGivesTheEmptyReport)
{
    // A missing root with a trailing slash: the report keeps that path and nothing else.
    const QString missing = env.outside() + QStringLiteral("/nothing/here/");
    const AnalysisReport report = LocalAnalysis::snapshot(missing);

    AnalysisReport expected;
    expected.path = missing;
    expected.overview = false;
    expected.totalSize = 0;
    expected.totalFiles = 0;
    EXPECT_EQ(report, expected);
    // Totals are present and 0, not unset, for a missing root.
    EXPECT_TRUE(report.totalSize.has_value());
    EXPECT_TRUE(report.totalFiles.has_value());
}

TEST_F(LocalAnalysisTest, UnreadableFolderIsPassedOver)
{
    if (roror::test::ranUnprivileged())
        return;
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    makeFile(root + QStringLiteral("/Locked/inside"), 500);
    makeFile(root + QStringLiteral("/Open/file"), 5);
    // Empty permissions take away read and search on Locked, so its contents cannot be listed.
    QFile::setPermissions(root + QStringLiteral("/Locked"), QFileDevice::Permissions());

    const AnalysisReport report = LocalAnalysis::snapshot(root);
    // Restored right after the analysis, so the folder can be removed with the rest of the test
    // tree.
    QFile::setPermissions(root + QStringLiteral("/Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(findEntry(report.entries, QStringLiteral("Locked"))->size, 0);
    EXPECT_EQ(report.totalSize, 5);
}

// A tree shaped like a real home: several levels, many folders, few distinct sizes (so equal sizes
// decide the cut of the large-file list), bundles at several depths, hidden items and links.
void generateTree(const QString& root, int topLevel, int depth, int fanOut, int filesPerFolder)
{
    // One counter runs across all folders, so sizes and the choice of hidden files, bundles and
    // links vary through the tree.
    int counter = 0;
    std::function<void(const QString&, int)> fill = [&](const QString& folder, int level) {
        QDir().mkpath(folder);
        for (int f = 0; f < filesPerFolder; ++f) {
            ++counter;
            // Sizes take 11 values from 0 to 640 in steps of 64; counter 1 gives 37 % 11 = 4, so
            // 256 bytes, and multiples of 11 give empty files.
            makeFile(folder + QStringLiteral("/file-%1.dat").arg(counter), (counter * 37 % 11) * 64);
        }
        // The check follows the folder's files, so it tests the counter after them; the hidden
        // file is large enough to top the lists if it were counted.
        if (counter % 7 == 0)
            makeFile(folder + QStringLiteral("/.hidden-%1").arg(counter), 999999);
        if (counter % 5 == 0) {
            // The bundle file ties the largest plain size, 640, and the framework inside it is
            // hidden from the large-file list only by the bundle rule.
            makeFile(folder + QStringLiteral("/Helper%1.app/Contents/bin").arg(counter), 640);
            makeFile(folder + QStringLiteral("/Helper%1.app/Contents/Sub.framework/lib").arg(counter), 999999);
        }
        if (counter % 9 == 0)
            QFile::link(folder, folder + QStringLiteral("/loop-%1").arg(counter));
        if (level == depth)
            return;
        // Each top folder grows 1 + 3 + 9 + 27 = 40 folders for depth 4 and fan-out 3.
        for (int s = 0; s < fanOut; ++s)
            fill(folder + QStringLiteral("/d%1").arg(s), level + 1);
    };
    for (int t = 0; t < topLevel; ++t)
        fill(root + QStringLiteral("/top%1").arg(t), 1);
    makeFolder(root + QStringLiteral("/empty"));
    makeFile(root + QStringLiteral("/Loose.APP/Contents/x"), 10);
    makeFile(root + QStringLiteral("/loose-file"), 640);
}

TEST_F(LocalAnalysisTest, ParallelWalkGivesTheSameReportAsASequentialWalk)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/tree"));
    generateTree(root, 6, 4, 3, 12); // 6 * 40 = 240 folders, about 2,900 files

    const AnalysisReport reference = referenceWalk(root);
    // The reference must reach the cut of the large-file list, or the equal-size check below says
    // nothing.
    ASSERT_GT(*reference.totalFiles, 2500);
    ASSERT_EQ(reference.largeFiles.size(), LocalAnalysis::listLimit);
    // The cut falls inside a run of equal sizes, so the walk order decides which files stay.
    EXPECT_EQ(reference.largeFiles.first().size, reference.largeFiles.last().size);

    // A worker count of 1 is the sequential baseline compared with the reference.
    const AnalysisReport sequential = LocalAnalysis::snapshot(root, 1);
    EXPECT_EQ(sequential, reference);
    for (int workers : {2, 3, 8, 32}) {
        // Each worker count is run three times, since thread timing may change the order from run
        // to run.
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(workers);
            EXPECT_EQ(LocalAnalysis::snapshot(root, workers), sequential);
        }
    }
    // With no worker count given, snapshot must still give the same report.
    EXPECT_EQ(LocalAnalysis::snapshot(root), sequential);
}

// A root of thousands of files, counted in batches by every thread, with few distinct sizes so the
// cut of the list falls inside a run of equal sizes; folders, links and pipes among them.
TEST_F(LocalAnalysisTest, AWideRootListsTheSameChildrenWhateverThreadsCountThem)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/wide"));
    for (int i = 0; i < 3000; ++i)
        makeFile(root + QStringLiteral("/f%1").arg(i), (i * 37 % 5) * 512);
    for (int i = 0; i < 40; ++i)
        makeFile(root + QStringLiteral("/d%1/inner").arg(i), (i % 3) * 1024);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/f1"), root + QStringLiteral("/link")));
    // A named pipe, which is no regular file and adds nothing; mkfifo gives 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);

    const AnalysisReport reference = referenceWalk(root);
    ASSERT_EQ(reference.entries.size(), LocalAnalysis::listLimit);
    // The first and last entries tie, so which children survive the cut depends only on listing
    // order.
    EXPECT_EQ(reference.entries.first().size, reference.entries.last().size);
    for (int workers : {1, 2, 8, 32}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(LocalAnalysis::snapshot(root, workers), reference);
    }
    // With nothing of any size the list is the first children listed, the folders among them.
    const QString flat = makeFolder(env.outside() + QStringLiteral("/flat"));
    // 1000 empty files and 30 empty folders: every entry has size 0, so the 80 kept are wholly
    // decided by listing order.
    for (int i = 0; i < 1000; ++i)
        makeFile(flat + QStringLiteral("/e%1").arg(i), 0);
    for (int i = 0; i < 30; ++i)
        makeFolder(flat + QStringLiteral("/empty%1").arg(i));
    const AnalysisReport flatReference = referenceWalk(flat);
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(LocalAnalysis::snapshot(flat, workers), flatReference);
    }
}

TEST_F(LocalAnalysisTest, ParallelWalkOfTheHomeFolderMatchesTheSequentialWalk)
{
    const QString home = env.home();
    // Library and the Mobile Documents folder inside it are filled, as are the protected Documents
    // and an ordinary Projects.
    generateTree(home + QStringLiteral("/Library"), 3, 3, 3, 5);
    generateTree(home + QStringLiteral("/Documents"), 2, 2, 2, 5);
    generateTree(home + QStringLiteral("/Library/Mobile Documents"), 1, 2, 2, 5);
    generateTree(home + QStringLiteral("/Projects"), 2, 3, 2, 5);

    const AnalysisReport reference = referenceWalk(home);
    // Documents is protected under the home root, so none of its files may be listed as large.
    EXPECT_FALSE(anyPathContains(reference.largeFiles, QStringLiteral("/Documents/")));
    EXPECT_EQ(LocalAnalysis::snapshot(home, 1), reference);
    EXPECT_EQ(LocalAnalysis::snapshot(home, 8), reference);
}

TEST_F(LocalAnalysisTest, HardLinksCountOnceForEveryName)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    const QString original = makeFile(root + QStringLiteral("/A/data.bin"), 5000);
    makeFolder(root + QStringLiteral("/B"));
    // A hard link: one inode under two names; ::link gives 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(original).constData(),
                     QFile::encodeName(root + QStringLiteral("/B/same.bin")).constData()),
              0);

    const AnalysisReport report = LocalAnalysis::snapshot(root, 4);

    EXPECT_EQ(report, referenceWalk(root));
    EXPECT_EQ(report.totalFiles, 2);
    // Each name is counted in full, so the one inode of 5000 bytes adds 10000 to the total.
    EXPECT_EQ(report.totalSize, 10000);
    EXPECT_EQ(findEntry(report.entries, QStringLiteral("A"))->size, 5000);
    EXPECT_EQ(findEntry(report.entries, QStringLiteral("B"))->size, 5000);
    QStringList listed = names(report.largeFiles);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"data.bin", "same.bin"}));
}

// 700 levels of "nested-folder" plus a slash make a path of 9800 characters beyond the root.
constexpr int kNestedLevels = 700;
const char* const kNestedName = "nested-folder";

// A chain of folders whose paths pass the longest path the kernel takes whole, with a side folder
// on every level holding one file of `level * 10` bytes, and a file at the bottom. Made one level
// at a time through open folders.
bool makeNestedTree(const QString& top)
{
    // The tree is made through folder descriptors, so no full path is ever passed to the kernel; a
    // failed open leaves fd at -1 and skips the loop.
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 1; level <= kNestedLevels && fd >= 0; ++level) {
        int next = -1;
        // The next level is opened only when both folders of this level were made.
        if (::mkdirat(fd, kNestedName, 0700) == 0 && ::mkdirat(fd, "side", 0700) == 0)
            next = ::openat(fd, kNestedName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int file = side < 0 ? -1 : ::openat(side, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const bool written = file >= 0 && ::ftruncate(file, level * 10) == 0;
        // Closes this level's file, side folder and folder; only `next` stays open, so at most
        // four descriptors are open at once.
        for (int open : {file, side, fd}) {
            if (open >= 0)
                ::close(open);
        }
        // A failed write ends the chain with fd at -1, and the function gives false.
        fd = written ? next : -1;
    }
    if (fd < 0)
        return false;
    const int bottom = ::openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // One million bytes, larger than any side file (at most 7000), so it tops the large-file list.
    const bool written = bottom >= 0 && ::ftruncate(bottom, 1000000) == 0;
    if (bottom >= 0)
        ::close(bottom);
    ::close(fd);
    return written;
}

// Folders with thousands of files, in the root itself, below it and inside a bundle, with
// subfolders met between the files: their files are counted on several threads, and the report
// is the same however many there are, also when few descriptors may stay open.
TEST_F(LocalAnalysisTest, FoldersOfManyFilesGiveTheSameReportOnAnyNumberOfThreads)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/many"));
    // Sizes are (firstSize + f * 37 % 11) * 64, the remainder taken before the sum; with firstSize
    // 50 the bundle's files run from 3200 to 3840 bytes but count only inside Big.app.
    const auto fill = [](const QString& folder, int files, int firstSize) {
        for (int f = 0; f < files; ++f) {
            makeFile(folder + QStringLiteral("/f%1.dat").arg(f), (firstSize + f * 37 % 11) * 64);
            // Adds one subfolder at f = 250, 750, 1250 and so on: 3 folders for 1500 files, 6 for
            // 3000, 1 for 700 and 1 for 600.
            if (f % 500 == 250)
                makeFile(folder + QStringLiteral("/between-%1/inside.dat").arg(f), 64);
        }
        // The hidden file and the link add nothing to any total.
        makeFile(folder + QStringLiteral("/.hidden"), 999999);
        QFile::link(folder + QStringLiteral("/f0.dat"), folder + QStringLiteral("/link.dat"));
    };
    fill(root, 1500, 0);
    fill(root + QStringLiteral("/big"), 3000, 2);
    fill(root + QStringLiteral("/big/deeper"), 700, 1);
    fill(root + QStringLiteral("/Big.app/Contents"), 600, 50);
    // A chain whose levels stay open while their side folders wait, so with few descriptors
    // allowed some levels count all their files themselves.
    QString level = root + QStringLiteral("/chain");
    // Twelve levels of chain/next/next..., each with 600 files and its own between folder.
    for (int depth = 0; depth < 12; ++depth) {
        fill(level, 600, depth % 3);
        level += QStringLiteral("/next");
    }

    const AnalysisReport reference = referenceWalk(root);
    // The subfolder counts follow from the step above: 3 + 6 + 1 + 1 + 12 = 23 inside.dat files.
    ASSERT_EQ(reference.totalFiles, 1500 + 3000 + 700 + 600 + 12 * 600 + (3 + 6 + 1 + 1 + 12)); // one per subfolder
    ASSERT_EQ(reference.largeFiles.size(), LocalAnalysis::listLimit);
    EXPECT_EQ(reference.largeFiles.first().size, reference.largeFiles.last().size);

    // 0 runs without a limit; 32 holds an OpenFileLimit for that iteration only, since `limit` is
    // rebuilt each time round.
    for (rlim_t openFiles : {rlim_t(0), rlim_t(32)}) {
        std::optional<roror::test::OpenFileLimit> limit;
        if (openFiles > 0)
            limit.emplace(openFiles);
        for (int workers : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << workers << " threads, open files " << openFiles);
            EXPECT_EQ(LocalAnalysis::snapshot(root, workers), reference);
        }
    }
}

// Every level is counted however long its path grows, and with a small limit of open files: the
// side folders wait on every level while the walk goes down, more of them than it keeps open.
TEST_F(LocalAnalysisTest, TreesNestedPastTheLongestPathAreWalkedWhole)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/deep"));
    ASSERT_TRUE(makeNestedTree(root));

    AnalysisReport sequential;
    QList<AnalysisReport> parallel;
    {
        // The limit is held in this block only, so it is over before the tree is removed and
        // checked.
        roror::test::OpenFileLimit limit(64);
        sequential = LocalAnalysis::snapshot(root, 1);
        for (int workers : {2, 8})
            parallel.append(LocalAnalysis::snapshot(root, workers));
    }
    // The tree is removed before the checks, so a failed ASSERT below does not leave it behind.
    roror::test::removeDeepTree(root);
    EXPECT_FALSE(QFileInfo::exists(root));

    QString bottom = root;
    for (int level = 1; level <= kNestedLevels; ++level)
        bottom += QLatin1Char('/') + QString::fromLatin1(kNestedName);
    // Confirms the bottom path is really longer than PATH_MAX, so the test covers that case.
    ASSERT_GT(bottom.size(), PATH_MAX);
    // 700 side files plus bottom.bin.
    EXPECT_EQ(sequential.totalFiles, kNestedLevels + 1);
    // Side files give 10 * (1 + 2 + ... + 700) = 2,453,500, plus 1,000,000 at the bottom.
    EXPECT_EQ(sequential.totalSize, 10LL * kNestedLevels * (kNestedLevels + 1) / 2 + 1000000);
    EXPECT_EQ(names(sequential.entries), (QStringList{kNestedName, "side"}));
    // The first nested folder holds everything but the level-1 side file of 10 bytes.
    EXPECT_EQ(sequential.entries[0].size, *sequential.totalSize - 10);
    ASSERT_EQ(sequential.largeFiles.size(), LocalAnalysis::listLimit);
    EXPECT_EQ(sequential.largeFiles[0].path, bottom + QStringLiteral("/bottom.bin"));
    const QString lastSide = bottom.chopped(int(std::strlen(kNestedName)) + 1) + QStringLiteral("/side/f");
    EXPECT_EQ(sequential.largeFiles[1].path, lastSide);
    EXPECT_EQ(sequential.largeFiles[1].size, 10 * kNestedLevels);
    // After bottom.bin come 79 side files from level 700 down to level 622, so the last is 10 *
    // (700 - 80 + 2) = 6220.
    EXPECT_EQ(sequential.largeFiles.last().size, 10 * (kNestedLevels - LocalAnalysis::listLimit + 2));
    for (const AnalysisReport& report : parallel)
        EXPECT_EQ(report, sequential);
}

} // namespace

// The mount table says which folders hold shares (here plain folders): they are named as skipped,
// add nothing and are never entered, on any number of threads; a local mount below is walked.
TEST_F(LocalAnalysisTest, SharesBelowTheRootAreSkippedAndNamed)
{
    const QString root = makeFolder(env.outside() + QStringLiteral("/root"));
    makeFile(root + QStringLiteral("/Shares/nas/movie.mkv"), 5 * GB);
    makeFile(root + QStringLiteral("/Shares/usb/photo.jpg"), 1 * GB);
    makeFile(root + QStringLiteral("/backup/archive.tar"), 3 * GB);
    makeFile(root + QStringLiteral("/.mnt/hidden/x"), 2 * GB);
    makeFile(root + QStringLiteral("/note.txt"), 10);
    // The fake table marks nas (fuse.sshfs) and backup (nfs4) as shares; usb (vfat) counts as a
    // local mount and is walked.
    const roror::test::FakeMountTable table({{root + QStringLiteral("/Shares/nas"), QStringLiteral("fuse.sshfs")},
                                             {root + QStringLiteral("/Shares/usb"), QStringLiteral("vfat")},
                                             {root + QStringLiteral("/backup"), QStringLiteral("nfs4")},
                                             {root + QStringLiteral("/.mnt/hidden"), QStringLiteral("cifs")}});
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        const AnalysisReport report = LocalAnalysis::snapshot(root, workers);
        // Only usb's 1 GB and the note count; the skipped shares add nothing.
        EXPECT_EQ(report.totalSize, 1 * GB + 10);
        EXPECT_EQ(report.totalFiles, 2);
        // backup is skipped and so not listed as an entry; .mnt is hidden.
        EXPECT_EQ(names(report.entries), (QStringList{"Shares", "note.txt"}));
        EXPECT_FALSE(anyPathContains(report.largeFiles, QStringLiteral("movie")));
        // Hidden folders are not walked, so what they hold is not named either.
        EXPECT_EQ(report.skippedShares,
                  (QStringList{root + QStringLiteral("/Shares/nas"), root + QStringLiteral("/backup")}));
    }
}
