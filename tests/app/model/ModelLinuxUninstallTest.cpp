#include "core/engines/uninstall/UninstallPreviewService.h"
#include "core/model/AppActionFactory.h"
#include "platform/PlaceCatalogue.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/support/LinuxAppsHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;
using ::testing::UnorderedElementsAreArray;

namespace {

// Uninstalling the user's own Linux apps found by the real scan, in a fake home.
class ModelLinuxUninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        setPlaceCatalogue(PlaceCatalogue::linuxDesktop);
        services.uninstallPreview = [] { return UninstallPreviewService::snapshot(); };
    }
    void TearDown() override { setPlaceCatalogue(PlaceCatalogue::macOS); }

    QString p(const QString& relative) const { return apps.path(relative); }

    // Scans, then uninstalls the entries at `paths` and waits for the run's end.
    void uninstall(AppModel& model, const QStringList& paths)
    {
        ASSERT_TRUE(finish(model.execute(AppActionFactory::uninstall(true, false))));
        // Held here: the getter returns a copy, which a loop over its entries would outlive.
        const std::optional<UninstallPreviewReport> report = model.uninstallPreviewReport();
        ASSERT_TRUE(report);
        QList<UninstallPreviewReport::Entry> chosen;
        for (const auto& entry : report->entries()) {
            if (paths.contains(entry.path))
                chosen.append(entry);
        }
        ASSERT_EQ(chosen.size(), paths.size());
        ASSERT_TRUE(finish(model.uninstallSelectedApps(chosen)));
    }

    // Where each item in the Trash came from, by its info file; every item has both halves.
    QStringList trashedPaths() const
    {
        const QString trash = p(".local/share/Trash");
        QStringList origins;
        for (const QString& info : QDir(trash + "/info").entryList({"*.trashinfo"}, QDir::Files)) {
            QFile file(trash + "/info/" + info);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("Path="))
                    origins.append(QUrl::fromPercentEncoding(line.mid(5)));
            }
            const QFileInfo item(trash + "/files/" + info.chopped(QStringLiteral(".trashinfo").size()));
            EXPECT_TRUE(item.exists() || item.isSymLink()) << item.filePath().toStdString();
        }
        return origins;
    }

    TestEnv env;
    LinuxAppsHome apps{env};
    AppModelServices services = fakeServices(env);
};

TEST_F(ModelLinuxUninstall, ChosenAppsGoWithTheirLeftoversAndNothingElseIsTouched)
{
    const QMap<QString, QString> before = apps.snapshot();
    auto model = std::make_unique<AppModel>(services);
    const QStringList chosen = {p(".local/share/flatpak/app/org.example.Paint"), p("Applications/Editor-2.1.AppImage"),
                                p(".local/share/ide-x"), p("bin/runner.sh"), p(".local/bin/sketch.AppImage")};
    uninstall(*model, chosen);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Uninstall Complete"));
    EXPECT_EQ(model->statusDetail(), QStringLiteral("Processed 5 app items."));

    // The Flatpak went through its tool, once; everything else of the home to the Trash.
    EXPECT_EQ(apps.flatpakCalls(), QStringList{QStringLiteral("uninstall --user --noninteractive org.example.Paint")});
    const QStringList trashed = {
        p("Applications/Editor-2.1.AppImage"),
        p(".config/appimagekit-editor"),
        p(".local/share/applications/appimagekit-editor.desktop"),
        p(".local/share/icons/hicolor/256x256/apps/appimagekit-editor.png"),
        p(".local/share/icons/hicolor/scalable/apps/appimagekit-editor.svg"),
        p(".local/share/ide-x"),
        p(".config/ide-x"),
        p(".cache/ide-x"),
        p(".local/share/applications/ide-x.desktop"),
        p(".local/share/icons/hicolor/48x48/apps/ide-x.png"),
        p(".cache/org.example.Paint"),
        p(".var/app/org.example.Paint"),
        p(".config/runner"),
        p(".local/share/applications/runner.desktop"),
        p(".local/bin/sketch.AppImage"),
        p(".local/share/sketch"),
        p(".local/state/sketch"),
    };
    EXPECT_THAT(trashedPaths(), UnorderedElementsAreArray(trashed));

    // What left the home is exactly that, and what the tool removed; nothing else changed.
    QStringList gone = LinuxAppsHome::below(before, p(".local/share/flatpak/app/org.example.Paint"))
        + LinuxAppsHome::below(before, p(".local/share/flatpak/exports/share/applications/org.example.Paint.desktop"));
    for (const QString& path : trashed)
        gone += LinuxAppsHome::below(before, path);
    QMap<QString, QString> expected = before;
    for (const QString& path : gone)
        expected.remove(path);
    const QMap<QString, QString> after = apps.snapshot();
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(QFileInfo::exists(p("bin/runner.sh")));
    EXPECT_TRUE(QFileInfo::exists(env.outside() + "/sketch-cache/keep"));
    // The menu hears of it once.
    EXPECT_EQ(apps.menuCalls(), QStringList{p(".local/share/applications")});
    // Only the app left alone is still listed.
    ASSERT_EQ(model->uninstallPreviewReport()->entries().size(), 1);
    EXPECT_EQ(model->uninstallPreviewReport()->entries().first().path,
              p(".local/share/flatpak/app/org.example.Editor"));
}

TEST_F(ModelLinuxUninstall, TheFlatpakToolsFailureIsNamedAndItsAppKeepsEverything)
{
    apps.failFlatpak();
    const QMap<QString, QString> before = apps.snapshot();
    auto model = std::make_unique<AppModel>(services);
    uninstall(*model, {p(".local/share/flatpak/app/org.example.Paint")});
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Not Completed"));
    EXPECT_THAT(model->statusDetail().toStdString(),
                ::testing::HasSubstr("error: org.example.Paint is needed by org.example.Base"));
    EXPECT_THAT(model->statusDetail().toStdString(),
                ::testing::HasSubstr(
                    "Not uninstalled: “" + apps.path(".local/share/flatpak/app/org.example.Paint").toStdString() + "” ("
                    + (env.outside() + "/tools/flatpak failed (exit status 1): error:").toStdString()));
    EXPECT_EQ(apps.flatpakCalls(), QStringList{QStringLiteral("uninstall --user --noninteractive org.example.Paint")});
    EXPECT_EQ(apps.snapshot(), before);
    EXPECT_TRUE(trashedPaths().isEmpty());
    EXPECT_EQ(model->uninstallPreviewReport()->entries().size(), 6);
}

} // namespace
