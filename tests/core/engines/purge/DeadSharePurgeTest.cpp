// A FUSE share whose server never answers, mounted in a private mount namespace below the folder
// searched for build folders: the search ends, names the share and finds the rest.

#include "core/engines/purge/LocalPurgePreview.h"
#include "core/engines/purge/PurgePreviewService.h"
#include "core/model/FolderAccessError.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

TEST(DeadSharePurge, ASearchHoldingADeadShareEndsAndNamesIt)
{
    if (const QString why = deadShareUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ROROR_IN_PRIVATE_MOUNTS();
    TestEnv env;
    env.writeFile(QStringLiteral("Projects/web/package.json"), "{}");
    env.writeFile(QStringLiteral("Projects/web/node_modules/left-pad/index.js"), QByteArray(200, 'j'));
    env.writeFile(QStringLiteral("Projects/tool/package.json"), "{}");
    // A share where a build folder would be, and one where a project would be.
    const DeadShare inTarget(env.home() + QStringLiteral("/Projects/tool/node_modules"));
    const DeadShare inProjects(env.home() + QStringLiteral("/Projects/nas"));
    ASSERT_TRUE(inTarget.problem().isEmpty()) << inTarget.problem().toStdString();
    ASSERT_TRUE(inProjects.problem().isEmpty()) << inProjects.problem().toStdString();

    const QString root = env.home() + QStringLiteral("/Projects");
    const PurgePreviewReport report = endsWithinBudget<PurgePreviewReport>(
        [root] { return LocalPurgePreview::snapshot(root, 4); }, "the search of a folder holding a dead share");
    QStringList found;
    for (const PurgePreviewReport::Entry& entry : report.entries())
        found.append(entry.path);
    EXPECT_EQ(found, QStringList{root + QStringLiteral("/web/node_modules")});
    QStringList skipped = report.skippedShares();
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{inProjects.folder(), inTarget.folder()}));
}

TEST(DeadSharePurge, AFolderOnADeadShareEndsWithAFailure)
{
    if (const QString why = deadShareUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ROROR_IN_PRIVATE_MOUNTS();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    const QString root = share.folder();
    const QString failure = endsWithinBudget<QString>(
        [root]() -> QString {
            try {
                PurgePreviewService::snapshot(root, {}, {}, std::chrono::milliseconds(500)).result();
            } catch (const FolderAccessError& error) {
                return error.description();
            }
            return QStringLiteral("no failure");
        },
        "the search of a folder on a dead share");
    EXPECT_EQ(failure, QStringLiteral("The folder “%1” couldn’t be read. It stopped answering.").arg(root));
}
