#include "platform/LocalMounts.h"
#include "tests/support/Shares.h"

#include <gtest/gtest.h>

using namespace roror;

// The share work on a path waits on, found in the mount table alone: the innermost share at or
// above the path, also through a local mount inside it; nothing on local disks.
TEST(LocalMounts, TheShareHoldingAPath)
{
    const test::FakeMountTable table({{QStringLiteral("/srv/nas"), QStringLiteral("nfs4")},
                                      {QStringLiteral("/srv/nas/inner"), QStringLiteral("ext4")},
                                      {QStringLiteral("/srv/nas/inner/fuse"), QStringLiteral("fuse.sshfs")},
                                      {QStringLiteral("/mnt/disk"), QStringLiteral("xfs")}});
    const struct {
        const char* path;
        const char* share;
    } cases[] = {
        {"/srv/nas", "/srv/nas"},
        {"/srv/nas/a/b", "/srv/nas"},
        {"/srv/nas/inner/x", "/srv/nas"},
        {"/srv/nas/inner/fuse/y/", "/srv/nas/inner/fuse"},
        {"/srv/nasty", ""},
        {"/mnt/disk/z", ""},
        {"/", ""},
        {"relative/path", "relative/path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalMounts::shareHolding(QString::fromUtf8(c.path)), QString::fromUtf8(c.share)) << c.path;
}
