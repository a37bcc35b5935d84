#include "core/engines/uninstall/UninstallPreviewService.h"
#include "core/model/AppActionFactory.h"
#include "base/PlaceCatalogue.h"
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
    // The program's own folder for the notes of its Trash moves, empty once they ended.
    void addOwnFolders(QMap<QString, QString>& snapshot) const
    {
        for (const QString& own : {p(".local/share/Roror"), p(".local/share/Roror/TrashMoves")})
            snapshot.insert(own, QStringLiteral("folder"));
    }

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

    // What the fixture's apps other than the runner and the sketch take with them.
    QStringList fixtureAppsTrashed() const
    {
        return {
            p("Applications/Editor-2.1.AppImage"),
            p(".config/appimagekit-editor"),
            p(".local/share/applications/appimagekit-editor.desktop"),
            p(".local/share/icons/hicolor/256x256/apps/appimagekit-editor.png"),
            p(".local/share/icons/hicolor/scalable/apps/appimagekit-editor.svg"),
            p("opt/ide-x"),
            p(".config/ide-x"),
            p(".cache/ide-x"),
            p(".local/share/applications/ide-x.desktop"),
            p(".local/share/icons/hicolor/48x48/apps/ide-x.png"),
            p(".cache/org.example.Paint"),
            p(".var/app/org.example.Paint"),
        };
    }

    // The home is `before` less what went to the Trash and the Flatpaks `removedIds` the tool took.
    void expectOnlyGone(const QMap<QString, QString>& before, const QStringList& trashed,
                        const QStringList& removedIds) const
    {
        QStringList gone;
        for (const QString& id : removedIds)
            gone += LinuxAppsHome::below(before, p(".local/share/flatpak/app/" + id))
                + LinuxAppsHome::below(before, p(".local/share/flatpak/exports/share/applications/" + id + ".desktop"));
        for (const QString& path : trashed)
            gone += LinuxAppsHome::below(before, path);
        QMap<QString, QString> expected = before;
        for (const QString& path : gone)
            expected.remove(path);
        addOwnFolders(expected);
        EXPECT_EQ(apps.snapshot(), expected);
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
                                p("opt/ide-x"), p("bin/runner.sh"), p(".local/bin/sketch.AppImage")};
    uninstall(*model, chosen);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Uninstall Complete"));
    EXPECT_EQ(model->statusDetail(), QStringLiteral("Processed 5 app items."));

    // The Flatpak went through its tool, once; everything else of the home to the Trash.
    EXPECT_EQ(apps.flatpakCalls(), QStringList{QStringLiteral("uninstall --user --noninteractive org.example.Paint")});
    const QStringList trashed = fixtureAppsTrashed()
        + QStringList{
            p(".local/share/applications/runner.desktop"),
            p(".local/bin/sketch.AppImage"),
            p(".local/share/sketch"),
            p(".local/state/sketch"),
        };
    EXPECT_THAT(trashedPaths(), UnorderedElementsAreArray(trashed));

    // What left the home is exactly that, and what the tool removed; nothing else changed.
    expectOnlyGone(before, trashed, {QStringLiteral("org.example.Paint")});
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
    EXPECT_THAT(
        model->statusDetail().toStdString(),
        ::testing::HasSubstr("Not uninstalled: “~/.local/share/flatpak/app/org.example.Paint” ("
                             + (env.outside() + "/tools/flatpak failed (exit status 1): error:").toStdString()));
    EXPECT_EQ(apps.flatpakCalls(), QStringList{QStringLiteral("uninstall --user --noninteractive org.example.Paint")});
    EXPECT_EQ(apps.snapshot(), before);
    EXPECT_TRUE(trashedPaths().isEmpty());
    EXPECT_EQ(model->uninstallPreviewReport()->entries().size(), 6);
}

// A lived-in home: launchers of programs in tools' homes, work trees and localized user folders,
// apps by common names and a stock icon. Uninstalling every row moves only what is the apps'.
TEST_F(ModelLinuxUninstall, EveryRowOfALivedInHomeRemovesOnlyWhatIsTheApps)
{
    env.writeFile(p(".config/user-dirs.dirs"),
                  "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const QStringList programs = {
        ".cargo/bin/alacritty",
        "go/bin/mytool",
        "miniconda3/envs/tools/bin/spyder",
        ".local/pipx/venvs/black/bin/black",
        ".nvm/versions/node/v20/bin/tldr",
        "bin/tool/run.sh",
        ".local/bin/helper/helper",
        "Bureau/jeu/jeu.sh",
        "下载/工具/run.sh",
        "Dokumente/werkzeug/start",
        "work/tools/run.sh",
        "Projects/x/bin/x",
        "Applications/Tools/run.sh",
    };
    const QStringList users
        = {".cargo/credentials.toml", ".cargo/registry/cache/a.crate", "go/pkg/mod/cache/x", "go/src/me/main.go",
           "miniconda3/envs/tools/conda-meta/history", ".local/pipx/venvs/black/pyvenv.cfg", ".nvm/nvm.sh",
           "bin/backup.sh", "Bureau/jeu/sauvegarde.dat", "下载/工具/说明.dat", "Dokumente/werkzeug/brief.odt",
           "work/notes.txt", "work/tools/todo.md", "Projects/.git/HEAD", "Projects/x/src/main.c",
           "Applications/Tools/Lebenslauf.odt",
           // Named like the apps below, the user's own.
           ".local/share/notes/todo.md", ".config/Code/settings.json", ".cache/mail/inbox",
           ".local/share/icons/Papirus/48x48/actions/document-save.svg",
           ".local/share/icons/hicolor/48x48/actions/document-save.png"};
    QStringList launchers;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        env.writeFile(p(programs.at(i)), "#!/bin/sh\n");
        const QString name = "launcher" + QString::number(i) + ".desktop";
        apps.addUserEntry(name, {"Name=Launcher " + QString::number(i), "Exec=" + p(programs.at(i))});
        launchers.append(p(".local/share/applications/" + name));
    }
    for (const QString& user : users)
        env.writeFile(p(user), "the user's " + user.toUtf8());
    // A Flatpak by a common name, and AppImages by names other installations use.
    const QString notes = p(".local/share/flatpak/app/org.example.Notes");
    env.writeFile(notes + "/current/active/metadata", "[Application]\n");
    env.writeFile(p(".local/share/flatpak/exports/share/applications/org.example.Notes.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Notes\nExec=flatpak run org.example.Notes\n");
    env.writeFile(p(".var/app/org.example.Notes/data/db"), "notes");
    for (const char* name : {"Code", "Mail"}) {
        const QString image = p(QStringLiteral("Applications/%1.AppImage").arg(QLatin1String(name)));
        env.writeFile(image, "image");
        apps.addUserEntry(QStringLiteral("%1-image.desktop").arg(QLatin1String(name)),
                          {QStringLiteral("Name=%1").arg(QLatin1String(name)), "Exec=" + image, "Icon=document-save"});
    }
    apps.addSystemEntry("usr/share/applications", "code.desktop",
                        {"Name=Visual Studio Code", "Exec=/usr/share/code/code", "StartupWMClass=Code"});
    apps.addSystemEntry("var/lib/snapd/desktop/applications", "mail.desktop", {"Name=Mail", "Exec=mail"});

    const QMap<QString, QString> before = apps.snapshot();
    auto model = std::make_unique<AppModel>(services);
    ASSERT_TRUE(finish(model->execute(AppActionFactory::uninstall(true, false))));
    QStringList everyRow;
    const auto report = model->uninstallPreviewReport();
    ASSERT_TRUE(report);
    for (const auto& entry : report->entries())
        everyRow.append(entry.path);
    uninstall(*model, everyRow);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Uninstall Complete"));

    // What the fixture's apps take (as in the test above), each launcher, the two AppImages with
    // their own entries, the Flatpak's own data; nothing by a common name, nothing of the user's.
    QStringList trashed = fixtureAppsTrashed()
        + QStringList{
            p(".var/app/org.example.Editor"),
            p(".config/autostart/org.example.Editor.desktop"),
            p(".local/share/applications/runner.desktop"),
            p(".local/bin/sketch.AppImage"),
            p(".local/share/sketch"),
            p(".local/state/sketch"),
            p(".var/app/org.example.Notes"),
            p("Applications/Code.AppImage"),
            p(".local/share/applications/Code-image.desktop"),
            p("Applications/Mail.AppImage"),
            p(".local/share/applications/Mail-image.desktop"),
        };
    trashed += launchers;
    EXPECT_THAT(trashedPaths(), UnorderedElementsAreArray(trashed));
    expectOnlyGone(before, trashed,
                   {QStringLiteral("org.example.Paint"), QStringLiteral("org.example.Editor"),
                    QStringLiteral("org.example.Notes")});
    for (const QString& user : users)
        EXPECT_TRUE(apps.snapshot().contains(p(user))) << user.toStdString();
}

} // namespace
