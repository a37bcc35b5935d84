// A FUSE share whose server never answers, mounted in a private mount namespace: a folder holding
// it is analysed without it, and a folder on it ends with a failure instead of a walk without end.

#include "core/engines/analysis/LocalAnalysis.h"
#include "core/model/FolderAccessError.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// What analysing a folder on a dead share with `limit` ends with, within the budget.
QString failureOfAnalysing(const QString& root, std::chrono::milliseconds limit)
{
    return endsWithinBudget<QString>(
        [root, limit]() -> QString {
            try {
                LocalAnalysis::checkedSnapshot(root, limit);
            } catch (const FolderAccessError& error) {
                return error.description();
            }
            return QStringLiteral("no failure");
        },
        "the analysis of a folder on a dead share");
}

} // namespace

TEST(DeadShareAnalysis, AFolderHoldingADeadShareIsAnalysedWithoutIt)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    env.writeFile(QStringLiteral("Shares/readme.txt"), QByteArray(300, 'r'));
    env.writeFile(QStringLiteral("Documents/a.txt"), QByteArray(100, 'a'));
    const DeadShare share(env.home() + QStringLiteral("/Shares/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    for (const QString& root : {env.home() + QStringLiteral("/Shares"), env.home()}) {
        SCOPED_TRACE(root.toStdString());
        const AnalysisReport report = endsWithinBudget<AnalysisReport>(
            [root] { return LocalAnalysis::checkedSnapshot(root); }, "the analysis of a folder holding a dead share");
        EXPECT_EQ(report.skippedShares, QStringList{share.folder()});
        EXPECT_EQ(report.totalSize, 300);
    }
}

TEST(DeadShareAnalysis, AFolderOnADeadShareEndsWithAFailure)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    for (const QString& root : {share.folder(), share.folder() + QStringLiteral("/projects")}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(failureOfAnalysing(root, std::chrono::milliseconds(500)), stoppedAnswering(root));
    }
}

// Folders on many dead shares, each given up, leave the scans free: a local folder is still analysed
// within its limit after 8 of them (the scans' threads) and after 50 (more than may stay stuck).
TEST(DeadShareAnalysis, ALocalFolderIsAnalysedHoweverManyDeadSharesWereGivenUp)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    env.writeFile(QStringLiteral("Documents/a.txt"), QByteArray(100, 'a'));
    QStringList folders;
    for (int i = 0; i < 50; ++i)
        folders.append(env.outside() + QStringLiteral("/nas%1").arg(i));
    const DeadShares shares(folders);
    ASSERT_TRUE(shares.problem().isEmpty()) << shares.problem().toStdString();

    qsizetype given = 0;
    for (const qsizetype upTo : {qsizetype(8), folders.size()}) {
        SCOPED_TRACE(upTo);
        for (; given < upTo; ++given) {
            const QString root = folders.at(given) + QStringLiteral("/projects");
            EXPECT_EQ(failureOfAnalysing(root, std::chrono::milliseconds(200)), stoppedAnswering(root));
        }
        const QString local = env.home() + QStringLiteral("/Documents");
        const AnalysisReport report = endsWithinBudget<AnalysisReport>(
            [local] { return LocalAnalysis::checkedSnapshot(local, std::chrono::seconds(5)); },
            "the analysis of a local folder");
        EXPECT_EQ(report.totalSize, 100);
    }
}
