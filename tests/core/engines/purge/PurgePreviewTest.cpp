/*
 * Tests the purge preview, where LocalPurgePreview::snapshot walks a root down to a depth and
 * returns a PurgePreviewReport of build-output folders with their file, folder and byte counts.
 * PurgePreviewService::snapshot wraps that walk in a future: it reports progress first and throws
 * FolderAccessError for a root it cannot list. The PurgeScan fixture makes a Projects folder in a
 * TestEnv and writes files and folders below it. byPath keys each report entry by its path
 * relative to that root, so the checks can name folders briefly.
 */
#include "core/engines/purge/LocalPurgePreview.h"
#include "core/engines/purge/PurgePreviewService.h"
#include "core/model/FolderAccessError.h"
#include "base/ByteCountFormat.h"
#include "base/FileInfo.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/support/DeepTree.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace roror;
using roror::test::TestEnv;

namespace {

// Relative path (below the root) -> entry, for the entries of a report.
QMap<QString, PurgePreviewReport::Entry> byPath(const PurgePreviewReport& report, const QString& root)
{
    // Keys each entry by its path with the root and one slash cut off, so every entry path must
    // begin with the root exactly as passed; for example "/h/Projects/web/node_modules" with root
    // "/h/Projects" becomes "web/node_modules". If two entries gave the same key, the later one
    // would replace the earlier.
    QMap<QString, PurgePreviewReport::Entry> result;
    for (const auto& e : report.entries())
        result.insert(e.path.mid(root.size() + 1), e);
    return result;
}

class PurgeScan : public ::testing::Test {
protected:
    // env is declared before root because members are initialised in declaration order, and root
    // is made through env.
    TestEnv env;
    QString root = env.makeDir(QStringLiteral("Projects"));

    // Writes below root with one byte by default; the returned path is what env.writeFile gives
    // back.
    QString file(const QString& relative, const QByteArray& content = "x")
    {
        return env.writeFile(root + QLatin1Char('/') + relative, content);
    }
    QString dir(const QString& relative) { return env.makeDir(root + QLatin1Char('/') + relative); }
    // Six is the depth the service uses by default, as the service test below checks.
    QMap<QString, PurgePreviewReport::Entry> scan(int depth = 6)
    {
        return byPath(LocalPurgePreview::snapshot(root, depth), root);
    }
};

} // namespace

TEST_F(PurgeScan, TargetListHasTheFiftyOneNames)
{
    const QStringList& names = LocalPurgePreview::targetDirectoryNames();
    EXPECT_EQ(names.size(), 51);
    EXPECT_EQ(names.first(), QStringLiteral("node_modules"));
    EXPECT_EQ(names.last(), QStringLiteral(".vscode-test"));
    // Building a set from the list catches any name listed twice, which the size check alone would
    // miss.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), 51);
}

TEST_F(PurgeScan, FindsTargetsByExactNameAndSuffix)
{
    struct Case {
        QString folder;
        bool reported;
        QString target;
    };
    // Matching is case-sensitive ("Node_Modules" and "derivedData" are not reported), and
    // ".idea/system" matches only as the two-level suffix, never as ".idea" or "system" alone.
    const QList<Case> cases = {
        {"web/node_modules", true, "node_modules"},
        {"py/.venv", true, ".venv"},
        {"py/__pycache__", true, "__pycache__"},
        {"site/.next", true, ".next"},
        {"ios/DerivedData", true, "DerivedData"},
        {"ide/.idea/system", true, ".idea/system"},
        {"ide/.idea", false, ""},
        {"ide/.idea/other", false, ""},
        {"ide/system", false, ""},
        {"caps/Node_Modules", false, ""},
        {"caps/BUILD", false, ""},
        {"caps/derivedData", false, ""},
        {"plain/src", false, ""},
    };
    // A file inside each case folder makes the folder exist on disk.
    for (const Case& c : cases)
        file(c.folder + "/content.txt");
    // Gives node_modules a package.json beside it, and .venv its pyvenv.cfg, as the other tests in
    // this file do for their targets.
    file("web/package.json");
    file("py/.venv/pyvenv.cfg"); // .venv is also a name people give their own folders
    file("files/build");         // a file named like a target is not a folder
    file("files/node_modules");

    const auto found = scan();
    for (const Case& c : cases) {
        EXPECT_EQ(found.contains(c.folder), c.reported) << c.folder.toStdString();
        if (c.reported) {
            EXPECT_EQ(found.value(c.folder).target, c.target);
            EXPECT_EQ(found.value(c.folder).name, c.target);
        }
    }
    // Six is the count of cases marked true, so the two plain files named "build" and
    // "node_modules" add no entry.
    EXPECT_EQ(found.size(), 6);
}

TEST_F(PurgeScan, DepthSixIsMatchedAndSevenIsNot)
{
    // Depth counts path parts below the root, so "a/b/c/d/e/build" sits at depth 6.
    dir("a/b/c/d/e/build");      // depth 6
    dir("a/b/c/d/e/f/build");    // depth 7, below a folder at depth 6 that is not a target
    dir("a/b/c/d/e/f/g/target"); // depth 8
    dir("x/node_modules");
    // Each build folder carries its tool's stamp, so only the depth decides.
    file("a/b/c/d/e/build/CMakeCache.txt");
    file("a/b/c/d/e/f/build/CMakeCache.txt");
    file("a/b/c/d/e/f/g/target/CACHEDIR.TAG");
    file("x/package.json");
    const auto found = scan();
    EXPECT_TRUE(found.contains("a/b/c/d/e/build"));
    EXPECT_FALSE(found.contains("a/b/c/d/e/f/build"));
    EXPECT_EQ(found.size(), 2);

    // At depth 2 only "x/node_modules" is in reach, and at depth 0 not even the root's children
    // are looked at.
    EXPECT_EQ(scan(2).keys(), QStringList{"x/node_modules"});
    EXPECT_TRUE(scan(0).isEmpty());
}

TEST_F(PurgeScan, NestedTargetsAreReportedOnceAndMeasuredWithTheOuter)
{
    // The inner node_modules and build are not reported on their own; their contents are counted
    // in the outer entry.
    file("app/node_modules/left/index.js", QByteArray(5000, 'a'));
    file("app/node_modules/pkg/node_modules/dep/index.js", QByteArray(7000, 'b'));
    file("app/node_modules/pkg/build/out.o", "o");
    file("app/node_modules/.bin/tool", "t");
    file("app/package.json");
    const auto found = scan();
    ASSERT_EQ(found.keys(), QStringList{"app/node_modules"});
    const auto& outer = found.value("app/node_modules");
    EXPECT_EQ(outer.fileCount, 4);
    // left, pkg, pkg/node_modules, dep, pkg/build, .bin
    EXPECT_EQ(outer.directoryCount, 6);
    // Bytes are compared against sizeOnDisk rather than content lengths, so the count is of space
    // used on disk.
    const qint64 expected = sizeOnDisk(root + "/app/node_modules/left/index.js")
        + sizeOnDisk(root + "/app/node_modules/pkg/node_modules/dep/index.js")
        + sizeOnDisk(root + "/app/node_modules/pkg/build/out.o") + sizeOnDisk(root + "/app/node_modules/.bin/tool");
    EXPECT_EQ(outer.byteCount, expected);
    EXPECT_EQ(outer.detailText(), QStringLiteral("4 files / 6 folders"));
}

TEST_F(PurgeScan, LinksAreNeitherEnteredNorCounted)
{
    const QString elsewhere = env.outside() + QStringLiteral("/elsewhere");
    env.writeFile(elsewhere + "/node_modules/big.js", QByteArray(50000, 'z'));
    env.writeFile(elsewhere + "/payload.bin", QByteArray(80000, 'z'));
    dir("proj");
    // A link to a folder is not entered, and a link named node_modules is not reported, even
    // though both lead to 130,000 bytes elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere, root + "/proj/linked"));
    ASSERT_TRUE(QFile::link(elsewhere + "/node_modules", root + "/proj/node_modules"));
    file("other/target/real.o", "o");
    file("other/target/CACHEDIR.TAG", "");
    // The links inside the target add no files and no folders, so the counts are the two real
    // files and zero folders, and the 80,000-byte payload is not included.
    ASSERT_TRUE(QFile::link(elsewhere, root + "/other/target/link-out"));
    ASSERT_TRUE(QFile::link(elsewhere + "/payload.bin", root + "/other/target/payload-link"));

    const auto found = scan();
    ASSERT_EQ(found.keys(), QStringList{"other/target"});
    EXPECT_EQ(found.value("other/target").fileCount, 2);
    EXPECT_EQ(found.value("other/target").directoryCount, 0);
    EXPECT_EQ(found.value("other/target").byteCount,
              sizeOnDisk(root + "/other/target/real.o") + sizeOnDisk(root + "/other/target/CACHEDIR.TAG"));
}

// A build folder already in the Trash was offered for the Trash again, burying its own records.
TEST_F(PurgeScan, NothingInTheTrashIsOffered)
{
    // A data folder the scan meets, so the Trash is not hidden from it.
    const QString data = dir("Data");
    // Pointing XDG_DATA_HOME at a folder under the root puts the Trash inside the scanned tree.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // The same project is written both outside and inside the Trash, so only the copy outside may
    // be reported.
    for (const QString& project : {QStringLiteral("app"), QStringLiteral("Data/Trash/files/app")}) {
        file(project + "/package.json", "{}");
        file(project + "/node_modules/left-pad/index.js", "module.exports = 1;");
    }
    EXPECT_EQ(scan().keys(), QStringList{"app/node_modules"});
    // A scan started at the Trash itself, or deeper inside it, also reports nothing.
    for (const QString& inside : {QStringLiteral("/Data/Trash"), QStringLiteral("/Data/Trash/files/app")})
        EXPECT_TRUE(LocalPurgePreview::snapshot(root + inside, 6).entries().isEmpty()) << inside.toStdString();
}

TEST_F(PurgeScan, PackagesInsideATargetCountAsOneFolder)
{
    // App.app counts as one folder and is not entered, so its executable is not among the files;
    // the single file counted is log.txt.
    file("mac/build/Debug/App.app/Contents/MacOS/App", QByteArray(90000, 'x'));
    file("mac/build/Debug/log.txt", "l");
    dir("mac/build/XCBuildData");
    dir("mac/App.xcodeproj");
    const auto found = scan();
    ASSERT_TRUE(found.contains("mac/build"));
    EXPECT_EQ(found.value("mac/build").fileCount, 1);
    EXPECT_EQ(found.value("mac/build").directoryCount, 3); // Debug, App.app and XCBuildData
}

TEST_F(PurgeScan, MeasuringStopsAtTheItemLimit)
{
    file("huge/package.json");
    const QString big = dir("huge/node_modules");
    // Hard links to one small file: 60,000 regular files without 60,000 allocations.
    const QByteArray original = QFile::encodeName(file("huge/node_modules/f0", "x"));
    const QByteArray folder = QFile::encodeName(big);
    // linkat takes the new names relative to this folder descriptor, so the loop passes only "f1",
    // "f2" and so on.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    for (int i = 1; i < 60000; ++i)
        ASSERT_EQ(
            ::linkat(AT_FDCWD, original.constData(), dirFd, QByteArray("f" + QByteArray::number(i)).constData(), 0), 0);
    ::close(dirFd);
    dir("huge/node_modules/sub");

    file("small/package.json");
    file("small/node_modules/a.js");

    const auto report = LocalPurgePreview::snapshot(root, 6);
    const auto found = byPath(report, root);
    const auto& entry = found.value("huge/node_modules");
    // Files plus folders land exactly on summaryItemLimit, which shows that measuring stops at the
    // limit rather than past it.
    EXPECT_EQ(*entry.fileCount + *entry.directoryCount, LocalPurgePreview::summaryItemLimit);
    // Each hard link is sized as its own file, so the bytes are the file count times the size of
    // f0.
    EXPECT_EQ(entry.byteCount, static_cast<qint64>(*entry.fileCount) * sizeOnDisk(big + "/f0"));
    // The size shown is the least the folder holds, and so is the total.
    EXPECT_FALSE(entry.complete);
    // An incomplete entry shows "≥ " before its size, and the report total takes the same mark
    // because one of its entries is incomplete.
    EXPECT_EQ(entry.sizeText(), QStringLiteral("\u2265 ") + formatByteCount(entry.byteCount));
    EXPECT_EQ(report.totalSizeText(), QStringLiteral("\u2265 ") + formatByteCount(report.totalBytes()));
    const auto& small = found.value("small/node_modules");
    EXPECT_TRUE(small.complete);
    // The small entry is complete, so its size has no mark.
    EXPECT_EQ(small.sizeText(), formatByteCount(small.byteCount));
}

// Folder chains thousands of levels deep inside a target (a runaway build, a hostile archive): with
// the default limit of open files and with a raised one, on a small stack, every level is counted
// and the bottom file sized.
TEST(PurgeScanDeep, ChainsThousandsDeepInsideATargetAreMeasuredWhole)
{
    // Each case of kDeepChains gives a chain depth and an open-file limit.
    for (const test::DeepChain c : test::kDeepChains) {
        SCOPED_TRACE(c.levels);
        const test::TemporaryInMemory inMemory;
        TestEnv env;
        const QString root = env.makeDir(QStringLiteral("Projects"));
        env.writeFile(root + QStringLiteral("/app/package.json"), "{}");
        const QString modules = env.makeDir(root + QStringLiteral("/app/node_modules"));
        // The 5000 given here is what the byteCount check below, at least 5000, relies on for the
        // bottom file.
        ASSERT_TRUE(test::makeFolderChain(modules, c.levels, 5000));
        PurgePreviewReport report;
        {
            // The inner braces end the open-file limit before the tree is removed.
            test::OpenFileLimit limit(c.openFiles);
            test::onSmallStack([&] { report = LocalPurgePreview::snapshot(root, 6); });
        }
        // The tree is removed before any ASSERT, because a failing ASSERT returns from the test
        // and would leave thousands of folders behind.
        test::removeDeepTree(modules);
        ASSERT_EQ(report.entries().size(), 1);
        const auto& entry = report.entries().at(0);
        EXPECT_EQ(entry.path, modules);
        // Every level of the chain is counted as a folder, so nothing is cut off by the depth
        // limit of 6 once the walk is inside a target.
        EXPECT_EQ(entry.directoryCount, c.levels);
        EXPECT_EQ(entry.fileCount, 1);
        EXPECT_GE(entry.byteCount, 5000);
        EXPECT_TRUE(entry.complete);
        EXPECT_EQ(report.totalSizeText(), formatByteCount(entry.byteCount));
    }
}

TEST_F(PurgeScan, EqualSizesAreOrderedByPathWithNumbersByValue)
{
    dir("app10/node_modules");
    dir("app2/node_modules");
    // Only app1 holds a file; app2 and app10 tie on size.
    file("app1/node_modules/bundle.js", QByteArray(20000, 'x'));
    for (const char* project : {"app10", "app2", "app1"})
        file(QString::fromUtf8(project) + "/package.json");
    const auto report = LocalPurgePreview::snapshot(root, 6);
    QStringList order;
    for (const auto& e : report.entries())
        order.append(e.path.mid(root.size() + 1));
    // Largest first, then the tie is broken by comparing numbers by value, so app2 comes before
    // app10 where a plain text order would put it after.
    EXPECT_EQ(order, (QStringList{"app1/node_modules", "app2/node_modules", "app10/node_modules"}));
    // The empty folders add nothing, so the total equals the single file's entry.
    EXPECT_EQ(report.totalBytes(), report.entries().at(0).byteCount);
}

TEST_F(PurgeScan, RootIsKeptAsPassedAndEntriesAreStandardized)
{
    dir("web/node_modules");
    file("web/package.json");
    // The root is written with "." and ".." parts and a trailing slash; rootPath keeps it exactly,
    // while entry paths come out cleaned.
    const QString written = env.home() + QStringLiteral("/./Projects/../Projects/");
    const auto report = LocalPurgePreview::snapshot(written, 6);
    EXPECT_EQ(report.rootPath(), written);
    ASSERT_EQ(report.entries().size(), 1);
    EXPECT_EQ(report.entries().at(0).path, root + "/web/node_modules");

    const QString missing = env.outside() + QStringLiteral("/does-not-exist");
    // A missing root gives an empty report with zero totals from LocalPurgePreview, not an error;
    // only the service reports such a root as an error.
    const auto none = LocalPurgePreview::snapshot(missing, 6);
    EXPECT_EQ(none.rootPath(), missing);
    EXPECT_TRUE(none.entries().isEmpty());
    EXPECT_EQ(none.totalBytes(), 0);
    EXPECT_EQ(none.totalSizeText(), formatByteCount(0));
}

TEST_F(PurgeScan, ServiceReportsProgressOnceThenScansAtDepthSix)
{
    dir("a/b/c/d/e/build");
    dir("a/b/c/d/e/f/build");
    file("a/b/c/d/e/build/CMakeCache.txt");
    file("a/b/c/d/e/f/build/CMakeCache.txt");
    QStringList progress;
    QThread* progressThread = nullptr;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/nowhere"));
    // The callback records both its text and the thread it runs on.
    auto future = PurgePreviewService::snapshot(root, environment, [&](const QString& text) {
        progress.append(text);
        progressThread = QThread::currentThread();
    });
    // Progress is already recorded before result() is called, so it is sent once, with the root,
    // on the calling thread, before the walk.
    EXPECT_EQ(progress, QStringList{root}); // before the walk, on the calling thread
    EXPECT_EQ(progressThread, QThread::currentThread());
    const PurgePreviewReport report = future.result();
    ASSERT_EQ(report.entries().size(), 1);
    // The service uses depth 6, so only the build folder at depth 6 is found and the one at depth
    // 7 is not.
    EXPECT_EQ(report.entries().at(0).path, root + "/a/b/c/d/e/build");
    EXPECT_EQ(progress.size(), 1);
    // The one-argument overload gives the same result.
    EXPECT_EQ(PurgePreviewService::snapshot(root).result().entries().size(), 1);
}

TEST_F(PurgeScan, ServiceFailsForAFolderItCannotList)
{
    // An empty report would say the folder holds no build folder; it was never looked at.
    const QString file = env.writeFile(QStringLiteral("notes.txt"), "x");
    const QString link = env.home() + QStringLiteral("/projects-link");
    ASSERT_TRUE(QFile::link(root, link));
    dir("app/node_modules");
    env.writeFile(root + QStringLiteral("/app/package.json"));
    struct Case {
        QString path;
        std::optional<FolderAccessError::Kind> kind;
        QString description;
    };
    // The home prefix is shown as "~". An empty path counts as missing with an empty name, and the
    // link to the root is listed like the root itself.
    const Case cases[] = {
        {env.home() + QStringLiteral("/missing"), FolderAccessError::Kind::missing,
         QStringLiteral("The folder “~/missing” doesn’t exist.")},
        {file, FolderAccessError::Kind::notFolder, QStringLiteral("“~/notes.txt” isn’t a folder.")},
        {QString(), FolderAccessError::Kind::missing, QStringLiteral("The folder “” doesn’t exist.")},
        // The sentence shows a name's line break and direction controls as codes.
        {env.home() + QStringLiteral("/gone\n\u202Edlo"), FolderAccessError::Kind::missing,
         QStringLiteral("The folder “~/gone<U+000A><U+202E>dlo” doesn’t exist.")},
        {root, std::nullopt, {}},
        {link, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto future = PurgePreviewService::snapshot(c.path);
        try {
            // result() rethrows the FolderAccessError raised by the scan, which is why success and
            // failure are told apart with try and catch.
            const PurgePreviewReport report = future.result();
            EXPECT_FALSE(c.kind);
            if (c.path == root) {
                EXPECT_EQ(report.entries().size(), 1);
            }
        } catch (const FolderAccessError& error) {
            ASSERT_TRUE(c.kind);
            EXPECT_EQ(error.kind(), *c.kind);
            EXPECT_EQ(error.description(), c.description);
        }
    }
    // Changing the language preference changes the sentence a newly built error gives.
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(FolderAccessError(FolderAccessError::Kind::missing, QStringLiteral("/x")).description(),
              QStringLiteral("文件夹“/x”不存在。"));
}

TEST_F(PurgeScan, ServiceFailsForAFolderItMayNotRead)
{
    if (test::ranUnprivileged())
        return;
    dir("app/node_modules");
    // Taking away the read permission while keeping execute leaves the folder reachable but not
    // listable.
    QFile::setPermissions(root, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto future = PurgePreviewService::snapshot(root);
    try {
        future.result();
        ADD_FAILURE() << "a folder that cannot be listed was scanned";
    } catch (const FolderAccessError& error) {
        EXPECT_EQ(error.kind(), FolderAccessError::Kind::unreadable);
        EXPECT_TRUE(error.description().startsWith(
            QStringLiteral("The folder “%1” couldn’t be read. ").arg(test::shownPath(root))))
            << error.description().toStdString();
    }
    // This runs after the try and catch even when ADD_FAILURE fired, so env can still remove the
    // folder.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(PurgePreviewReport, DetailTextFollowsTheCountsAndLanguage)
{
    TestEnv env;
    // Fields as used here: byte count 10, file count 3, and no folder count.
    PurgePreviewReport::Entry entry{QUuid::createUuid(), "build", "/p/build", "build", 10, 3, std::nullopt};
    // A count that is missing shows as 0 as long as the other count is known.
    EXPECT_EQ(entry.detailText(), QStringLiteral("3 files / 0 folders"));
    entry.fileCount = std::nullopt;
    // With both counts missing there is no detail text at all.
    EXPECT_FALSE(entry.detailText().has_value());
    entry.directoryCount = 2;
    EXPECT_EQ(entry.detailText(), QStringLiteral("0 files / 2 folders"));
    env.setLanguagePreference(QStringLiteral("chinese"));
    EXPECT_EQ(entry.detailText(), QStringLiteral("0 文件 / 2 文件夹"));
    EXPECT_EQ(entry.sizeText(), formatByteCount(10));
}

TEST(PurgePreviewReport, ConstructorSortsAndKeepsTiesInOrder)
{
    const auto make = [](const QString& path, qint64 bytes) {
        return PurgePreviewReport::Entry{QUuid::createUuid(), "build", path, "build", bytes, 0, 0};
    };
    const auto tieA = make("/p/Same", 5);
    const auto tieB = make("/p/same", 5);
    // Entries are sorted by size, largest first, and then by path.
    const PurgePreviewReport report("/p", {make("/p/x10", 5), tieA, make("/p/big", 50), make("/p/x9", 5), tieB},
                                    QDateTime::currentDateTime());
    QStringList order;
    for (const auto& e : report.entries())
        order.append(e.path);
    // "/p/Same" and "/p/same" keep the order they were passed in, and "x9" comes before "x10"
    // because numbers compare by value.
    EXPECT_EQ(order, (QStringList{"/p/big", "/p/Same", "/p/same", "/p/x9", "/p/x10"}));
    // The total is 50 plus four entries of 5, which makes 70.
    EXPECT_EQ(report.totalBytes(), 70);
    EXPECT_EQ(report.totalSizeText(), formatByteCount(70));
}
