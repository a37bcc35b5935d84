#include "base/FolderWalker.h"
#include "tests/support/DeepTree.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utility>

using namespace roror;
using namespace roror::test;

namespace {

struct Tree {
    TestEnv env;
    QString root;

    Tree()
    {
        root = env.makeDir(QStringLiteral("root"));
        env.writeFile(QStringLiteral("root/a.txt"), QByteArray(5000, 'a'));
        env.writeFile(QStringLiteral("root/.hidden/inside.txt"), QByteArray(100, 'h'));
        env.writeFile(QStringLiteral("root/.dotfile"), QByteArray(10, 'd'));
        env.writeFile(QStringLiteral("root/sub/deeper/b.bin"), QByteArray(3000, 'b'));
        env.writeFile(QStringLiteral("root/Tool.APP/Contents/exe"), QByteArray(700, 'x'));
        env.writeFile(env.outside() + QStringLiteral("/big.bin"), QByteArray(100000, 'o'));
        QFile::link(env.outside(), root + QStringLiteral("/linkdir"));
        QFile::link(env.outside() + QStringLiteral("/big.bin"), root + QStringLiteral("/linkfile"));
    }

    QSet<QString> walk(const WalkOptions& options, const WalkVisitor& extra = {}) const
    {
        QSet<QString> seen;
        walkFolder(root, options, [&](const WalkEntry& e) {
            seen.insert(e.path.mid(root.size() + 1));
            return extra ? extra(e) : WalkAction::Continue;
        });
        return seen;
    }
};

} // namespace

TEST(FolderWalker, ReportsEverythingButNeverEntersLinks)
{
    Tree t;
    const auto seen = t.walk({});
    const QSet<QString> expected = {
        "a.txt",      ".hidden",          ".hidden/inside.txt", ".dotfile",          "sub",
        "sub/deeper", "sub/deeper/b.bin", "Tool.APP",           "Tool.APP/Contents", "Tool.APP/Contents/exe",
        "linkdir",    "linkfile",
    };
    EXPECT_EQ(seen, expected);
}

TEST(FolderWalker, OptionsSkipHiddenPackagesAndDepth)
{
    Tree t;
    const auto noHidden = t.walk({.skipHidden = true, .skipPackageDescendants = true});
    EXPECT_FALSE(noHidden.contains(".hidden"));
    EXPECT_FALSE(noHidden.contains(".hidden/inside.txt"));
    EXPECT_FALSE(noHidden.contains(".dotfile"));
    EXPECT_TRUE(noHidden.contains("Tool.APP"));
    EXPECT_FALSE(noHidden.contains("Tool.APP/Contents"));

    const auto shallow = t.walk({.maxDepth = 1});
    EXPECT_TRUE(shallow.contains("sub"));
    EXPECT_FALSE(shallow.contains("sub/deeper"));

    const auto skipSub = t.walk({}, [](const WalkEntry& e) {
        return e.name == QStringLiteral("sub") ? WalkAction::SkipDescendants : WalkAction::Continue;
    });
    EXPECT_TRUE(skipSub.contains("sub"));
    EXPECT_FALSE(skipSub.contains("sub/deeper"));

    int count = 0;
    walkFolder(t.root, {}, [&](const WalkEntry&) { return ++count == 3 ? WalkAction::Stop : WalkAction::Continue; });
    EXPECT_EQ(count, 3);
}

TEST(FolderWalker, LinkEntriesCarryLinkType)
{
    Tree t;
    walkFolder(t.root, {}, [](const WalkEntry& e) {
        if (e.name.startsWith(QStringLiteral("link"))) {
            EXPECT_TRUE(e.info.isSymbolicLink) << e.path.toStdString();
            EXPECT_FALSE(e.info.isDirectory);
        }
        return WalkAction::Continue;
    });
    EXPECT_FALSE(walkFolder(t.root + QStringLiteral("/linkdir"), {}, [](const WalkEntry&) {
        return WalkAction::Continue;
    })) << "a link given as the root is not entered either";
    EXPECT_FALSE(
        walkFolder(t.root + QStringLiteral("/missing"), {}, [](const WalkEntry&) { return WalkAction::Continue; }));
}

TEST(FolderWalker, MeasureTreeCountsHiddenFilesAndSkipsLinks)
{
    Tree t;
    const TreeSize size = measureTree(t.root);
    EXPECT_EQ(size.logicalBytes, 5000 + 100 + 10 + 3000 + 700);
    EXPECT_EQ(size.fileCount, 5);
    EXPECT_GT(size.allocatedBytes, 0);
    EXPECT_TRUE(size.complete);

    const TreeSize limited = measureTree(t.root, 2);
    EXPECT_FALSE(limited.complete);

    EXPECT_EQ(measureTree(t.root + QStringLiteral("/a.txt")).logicalBytes, 5000);
    EXPECT_EQ(measureTree(t.root + QStringLiteral("/linkfile")).fileCount, 0);
}

TEST(FolderWalker, WalkingLeavesFolderAccessTimesAlone)
{
    TestEnv env;
    const QString root = env.makeDir(QStringLiteral("walk"));
    env.writeFile(QStringLiteral("walk/Old.app/Contents/Info.plist"), "x");
    const QString bundle = root + QStringLiteral("/Old.app");
    // Put the access time far in the past, then walk and measure through it.
    const QByteArray path = QFile::encodeName(bundle);
    struct timespec times[2] = {{1000000, 0}, {UTIME_OMIT, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    walkFolder(root, {}, [](const WalkEntry&) { return WalkAction::Continue; });
    measureTree(root);
    EXPECT_EQ(fileInfo(bundle)->accessTime, 1000000);
}

// The chains of a runaway build or a hostile archive: thousands of levels, with the default limit
// of open files and with a raised one, walked on a small stack. Every level is met and the bottom
// file counted, with few folders open at any time.
TEST(FolderWalker, ChainsThousandsDeepAreWalkedWholeWithFewFoldersOpen)
{
    for (const test::DeepChain c : test::kDeepChains) {
        SCOPED_TRACE(c.levels);
        const TemporaryInMemory inMemory;
        TestEnv env;
        const QString root = env.makeDir(QStringLiteral("chain"));
        ASSERT_TRUE(makeFolderChain(root, c.levels, 5000));
        int folders = 0;
        int bottomDepth = 0;
        int openAtBottom = 0;
        bool unreadable = false;
        TreeSize size;
        {
            OpenFileLimit limit(c.openFiles);
            const int before = openDescriptors();
            onSmallStack([&] {
                WalkOptions options;
                options.statItems = false;
                options.onUnreadable = [&](const QString&, int) { unreadable = true; };
                walkFolder(root, options, [&](const WalkEntry& e) {
                    folders += e.info.isDirectory ? 1 : 0;
                    if (e.name == QStringLiteral("bottom")) {
                        bottomDepth = e.depth;
                        openAtBottom = openDescriptors() - before;
                    }
                    return WalkAction::Continue;
                });
                size = measureTree(root);
            });
        }
        removeDeepTree(root);
        EXPECT_FALSE(QFileInfo::exists(root));
        EXPECT_EQ(folders, c.levels);
        EXPECT_EQ(bottomDepth, c.levels + 1);
        EXPECT_LT(openAtBottom, 64);
        EXPECT_FALSE(unreadable);
        EXPECT_EQ(size.fileCount, 1);
        EXPECT_EQ(size.logicalBytes, 5000);
        EXPECT_TRUE(size.complete);
    }
}

// A deep folder moved away while the walk is below it: the way back up no longer leads where the
// walk came from, so it ends there, says so, and the measure is not taken for the whole.
TEST(FolderWalker, AChainMovedWhileWalkedEndsTheWalkAsIncomplete)
{
    TestEnv env;
    const QString root = env.makeDir(QStringLiteral("chain"));
    ASSERT_TRUE(makeFolderChain(root, 300, 10));
    env.writeFile(QStringLiteral("chain/z-after"), "z");
    QString middle = root;
    for (int level = 0; level < 150; ++level)
        middle += QStringLiteral("/d");
    const QString moved = env.outside() + QStringLiteral("/moved");
    int unreadable = 0;
    int error = 0;
    bool renamed = false;
    bool metAfter = false;
    WalkOptions options;
    options.onUnreadable = [&](const QString&, int e) {
        ++unreadable;
        error = e;
    };
    walkFolder(root, options, [&](const WalkEntry& e) {
        // Listed after the chain or before it, as the file system orders them.
        metAfter = metAfter || (renamed && e.name == QStringLiteral("z-after"));
        if (e.name == QStringLiteral("bottom"))
            renamed = ::rename(QFile::encodeName(middle).constData(), QFile::encodeName(moved).constData()) == 0;
        return WalkAction::Continue;
    });
    ASSERT_TRUE(renamed);
    EXPECT_EQ(unreadable, 1);
    EXPECT_EQ(error, ESTALE);
    EXPECT_FALSE(metAfter) << "the walk went on from a folder it could not climb back to";
    EXPECT_TRUE(measureTree(root).complete) << "what is left is walked whole";
    removeDeepTree(moved);
    removeDeepTree(root);
}

// A folder of tens of thousands of long names, near the top and below the levels the walk keeps
// open (where it closes the folder each time it goes into a subfolder and reopens it after): every
// name is met once, in the file system's order, and the walk's memory does not grow with the
// folder's width. Run in a process of its own so that its peak memory is the walk's.
TEST(FolderWalker, AWideFolderIsWalkedWholeInListingOrderWithoutHoldingItsListing)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString root = temporary.path() + QStringLiteral("/root");
    ASSERT_EQ(mountTmpfs(root, QStringLiteral("size=64m,nr_inodes=200000")), QString());
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(root).constData(), MNT_DETACH); });
    constexpr int kNames = 50000;
    constexpr int kFolderEvery = 500;
    struct Case {
        const char* folder;
        int depth; // of the wide folder's items
    };
    const Case cases[] = {{"near-the-top", 2}, {"past-the-levels-held-open", 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        QString wide = root + QLatin1Char('/') + QString::fromLatin1(c.folder);
        for (int level = 2; level < c.depth; ++level)
            wide += QStringLiteral("/d");
        ASSERT_TRUE(QDir().mkpath(wide));
        ASSERT_TRUE(makeWideFolder(wide, kNames, 200, kFolderEvery));
        const std::vector<std::string> expected = listingOrder(wide);
        ASSERT_EQ(expected.size(), size_t(kNames));

        size_t next = 0;
        int outOfOrder = 0;
        int inside = 0;
        bool unreadable = false;
        WalkOptions options;
        options.statItems = false;
        options.onUnreadable = [&](const QString&, int) { unreadable = true; };
        const PeakMemory peak;
        walkFolder(root, options, [&](const WalkEntry& e) {
            if (e.depth == c.depth) {
                const QByteArray name = QFile::encodeName(e.name);
                if (next >= expected.size() || expected[next] != name.constData())
                    ++outOfOrder;
                ++next;
            } else if (e.depth == c.depth + 1) {
                ++inside;
            }
            return WalkAction::Continue;
        });
        const qint64 grown = peak.grownKiB();
        EXPECT_EQ(next, expected.size());
        EXPECT_EQ(outOfOrder, 0);
        EXPECT_EQ(inside, kNames / kFolderEvery);
        EXPECT_FALSE(unreadable);
        // Holding the listing takes over 10 MiB here; a part of it at a time, a few hundred KiB.
        EXPECT_GE(grown, 0);
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer keeps freed memory in quarantine
        EXPECT_LT(grown, 4096) << "the walk's peak memory grew by " << grown << " KiB";
#endif
        ASSERT_TRUE(QDir(wide).removeRecursively());
    }
}

// The mount table alone decides: each folder below is a plain local folder, and the walk passes over
// the one the table says holds a share without looking at it, whatever names the table uses.
TEST(FolderWalker, SharesInTheMountTableAreNeitherLookedAtNorEnteredTable)
{
    struct Case {
        const char* fstype;
        bool share;
    };
    const Case cases[] = {
        {"nfs", true},   {"nfs4", true},    {"cifs", true},   {"smb3", true}, {"fuse.sshfs", true},
        {"fuse", true},  {"fuseblk", true}, {"autofs", true}, {"9p", true},   {"madeupfs", true},
        {"ext4", false}, {"tmpfs", false},  {"btrfs", false}, {"xfs", false}, {"overlay", false},
    };
    Tree t;
    const QString share = t.root + QStringLiteral("/sub/deeper");
    // The root named through a link on its way: the table names the mount where it really is.
    const QString linkedHome = t.env.outside() + QStringLiteral("/linked-home");
    ASSERT_TRUE(QFile::link(t.env.home(), linkedHome));
    const QString linked = linkedHome + QStringLiteral("/root");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fstype);
        const FakeMountTable table({{share, QString::fromLatin1(c.fstype)}});
        for (const QString& root : {t.root, linked}) {
            QStringList passed;
            QSet<QString> seen;
            WalkOptions options;
            options.onShare = [&](const QString& path) { passed.append(path); };
            walkFolder(root, options, [&](const WalkEntry& e) {
                seen.insert(e.path.mid(root.size() + 1));
                return WalkAction::Continue;
            });
            EXPECT_EQ(seen.contains(QStringLiteral("sub/deeper")), !c.share) << root.toStdString();
            EXPECT_EQ(seen.contains(QStringLiteral("sub/deeper/b.bin")), !c.share) << root.toStdString();
            EXPECT_TRUE(seen.contains(QStringLiteral("a.txt")));
            EXPECT_EQ(passed, c.share ? QStringList{root + QStringLiteral("/sub/deeper")} : QStringList());
        }
        const TreeSize size = measureTree(t.root);
        EXPECT_EQ(size.complete, !c.share);
        EXPECT_EQ(size.fileCount, c.share ? 4 : 5);
    }
    // The share itself, or a share above the root, is the user's choice: it is walked.
    const FakeMountTable above({{t.root, QStringLiteral("nfs4")}});
    EXPECT_TRUE(t.walk({}).contains(QStringLiteral("sub/deeper/b.bin")));
}

// A root spelled with "/." or "//" over two dead shares whose names hold spaces: the walk and the
// measure end, pass over both shares and name them, and every path as the mount table spells it.
TEST(FolderWalker, ARootSpelledAnotherWayNeverEntersItsDeadShares)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const QString root = env.makeDir(QStringLiteral("scan root"));
    env.writeFile(QStringLiteral("scan root/a.txt"), QByteArray(100, 'a'));
    env.writeFile(QStringLiteral("scan root/sub dir/b.txt"), QByteArray(200, 'b'));
    const DeadShare first(root + QStringLiteral("/nas share"));
    const DeadShare second(root + QStringLiteral("/sub dir/fuse mount"));
    ASSERT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    ASSERT_TRUE(second.problem().isEmpty()) << second.problem().toStdString();

    struct Outcome {
        QStringList passed;
        QStringList seen;
        TreeSize size;
    };
    for (const QString& spelled :
         {root + QStringLiteral("/."), root + QStringLiteral("//"), env.home() + QStringLiteral("//scan root"),
          env.home() + QStringLiteral("/./scan root/./")}) {
        SCOPED_TRACE(spelled.toStdString());
        Outcome outcome = endsWithinBudget<Outcome>(
            [spelled] {
                Outcome out;
                WalkOptions options;
                options.onShare = [&out](const QString& path) { out.passed.append(path); };
                walkFolder(spelled, options, [&out](const WalkEntry& e) {
                    out.seen.append(e.path);
                    return WalkAction::Continue;
                });
                out.size = measureTree(spelled);
                return out;
            },
            "a walk of a folder spelled another way, holding dead shares");
        outcome.passed.sort();
        outcome.seen.sort();
        EXPECT_EQ(outcome.passed, (QStringList{first.folder(), second.folder()}));
        EXPECT_EQ(outcome.seen,
                  (QStringList{root + QStringLiteral("/a.txt"), root + QStringLiteral("/sub dir"),
                               root + QStringLiteral("/sub dir/b.txt")}));
        EXPECT_EQ(outcome.size.fileCount, 2);
        EXPECT_FALSE(outcome.size.complete) << "the shares were not measured";
    }
}

namespace {

// A level deeper than the walk holds open, with a folder the walk goes into and names beside it.
struct DeepLevel {
    QString level;
    int files = 0; // regular files in the whole tree
};

// Below `base`: 40 levels, past the 32 the walk holds open.
DeepLevel deepLevel(const QString& base)
{
    DeepLevel level;
    level.level = base;
    for (int depth = 0; depth < 40; ++depth)
        level.level += QStringLiteral("/d");
    level.files = 201;
    return level;
}

DeepLevel makeDeepLevel(const QString& base)
{
    const DeepLevel made = deepLevel(base);
    EXPECT_TRUE(QDir().mkpath(made.level + QStringLiteral("/walked/inner")));
    for (int i = 0; i < 200; ++i) {
        QFile file(made.level + QStringLiteral("/f%1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    QFile bottom(made.level + QStringLiteral("/walked/inner/bottom"));
    EXPECT_TRUE(bottom.open(QIODevice::WriteOnly));
    return made;
}

enum class Change { none, renameWalked, addNames };

struct DeepWalk {
    int unreadable = 0;
    int files = 0;
    int metTwice = 0;
};

// Walks `root`; once the walk is at the bottom, below the level, the level is changed.
DeepWalk walkChanging(const QString& root, const DeepLevel& tree, Change change)
{
    DeepWalk result;
    QSet<QString> seen;
    WalkOptions options;
    options.onUnreadable = [&result](const QString&, int) { ++result.unreadable; };
    walkFolder(root, options, [&](const WalkEntry& e) {
        if (!e.info.isRegularFile)
            return WalkAction::Continue;
        ++result.files;
        result.metTwice += seen.contains(e.name) ? 1 : 0;
        seen.insert(e.name);
        if (e.name != QStringLiteral("bottom"))
            return WalkAction::Continue;
        // Once: met again, it is not changed again.
        const Change now = std::exchange(change, Change::none);
        if (now == Change::renameWalked) {
            EXPECT_TRUE(QDir().rename(tree.level + QStringLiteral("/walked"), tree.level + QStringLiteral("/renamed")));
        } else if (now == Change::addNames) {
            for (int i = 0; i < 100; ++i) {
                QFile added(tree.level + QStringLiteral("/added%1").arg(i));
                EXPECT_TRUE(added.open(QIODevice::WriteOnly));
            }
        }
        return WalkAction::Continue;
    });
    return result;
}

} // namespace

// Past the levels held open, a level is reopened and its listing taken up where the walk left it.
// Where names changed there meanwhile, that place cannot be trusted (on overlayfs it counts names,
// elsewhere a renamed folder comes round again): the walk says so instead of missing names or
// meeting them twice. A level left alone is walked whole, with no alarm.
TEST(FolderWalker, ALevelChangedWhileWalkedBelowIsNamedNotMissedOrMetTwice)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString memory = temporary.path() + QStringLiteral("/memory");
    ASSERT_EQ(mountTmpfs(memory, QStringLiteral("size=64m")), QString());
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(memory).constData(), MNT_DETACH); });

    enum class Fs { disk, memory, overlay };
    struct Case {
        const char* what;
        Fs fs;
        Change change;
    };
    const Case cases[] = {
        {"on the disk, left alone", Fs::disk, Change::none},
        {"on the disk, the folder walked renamed", Fs::disk, Change::renameWalked},
        {"in memory, left alone", Fs::memory, Change::none},
        {"in memory, the folder walked renamed", Fs::memory, Change::renameWalked},
        {"on an overlay, left alone", Fs::overlay, Change::none},
        {"on an overlay, names added", Fs::overlay, Change::addNames},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = (c.fs == Fs::disk ? temporary.path() : memory) + QStringLiteral("/%1").arg(run++);
        QString root = base + QStringLiteral("/tree");
        std::optional<DeepLevel> tree;
        if (c.fs == Fs::overlay) {
            for (const char* folder : {"/lower", "/upper", "/work", "/merged"})
                ASSERT_TRUE(QDir().mkpath(base + QLatin1String(folder)));
            makeDeepLevel(base + QStringLiteral("/lower/tree"));
            const QByteArray options = "lowerdir=" + QFile::encodeName(base)
                + "/lower,upperdir=" + QFile::encodeName(base) + "/upper,workdir=" + QFile::encodeName(base) + "/work";
            const QByteArray merged = QFile::encodeName(base + QStringLiteral("/merged"));
            ASSERT_EQ(::mount("overlay", merged.constData(), "overlay", 0, options.constData()), 0)
                << "overlay: " << std::strerror(errno);
            root = base + QStringLiteral("/merged/tree");
            tree = deepLevel(root);
        } else {
            tree = makeDeepLevel(root);
        }
        const DeepWalk walked = walkChanging(root, *tree, c.change);
        if (c.fs == Fs::overlay)
            ::umount2(QFile::encodeName(base + QStringLiteral("/merged")).constData(), MNT_DETACH);
        EXPECT_EQ(walked.metTwice, 0);
        if (c.change == Change::none) {
            EXPECT_EQ(walked.unreadable, 0);
            EXPECT_EQ(walked.files, tree->files);
        } else {
            EXPECT_EQ(walked.unreadable, 1) << "the walk did not say its figure is short";
        }
    }
}

namespace {

enum class Edit { none, addOne, removeMany, removeNext };

// A file system with 1 s times (ext2 with 128-byte inodes) in an image at `image`, mounted at
// `folder`; the error otherwise. Folders list their names in the order they were made.
QString mountCoarseTimes(const QString& image, const QString& folder)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(64 << 20))
        return QStringLiteral("no image file");
    file.close();
    QProcess make;
    make.start(QStringLiteral("/usr/sbin/mkfs.ext2"),
               {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"),
                QStringLiteral("-O"), QStringLiteral("^dir_index"), image});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        return QStringLiteral("mkfs.ext2: ") + QString::fromLocal8Bit(make.readAllStandardError());
    QDir().mkpath(folder);
    QProcess mount;
    mount.start(
        QStringLiteral("/usr/bin/mount"),
        {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"), QStringLiteral("ext2"), image, folder});
    if (!mount.waitForFinished(60000) || mount.exitCode() != 0)
        return QStringLiteral("mount -o loop: ") + QString::fromLocal8Bit(mount.readAllStandardError());
    return {};
}

// Walks `root`; at the bottom, below `level`, edits the level and puts its time back. The names
// the walk met before that are in `seenBefore`, those removed in `removed`.
struct EditedWalk {
    DeepWalk walk;
    QSet<QString> seenBefore;
    QStringList removed;
};

EditedWalk walkEditing(const QString& root, const QString& level, Edit edit)
{
    EditedWalk result;
    const std::vector<std::string> order = listingOrder(level);
    QSet<QString> seen;
    WalkOptions options;
    options.onUnreadable = [&result](const QString&, int) { ++result.walk.unreadable; };
    walkFolder(root, options, [&](const WalkEntry& e) {
        if (!e.info.isRegularFile)
            return WalkAction::Continue;
        ++result.walk.files;
        result.walk.metTwice += seen.contains(e.name) ? 1 : 0;
        seen.insert(e.name);
        if (e.name != QStringLiteral("bottom"))
            return WalkAction::Continue;
        const Edit now = std::exchange(edit, Edit::none);
        if (now == Edit::none)
            return WalkAction::Continue;
        result.seenBefore = seen;
        struct stat before { };
        EXPECT_EQ(::stat(QFile::encodeName(level).constData(), &before), 0);
        QStringList unseen;
        bool afterWalked = false;
        for (const std::string& name : order) {
            const QString n = QString::fromStdString(name);
            if (afterWalked && !seen.contains(n) && n != QStringLiteral("walked"))
                unseen << n;
            afterWalked = afterWalked || n == QStringLiteral("walked");
        }
        if (now == Edit::addOne) {
            QFile added(level + QStringLiteral("/added"));
            EXPECT_TRUE(added.open(QIODevice::WriteOnly));
        } else {
            result.removed = unseen.mid(0, now == Edit::removeNext ? 1 : 500);
            for (const QString& name : std::as_const(result.removed))
                EXPECT_TRUE(QFile::remove(level + QLatin1Char('/') + name));
        }
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(level).constData(), times, 0), 0);
        return WalkAction::Continue;
    });
    return result;
}

} // namespace

// On overlayfs over layers with 1 s times, a level past the held ones whose names changed while
// the walk was below it keeps its time (put back here, as `cp -p` does) and its places are counts
// of names: the walk judges it by what its listing holds, says the figure is short, and still
// walks every name it had not walked. A level left alone is walked whole, with no alarm.
TEST(FolderWalker, ALevelChangedOnAnOverlayWithCoarseTimesIsNamedAndMerged)
{
    ROROR_IN_PRIVATE_MOUNTS();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString disk = temporary.path() + QStringLiteral("/ext2");
    if (const QString error = mountCoarseTimes(temporary.path() + QStringLiteral("/ext2.img"), disk); !error.isEmpty())
        GTEST_SKIP() << "no loop-mounted ext2 here: " << error.toStdString();
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });

    struct Case {
        const char* what;
        Edit edit;
    };
    const Case cases[] = {
        {"left alone", Edit::none},
        {"one file added", Edit::addOne},
        {"500 names removed", Edit::removeMany},
        {"the next name removed", Edit::removeNext},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = disk + QStringLiteral("/%1").arg(run++);
        for (const char* folder : {"/lower", "/upper", "/work", "/merged"})
            ASSERT_TRUE(QDir().mkpath(base + QLatin1String(folder)));
        // 2,000 names in the level, half listed before the folder the walk goes into.
        QString lowerLevel = deepLevel(base + QStringLiteral("/lower/tree")).level;
        ASSERT_TRUE(QDir().mkpath(lowerLevel));
        for (int i = 0; i < 2000; ++i) {
            if (i == 1000) {
                ASSERT_TRUE(QDir().mkpath(lowerLevel + QStringLiteral("/walked/inner")));
            }
            QFile file(lowerLevel + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile bottom(lowerLevel + QStringLiteral("/walked/inner/bottom"));
        ASSERT_TRUE(bottom.open(QIODevice::WriteOnly));
        bottom.close();
        const QByteArray options = "lowerdir=" + QFile::encodeName(base) + "/lower,upperdir=" + QFile::encodeName(base)
            + "/upper,workdir=" + QFile::encodeName(base) + "/work";
        const QByteArray merged = QFile::encodeName(base + QStringLiteral("/merged"));
        ASSERT_EQ(::mount("overlay", merged.constData(), "overlay", 0, options.constData()), 0)
            << "overlay: " << std::strerror(errno);
        const QString root = base + QStringLiteral("/merged/tree");
        const EditedWalk edited = walkEditing(root, deepLevel(root).level, c.edit);
        ::umount2(merged.constData(), MNT_DETACH);

        const int total = 2001;
        EXPECT_EQ(edited.walk.metTwice, 0);
        if (c.edit == Edit::none) {
            EXPECT_EQ(edited.walk.unreadable, 0) << "a level left alone was said to have changed";
            EXPECT_EQ(edited.walk.files, total);
            continue;
        }
        EXPECT_EQ(edited.walk.unreadable, 1) << "the walk did not say its figure is short";
        // Every name there at the end was met: what was read again was merged, not dropped.
        const int expected = c.edit == Edit::addOne ? total + 1 : total - static_cast<int>(edited.removed.size());
        EXPECT_EQ(edited.walk.files, expected);
        EXPECT_GE(edited.seenBefore.size(), 2);
        if (c.edit == Edit::removeMany) {
            EXPECT_EQ(edited.removed.size(), 500);
        }
    }
}
