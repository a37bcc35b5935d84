#include "app/model/AppModel.h"
#include "app/shell/RororApplication.h"
#include "app/shell/QuitPolicy.h"
#include "core/update/InstallTree.h"
#include "platform/AppBundle.h"
#include "base/PlaceCatalogue.h"
#include "platform/SettingsStore.h"
#include "platform/desktop/PortalProxy.h"

#include <QGuiApplication>
#include <QQmlEngine>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // An update the end of the process cut in two is finished or undone before anything else runs.
    if (const std::optional<roror::AppBundle::Location> install = roror::AppBundle::current())
        roror::InstallTree::recover(install->rootPath);
    roror::setPlaceCatalogue(roror::builtPlaceCatalogue());
    // The window reads the settings from the store's copy, never the file; a file that answers
    // late is taken when it does, its values announced then.
    roror::SettingsStore::loadCopy(2000);
    roror::SettingsStore::followFileChanges();
    roror::prepareApplication();
    roror::PortalProxy::install();

    int status = 0;
    {
        roror::AppModel model;
        QQmlEngine engine;
        const std::unique_ptr<QQuickWindow> window = roror::loadMainWindow(engine, model);
        if (!window)
            return 1;
        status = app.exec();
        roror::QuitPolicy::beginQuit();
        // Leaving the scope ends the window, then the model; neither waits for anything.
    }
    roror::QuitPolicy::endProgram(status);
}
