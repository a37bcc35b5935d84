// The Project Cleanup preview over the real scan: folders from an archive or a clone run nothing,
// secrets a global ignore file names are never offered, and links decide where the scan looks.
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/ProjectFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Everything but the project scan is a fake; the scan itself runs for real over files the tests
// write into their own home.
class ModelProjectScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // The real scan is swapped in after the fakes are built, so the preview walks the actual
        // folders under the test home.
        services.purgePreview = AppModelServices::real().purgePreview;
    }

    // Runs the preview of `root` and gives the offered folders relative to `below`.
    QStringList preview(AppModel& model, const QString& root, const QString& below)
    {
        // The scan folder must be chosen before the run, since the preview scans the folder chosen
        // when it starts.
        model.chooseScanPath(root);
        EXPECT_TRUE(finish(model.execute(AppActionFactory::purge(true, false))));
        QStringList found;
        // Without a report the list stays empty, so a failed scan and a scan that found nothing
        // look alike here; tests that care also check the status texts.
        if (const auto report = model.purgePreviewReport()) {
            // Each path loses the folder prefix and its slash: with below "/x/code",
            // "/x/code/svc/dist" becomes "svc/dist".
            for (const auto& entry : report->entries())
                found.append(entry.path.mid(below.size() + 1));
        }
        // Sorted so the comparison does not depend on the order the scan found things in.
        found.sort();
        return found;
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
};

} // namespace

TEST_F(ModelProjectScan, APreviewRunsNoCommandAScannedRepositoryNames)
{
    const QString root = env.makeDir(QStringLiteral("Downloads/project-from-an-archive"));
    const QStringList expected = writeHostileRepositories(env, root);
    // The repository writer asserts as it goes; a fatal failure there ends the test before a
    // half-built tree is scanned.
    ASSERT_FALSE(HasFatalFailure());
    AppModel model(services);
    EXPECT_EQ(preview(model, root, root), expected);
    EXPECT_EQ(markersLeft(env), QStringList());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Project Preview Complete"));
}

TEST_F(ModelProjectScan, SecretsAndOwnFoldersAGlobalIgnoreFileNamesAreNeverOffered)
{
    // The global ignore names ".env", "env/" and "out/", so none of the folders written below may
    // be offered even though their names could look like build output.
    env.writeFile(QStringLiteral(".config/git/ignore"), ".env\nenv/\nout/\n");
    const QString root = env.makeDir(QStringLiteral("code/app"));
    env.writeFile(root + QStringLiteral("/package.json"), "{}");
    env.writeFile(root + QStringLiteral("/.env/API_KEY"), "secret");
    env.writeFile(root + QStringLiteral("/env/production.yaml"), "x");
    env.writeFile(root + QStringLiteral("/docs/out/2023.pdf"), "x");
    // After "add -A" everything not ignored is tracked, leaving nothing for the preview to offer.
    fixtureGit(root, {QStringLiteral("init"), QStringLiteral("-q")});
    fixtureGit(root, {QStringLiteral("add"), QStringLiteral("-A")});
    AppModel model(services);
    EXPECT_EQ(preview(model, root, root), QStringList());
    EXPECT_EQ(model.statusDetail(), QStringLiteral("No obvious cleanup targets were found in this scope."));
}

TEST_F(ModelProjectScan, AWorkTreeWhoseGitIsALinkNeverOffersWhatItsRepositoryTracks)
{
    const QString root = env.makeDir(QStringLiteral("code"));
    writeWorkTreeWithLinkedRepository(env, root + QStringLiteral("/svc"));
    ASSERT_FALSE(HasFatalFailure());
    AppModel model(services);
    EXPECT_EQ(preview(model, root, root), QStringList{QStringLiteral("svc/dist")});
}

TEST_F(ModelProjectScan, AChosenFolderThatIsALinkIsScannedWhereItPoints)
{
    const QString disk = env.makeDir(env.outside() + QStringLiteral("/disk/Projects"));
    env.writeFile(disk + QStringLiteral("/app/package.json"), "{}");
    env.writeFile(disk + QStringLiteral("/app/node_modules/x/index.js"), "x");
    const QString chosen = env.home() + QStringLiteral("/Projects");
    // The chosen folder is a link to a folder outside the home; the scan follows it.
    ASSERT_TRUE(QFile::link(disk, chosen));
    AppModel model(services);
    // Entry paths are under the link's target, so they are made relative to the target, while the
    // report keeps the chosen link as its root.
    EXPECT_EQ(preview(model, chosen, disk), QStringList{QStringLiteral("app/node_modules")});
    EXPECT_EQ(model.purgePreviewReport()->rootPath(), chosen);
    EXPECT_EQ(model.statusDetail(),
              QStringLiteral("Found 1 cleanup items, total %1.").arg(model.purgePreviewReport()->totalSizeText()));
}
