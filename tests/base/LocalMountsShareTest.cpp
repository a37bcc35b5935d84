#include "base/LocalMounts.h"
#include "tests/support/Shares.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace roror;

// The share work on a path waits on: the first share that following the path step by step, its
// links too, would enter, named by the store mounted there (one name however it is reached);
// nothing on local disks, nor past a step that is missing. Nothing on a share is looked at.
TEST(LocalMounts, TheShareAPathLiesOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    for (const char* made : {"nas/inner/fuse/y", "fuse", "disk/z", "nasty", "home"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(made)));
    // The table's mounts, each its own store: nas (0:42), nas/inner (0:43), nas/inner/fuse (0:44),
    // fuse (0:45), disk (0:46).
    const test::FakeMountTable table({{root + QStringLiteral("/nas"), QStringLiteral("nfs4")},
                                      {root + QStringLiteral("/nas/inner"), QStringLiteral("ext4")},
                                      {root + QStringLiteral("/nas/inner/fuse"), QStringLiteral("fuse.sshfs")},
                                      {root + QStringLiteral("/fuse"), QStringLiteral("fuse.sshfs")},
                                      {root + QStringLiteral("/disk"), QStringLiteral("xfs")}});
    const auto link = [&](const char* name, const QString& target) {
        ASSERT_TRUE(QFile::link(target, root + QLatin1Char('/') + QLatin1String(name))) << name;
    };
    link("home/projects", root + QStringLiteral("/nas/inner")); // a local link into a share
    link("home/relative", QStringLiteral("../fuse"));
    link("home/dangling", root + QStringLiteral("/nas/gone")); // into the share: not looked at
    link("home/local", root + QStringLiteral("/disk"));
    const QString nas = QStringLiteral("dev 0:42");
    const QString fuse = QStringLiteral("dev 0:45");
    // Whether the table alone tells (a step as written is a share's mount point): then known at once.
    const struct {
        QString path;
        QString share;
        bool byTable;
    } cases[] = {
        {root + QStringLiteral("/nas"), nas, true},
        {root + QStringLiteral("/nas/a/b"), nas, true},
        {root + QStringLiteral("/nas/inner/fuse/y/"), nas, true},
        {root + QStringLiteral("/fuse/y"), fuse, true},
        {root + QStringLiteral("/nasty"), QString(), false},
        {root + QStringLiteral("/disk/z"), QString(), false},
        {root + QStringLiteral("/home"), QString(), false},
        {root + QStringLiteral("/home/projects/app"), nas, false},
        {root + QStringLiteral("/home/relative"), fuse, false},
        {root + QStringLiteral("/home/dangling"), nas, false},
        {root + QStringLiteral("/home/local/z"), QString(), false},
        {root + QStringLiteral("/home/missing/nas"), QString(), false},
        {root + QStringLiteral("/home/../nas/x"), nas, false},
        {root + QStringLiteral("/./fuse//y"), fuse, true},
        {QStringLiteral("relative/path"), QStringLiteral("relative/path"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalMounts::shareOf(c.path), c.share) << c.path.toStdString();
        const std::optional<QString> byTable = LocalMounts::shareOfByTable(c.path);
        EXPECT_EQ(byTable.has_value(), c.byTable) << c.path.toStdString();
        if (byTable) {
            EXPECT_EQ(*byTable, c.share) << c.path.toStdString();
        }
    }
}

// The shares mounted below a folder are found where following the folder step by step leads, as
// shareOf follows it: its links on local disks resolved, never one on a share (the share is not
// entered), and spelled under the folder as given.
TEST(LocalMounts, SharesBelowAFolderAreFoundWhereShareOfLeadsTable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    for (const char* made : {"nas/inner/fuse", "media/usb", "home"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(made)));
    const test::FakeMountTable table({{root + QStringLiteral("/nas"), QStringLiteral("nfs4")},
                                      {root + QStringLiteral("/nas/inner/fuse"), QStringLiteral("fuse.sshfs")},
                                      {root + QStringLiteral("/media"), QStringLiteral("xfs")},
                                      {root + QStringLiteral("/media/usb"), QStringLiteral("fuseblk")}});
    const auto link = [&](const char* name, const QString& target) {
        ASSERT_TRUE(QFile::link(target, root + QLatin1Char('/') + QLatin1String(name))) << name;
    };
    link("home/media", QStringLiteral("../media"));
    link("home/projects", root + QStringLiteral("/nas/inner"));
    link("nas/alias", QStringLiteral("inner")); // on the share: never read
    link("home/aliased", root + QStringLiteral("/nas/alias"));
    const QString home = root + QStringLiteral("/home");
    const struct {
        QString folder;
        QStringList shares;
    } cases[] = {
        {root,
         {root + QStringLiteral("/nas"), root + QStringLiteral("/nas/inner/fuse"),
          root + QStringLiteral("/media/usb")}},
        {home + QStringLiteral("/media"), {home + QStringLiteral("/media/usb")}},
        {home + QStringLiteral("//media/."), {home + QStringLiteral("/media/usb")}},
        {home + QStringLiteral("/projects"), {home + QStringLiteral("/projects/fuse")}},
        {root + QStringLiteral("/nas"), {root + QStringLiteral("/nas/inner/fuse")}},
        // Past the share's mount point the folder is taken as written: the link there is not read,
        // and shareOf names the share it lies on, not one below.
        {home + QStringLiteral("/aliased"), {}},
        {home + QStringLiteral("/missing/media"), {}},
        {QStringLiteral("relative"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalMounts::sharesBelow(c.folder), c.shares) << c.folder.toStdString();
    EXPECT_EQ(LocalMounts::shareOf(home + QStringLiteral("/aliased/fuse")), QStringLiteral("dev 0:42"));
}

// A folder reached through a link into a share that stopped answering: the shares below it, the
// share it lies on and whether it leads onto one are all answered without waiting on the share.
TEST(LocalMounts, AFolderLinkedIntoADeadShareIsAnsweredWithoutEnteringIt)
{
    ROROR_WITH_DEAD_SHARES();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    const test::DeadShare dead(root + QStringLiteral("/mnt/nas"));
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();
    const QString home = root + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QFile::link(dead.folder() + QStringLiteral("/work"), home + QStringLiteral("/work")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../mnt"), home + QStringLiteral("/mnt")));

    struct Answers {
        QStringList belowWork;
        QStringList belowMnt;
        QString shareOfWork;
        QString shareOfNas;
        bool leads = false;
    };
    const Answers answers = test::endsWithinBudget<Answers>(
        [&] {
            Answers found;
            found.belowWork = LocalMounts::sharesBelow(home + QStringLiteral("/work/project"));
            found.belowMnt = LocalMounts::sharesBelow(home + QStringLiteral("/mnt"));
            found.shareOfWork = LocalMounts::shareOf(home + QStringLiteral("/work/project"));
            found.shareOfNas = LocalMounts::shareOf(dead.folder());
            found.leads = LocalMounts::leadsOntoShare(home + QStringLiteral("/work"), home);
            return found;
        },
        "the answers about a folder linked into the dead share");
    EXPECT_TRUE(answers.belowWork.isEmpty()) << answers.belowWork.join(' ').toStdString();
    EXPECT_EQ(answers.belowMnt, QStringList{home + QStringLiteral("/mnt/nas")});
    EXPECT_FALSE(answers.shareOfNas.isEmpty());
    EXPECT_EQ(answers.shareOfWork, answers.shareOfNas);
    EXPECT_TRUE(answers.leads);
}
