#include "platform/LocalMounts.h"
#include "tests/support/Shares.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    const struct {
        QString path;
        QString share;
    } cases[] = {
        {root + QStringLiteral("/nas"), nas},
        {root + QStringLiteral("/nas/a/b"), nas},
        {root + QStringLiteral("/nas/inner/fuse/y/"), nas},
        {root + QStringLiteral("/fuse/y"), fuse},
        {root + QStringLiteral("/nasty"), QString()},
        {root + QStringLiteral("/disk/z"), QString()},
        {root + QStringLiteral("/home"), QString()},
        {root + QStringLiteral("/home/projects/app"), nas},
        {root + QStringLiteral("/home/relative"), fuse},
        {root + QStringLiteral("/home/dangling"), nas},
        {root + QStringLiteral("/home/local/z"), QString()},
        {root + QStringLiteral("/home/missing/nas"), QString()},
        {root + QStringLiteral("/home/../nas/x"), nas},
        {QStringLiteral("relative/path"), QStringLiteral("relative/path")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalMounts::shareOf(c.path), c.share) << c.path.toStdString();
}
