/*
 * Tests InstallTree's replacement of an install prefix by a new tree. SetUp builds an old prefix
 * that mixes roror's files with another program's, and a new tree that adds an icon size and
 * metainfo and drops a doc file. snapshot records the prefix whole, so a run can be compared with
 * the state before it. The step callback given to replace lets a test fail or kill the run at any
 * named step, and steps() rehearses a full run on a throwaway copy to learn those names. recover
 * must then undo or finish a cut-short run, and isOwnFile, ownerOf and dpkgLists are checked on
 * their own.
 */
#include "core/update/InstallTree.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace roror;
using Interruption = InstallTree::Interruption;

namespace {

// Every file and folder under `root`, with each file's content and mode: a tree compared whole.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The path relative to root drops root and its slash: root "/x/.local" with entry
        // "/x/.local/bin/roror" gives "bin/roror".
        const QString relative = it.filePath().mid(root.size() + 1);
        // lstat records a symbolic link by its own mode rather than its target's.
        struct stat info { };
        ::lstat(QFile::encodeName(it.filePath()).constData(), &info);
        // The mode is written in octal, so a 0755 regular file gives "100755". Only regular files
        // get a space and their content appended, so a change in either mode or content changes
        // the map.
        QByteArray value = QByteArray::number(info.st_mode, 8);
        if (S_ISREG(info.st_mode)) {
            QFile file(it.filePath());
            file.open(QIODevice::ReadOnly);
            value += ' ' + file.readAll();
        }
        entries.insert(relative, value);
    }
    return entries;
}

class InstallTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both trees sit under the test environment's own folder, so nothing outside it is
        // touched.
        root = env.outside() + QStringLiteral("/home/.local");
        tree = env.outside() + QStringLiteral("/update");
        // The old install, in a prefix other programs share.
        write(root, "bin/roror", "old program", 0755);
        write(root, "libexec/roror/roror-mount-look", "old helper", 0755);
        write(root, "share/applications/io.github.roror.Roror.desktop", "old entry");
        write(root, "share/icons/hicolor/48x48/apps/io.github.roror.Roror.png", "old icon");
        write(root, "share/doc/roror/dropped-by-the-new-version", "old");
        write(root, "bin/other-tool", "someone else's", 0755);
        write(root, "share/applications/org.example.Other.desktop", "someone else's");
        // The new one, with a size the old one did not have.
        write(tree, "bin/roror", "new program", 0755);
        write(tree, "libexec/roror/roror-mount-look", "new helper", 0755);
        write(tree, "share/applications/io.github.roror.Roror.desktop", "new entry");
        write(tree, "share/icons/hicolor/48x48/apps/io.github.roror.Roror.png", "new icon");
        write(tree, "share/icons/hicolor/512x512/apps/io.github.roror.Roror.png", "new large icon");
        write(tree, "share/metainfo/io.github.roror.Roror.metainfo.xml", "new metainfo");
        // Taken after both trees are written; the interruption tests compare the prefix against
        // it.
        before = snapshot(root);
    }

    // Creates missing parent folders, truncates any existing file and sets the exact mode with
    // chmod, so the umask has no effect. A failed ASSERT here only returns from this helper.
    static void write(const QString& base, const QString& relative, const QByteArray& content, int mode = 0644)
    {
        const QString path = base + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(root + QLatin1Char('/') + relative);
        // The "<missing>" marker lets a file's absence be checked like its content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The install as the new version leaves it: its files new, the others' as they were.
    void expectNewTree() const
    {
        EXPECT_EQ(read(QStringLiteral("bin/roror")), "new program");
        EXPECT_EQ(read(QStringLiteral("libexec/roror/roror-mount-look")), "new helper");
        EXPECT_EQ(read(QStringLiteral("share/icons/hicolor/48x48/apps/io.github.roror.Roror.png")), "new icon");
        EXPECT_EQ(read(QStringLiteral("share/icons/hicolor/512x512/apps/io.github.roror.Roror.png")), "new large icon");
        EXPECT_EQ(read(QStringLiteral("bin/other-tool")), "someone else's");
        EXPECT_EQ(read(QStringLiteral("share/applications/org.example.Other.desktop")), "someone else's");
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/bin/roror")).isExecutable());
        EXPECT_EQ(read(QStringLiteral("share/doc/roror/dropped-by-the-new-version")), "<missing>");
        // No temporary ".roror-update-" file or update journal may be left anywhere in the prefix.
        for (const QString& name : snapshot(root).keys())
            EXPECT_FALSE(name.contains(QStringLiteral(".roror-update-"))
                         || name.endsWith(QStringLiteral("update-journal")))
                << name.toStdString();
    }

    // The steps of a whole replacement, in order.
    QStringList steps()
    {
        // Each regular file in the prefix is mirrored here as "x" with mode 0755. The rehearsal
        // therefore meets the same paths without changing the real prefix. Folders arise only
        // through write's mkpath.
        const QString copy = env.outside() + QStringLiteral("/rehearsal");
        QDir(copy).removeRecursively();
        for (const QString& name : snapshot(root).keys()) {
            const QString from = root + QLatin1Char('/') + name;
            if (QFileInfo(from).isFile())
                write(copy, name, "x", 0755);
        }
        QStringList seen;
        // Every step answers none, so the rehearsal runs to the end and replace returns an empty
        // optional.
        EXPECT_FALSE(InstallTree::replace(copy, tree, [&seen](const QString& step) {
            seen.append(step);
            return Interruption::none;
        }));
        return seen;
    }

    test::TestEnv env;
    QString root;
    QString tree;
    QMap<QString, QByteArray> before;
};

TEST_F(InstallTreeTest, ReplacesRororsFilesAndNoOneElses)
{
    EXPECT_FALSE(InstallTree::problemWith(tree));
    EXPECT_FALSE(InstallTree::replace(root, tree));
    expectNewTree();
    EXPECT_FALSE(InstallTree::recover(root)) << "nothing is left to finish";
}

// Whole or nothing: at whatever step the replacement fails, every file is as it was; at whatever
// step the process ends (nothing more done), the next start undoes it, or finishes it once the new
// tree was whole.
TEST_F(InstallTreeTest, AnyStepCutShortLeavesTheOldTreeOrTheWholeNewOne)
{
    const QStringList all = steps();
    // A rehearsal that saw so few steps could not exercise the rollback in any meaningful way.
    ASSERT_GT(all.size(), 10);
    // With fail, replace must report an error and restore the prefix itself. With kill, it stops
    // with nothing more done, and recover plays the next start.
    for (const Interruption how : {Interruption::fail, Interruption::kill}) {
        for (const QString& at : all) {
            SCOPED_TRACE(
                (QString(how == Interruption::fail ? QStringLiteral("fail at ") : QStringLiteral("kill at ")) + at)
                    .toStdString());
            const std::optional<QString> failure = InstallTree::replace(
                root, tree, [&](const QString& step) { return step == at ? how : Interruption::none; });
            // Reaching "clean" means the new tree is already whole. Both fail and kill at that
            // step must then end in the new tree, never the old.
            const bool completed = at == QLatin1String("clean");
            if (how == Interruption::fail && !completed) {
                ASSERT_TRUE(failure);
                EXPECT_EQ(snapshot(root), before);
                continue;
            }
            // recover's result is not checked here; only the prefix it leaves behind is compared.
            InstallTree::recover(root);
            if (completed) {
                expectNewTree();
                // Back to the old tree for the next case.
                QDir(root).removeRecursively();
                SetUp();
                continue;
            }
            EXPECT_EQ(snapshot(root), before);
        }
    }
}

TEST_F(InstallTreeTest, OnlyRororsOwnFilesMayBeWritten)
{
    const struct {
        const char* path;
        bool own;
    } cases[] = {
        {"bin/roror", true},
        {"libexec/roror/roror-mount-look", true},
        {"share/applications/io.github.roror.Roror.desktop", true},
        {"share/metainfo/io.github.roror.Roror.metainfo.xml", true},
        {"share/icons/hicolor/scalable/apps/io.github.roror.Roror.svg", true},
        {"share/icons/hicolor/256x256/apps/io.github.roror.Roror.png", true},
        {"share/doc/roror/copyright", true},
        {"bin/roror-other", false},
        {"bin/sh", false},
        {"share/applications/org.example.Other.desktop", false},
        {"share/applications/io.github.roror.Roror.desktop.d/x", false},
        {"share/icons/hicolor/48x48/apps/firefox.png", false},
        {"share/icons/hicolor/48x48/apps/io.github.roror.Roror.png/x", false},
        {"share/icons/hicolor/48x48/mimetypes/io.github.roror.Roror.png", false},
        {"share/doc/roror/deeper/file", false},
        {"share/doc/other/copyright", false},
        {"lib/libroror.so", false},
        {"libexec/roror/update-journal", false},
        {"libexec/roror/roror-mount-look.roror-update-new", false},
        {"bin/roror.roror-update-old", false},
        {"libexec/other/tool", false},
        {"../bin/roror", false},
    };
    // The cases show the rule. Only exact roror names are owned: icons only under an apps folder,
    // docs only one level under share/doc/roror. Paths with journal or temporary names, deeper
    // paths and a leading ".." are all refused.
    for (const auto& c : cases)
        EXPECT_EQ(InstallTree::isOwnFile(QString::fromUtf8(c.path)), c.own) << c.path;
}

TEST_F(InstallTreeTest, AJournalNamingPlacesOutsideThePrefixIsNeverActedOn)
{
    // The victim holds "keep", four bytes, so any write to it changes its size.
    const QString outside = env.writeFile(env.outside() + QStringLiteral("/home/victim"), "keep");
    // The journal claims the swap is under way and lists an added path that climbs out of the
    // prefix, an absolute path and a folder above the prefix.
    write(root, "libexec/roror/update-journal",
          "roror update journal 1\nphase swapping\nadd ../../victim\nadd /etc/hostname\nfolder ../..\n");
    // Unlike after a finished replacement, recover reports something here because a journal is
    // present.
    EXPECT_TRUE(InstallTree::recover(root));
    EXPECT_EQ(QFileInfo(outside).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/hostname")));
    // The prefix itself must match its state from before the journal was written, journal removed.
    EXPECT_EQ(snapshot(root), before);
}

TEST(InstallOwner, OnlyTheUsersOwnCopyThatNoPackageListsIsTheirs)
{
    test::TestEnv env;
    const QString program = env.writeFile(env.outside() + QStringLiteral("/prefix/bin/roror"), "x");
    // These stand in for the package database's answer on whether it lists the file.
    const auto listed = [](const QString&) { return true; };
    const auto unlisted = [](const QString&) { return false; };
    EXPECT_EQ(InstallTree::ownerOf(program, unlisted), InstallTree::Owner::user);
    EXPECT_EQ(InstallTree::ownerOf(program, listed), InstallTree::Owner::packageManager);
    // A path that does not exist belongs to someone else.
    EXPECT_EQ(InstallTree::ownerOf(env.outside() + QStringLiteral("/missing"), unlisted),
              InstallTree::Owner::someoneElse);
    // Another user's copy, where this test may hand one over.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
        EXPECT_EQ(InstallTree::ownerOf(program, unlisted), InstallTree::Owner::someoneElse);
        EXPECT_EQ(InstallTree::ownerOf(program, listed), InstallTree::Owner::packageManager);
    }
    // The package manager's own answer for a file it has and one it does not.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/dpkg-query"))) {
        EXPECT_TRUE(InstallTree::dpkgLists(QStringLiteral("/usr/bin/dpkg-query")));
        EXPECT_FALSE(InstallTree::dpkgLists(program));
    }
}

} // namespace
