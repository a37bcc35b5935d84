// Where a path leads, followed one step at a time and judged by the mount table alone (nothing is
// mounted: the table names a plain folder as a share).

#include "base/LocalMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace roror;
using namespace roror::test;

TEST(LocalMounts, LeadsOntoShareFollowsEveryLinkOnTheWayTable)
{
    TestEnv env;
    const QString home = env.home();
    const QString share = env.outside() + QStringLiteral("/nas share");
    env.makeDir(share + QStringLiteral("/npm"));
    env.makeDir(env.outside() + QStringLiteral("/plain"));
    env.makeDir(QStringLiteral("Library"));
    ASSERT_TRUE(QFile::link(share + QStringLiteral("/npm"), home + QStringLiteral("/.npm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../.npm"), home + QStringLiteral("/Library/npm")));
    ASSERT_TRUE(QFile::link(env.outside() + QStringLiteral("/plain"), home + QStringLiteral("/.cache")));
    const FakeMountTable table({{share, QStringLiteral("nfs")}});

    struct Case {
        QString path;
        bool share;
    };
    const Case cases[] = {
        {home + QStringLiteral("/.npm"), true},
        {home + QStringLiteral("//.npm/_cacache"), true},     // below it, spelled another way
        {home + QStringLiteral("/Library/npm"), true},        // a relative link to the link
        {home + QStringLiteral("/./Library/npm/gone"), true}, // missing on the share: still onto it
        {share, true},
        {home + QStringLiteral("/.cache"), false},
        {home + QStringLiteral("/Library"), false},
        {home + QStringLiteral("/missing/deeper"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalMounts::leadsOntoShare(c.path, home), c.share) << c.path.toStdString();

    // A share the root itself lies on is the user's choice.
    EXPECT_FALSE(LocalMounts::leadsOntoShare(share + QStringLiteral("/npm"), share));
    // A table that cannot be read names no share.
    LocalMounts::setMountTableReader([] { return std::optional<QByteArray>(); });
    EXPECT_FALSE(LocalMounts::leadsOntoShare(home + QStringLiteral("/.npm"), home));
}
