/*
 * Registers the gallery states for the window as a whole. These are one picture per page, the
 * dashboard at three health scores, a confirmation, the alert of a stopped clean, two kinds of
 * background and a standalone status view. Setups replace AppModelServices members such as
 * statusSnapshot, cleanExecutor or cleanPreview. Drivers then show a feature and wait. Where the
 * result comes from asynchronous work, such as the status report or a decoded picture, the driver
 * spins on a model value or a backdrop property, grabbing frames while it waits. The desktop state
 * changes process-wide environment and a static wallpaper source, and restores both before it
 * returns.
 */
#include "tests/gallery/PageGallerySupport.h"

#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/model/AppActionFactory.h"
#include "platform/DesktopWallpaper.h"
#include "tests/gallery/GalleryHome.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

namespace roror::gallery {
namespace {

// One picture of the whole window per page slot.
bool addPage(AppFeature feature)
{
    // Names are 'window-page-' plus the feature's raw name, giving each feature its own state.
    return add({QStringLiteral("window-page-") + toRaw(feature),
                [feature](test::ViewFixture& view) { showWindow(view, feature); },
                {}});
}

// Invoked once at static initialization and registers one state per entry of allAppFeatures;
// addPage's results are discarded.
const bool pages = [] {
    for (AppFeature feature : allAppFeatures())
        addPage(feature);
    return true;
}();

// Builds a setup that swaps statusSnapshot for one that ignores the process list and returns a
// default SystemReport with only healthScore set.
std::function<void(AppModelServices&, const test::TestEnv&)> scoring(qint64 score)
{
    return [score](AppModelServices& services, const test::TestEnv&) {
        services.statusSnapshot = [score](const std::optional<QList<SystemReport::ProcessInfo>>&) {
            SystemReport report;
            report.healthScore = score;
            return report;
        };
    };
}

void showWithReport(test::ViewFixture& view)
{
    showWindow(view, AppFeature::dashboard);
    // Spins until the model holds a status report, so the faked score is in place before settling.
    test::spinUntil([&] { return view.model().statusReport().has_value(); });
    view.settle();
}

// The three aura states differ only in the score handed to scoring.
const bool auraGood = add({QStringLiteral("window-aura-good"), showWithReport, scoring(88)});
const bool auraFair = add({QStringLiteral("window-aura-fair"), showWithReport, scoring(60)});
const bool auraPoor = add({QStringLiteral("window-aura-poor"), showWithReport, scoring(30)});

const bool confirmation = add({QStringLiteral("window-confirmation"),
                               [](test::ViewFixture& view) {
                                   showWindow(view, AppFeature::dashboard);
                                   view.model().request(AppActionFactory::optimize(false, false));
                                   view.settle();
                               },
                               {}});

// The alert of a clean the executor stopped: its protection list is not UTF-8 text.
const bool message = add({QStringLiteral("window-message"),
                          [](test::ViewFixture& view) {
                              showWindow(view, AppFeature::clean);
                              // A first clean request with true, then one with false that is
                              // confirmed, so the replaced executor below runs on the confirmed
                              // clean.
                              view.model().request(AppActionFactory::clean(true, false));
                              settleRuns(view);
                              view.model().request(AppActionFactory::clean(false, false));
                              view.model().confirmPendingAction();
                              settleRuns(view);
                              finishTransitions(view);
                          },
                          [](AppModelServices& s, const test::TestEnv& env) {
                              const QString broken = brokenHome(env);
                              // The protection list passed in is ignored. brokenHome's path is
                              // handed to LocalCleanExecutor as the only entry, which gives the
                              // stopped clean the alert shows.
                              s.cleanExecutor = [broken](const CleanPreviewReport& report, const QStringList&) {
                                  return LocalCleanExecutor::clean(report, {broken});
                              };
                          }});

// A photograph-like gradient with a few shapes, so the veil and the cover crop can be judged.
QString eveningPicture(test::ViewFixture& view)
{
    // A 1600 by 1000 picture: a vertical sky gradient, a disc of radius 90 centred at (1200, 380),
    // and a dark band covering the bottom 240 rows from y 760.
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(0.6, QColor(240, 180, 140));
    sky.setColorAt(1, QColor(60, 80, 70));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(250, 240, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(1200, 380), 90, 90);
    painter.setBrush(QColor(40, 60, 50));
    painter.drawRect(0, 760, 1600, 240);
    // The painter is ended before the image is saved, so no painting is still active on it.
    painter.end();
    const QString file = view.env().home() + QStringLiteral("/Pictures/evening.jpg");
    // The Pictures folder is created first because QImage::save does not make missing directories;
    // the .jpg suffix picks the format.
    view.env().makeDir(QStringLiteral("Pictures"));
    image.save(file);
    return file;
}

// A custom background.
const bool background = add({QStringLiteral("window-background"),
                             [](test::ViewFixture& view) {
                                 // finish waits on the future from chooseWindowBackgroundImage
                                 // before the window is shown.
                                 test::finish(view.model().chooseWindowBackgroundImage(eveningPicture(view)));
                                 showWindow(view, AppFeature::dashboard);
                                 // The picture is decoded off the GUI thread.
                                 QQuickItem* backdrop = view.find(QStringLiteral("backdrop"));
                                 // Each grab renders a frame; the loop ends once the backdrop
                                 // exists, shows the image and is no longer reading it.
                                 test::spinUntil([&] {
                                     view.grab();
                                     return backdrop && backdrop->property("imageShown").toBool()
                                         && !backdrop->property("imageReading").toBool();
                                 });
                                 view.settle();
                             },
                             {}});

// The desktop's wallpaper behind the window (GNOME's, from dconf's keyfile in the fixture's home),
// on the Settings page that says so.
void showDesktop(test::ViewFixture& view)
{
    const QString file = eveningPicture(view);
    // A dconf keyfile whose picture-uri is the encoded file URL of the evening picture.
    view.env().writeFile(QStringLiteral(".config/dconf/user.txt"),
                         "[org/gnome/desktop/background]\npicture-uri='" + QUrl::fromLocalFile(file).toEncoded()
                             + "'\n");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // The GNOME desktop variable and a gsettings source that always answers nullopt leave no
    // gsettings value for the wallpaper lookup.
    DesktopWallpaper::setGsettingsSource([](const QString&) -> std::optional<QString> { return std::nullopt; });
    showWindow(view, AppFeature::maintenance);
    QQuickItem* backdrop = view.find(QStringLiteral("backdrop"));
    test::spinUntil([&] {
        view.grab();
        return backdrop && backdrop->property("desktopLayer").toString() == QLatin1String("wallpaper");
    });
    // Both are reset before settling, so later states in the same process see neither the variable
    // nor the stub.
    qunsetenv("XDG_CURRENT_DESKTOP");
    DesktopWallpaper::setGsettingsSource({});
    view.settle();
}
const bool desktop = add({QStringLiteral("window-desktop"), showDesktop, {}});

const bool pageStatus = add({QStringLiteral("page-status"),
                             [](test::ViewFixture& view) {
                                 // Two PageStatusViews: a wide one with three recent scan paths,
                                 // the last too long for one line, and one only 150 wide with
                                 // none.
                                 view.loadText(R"(
import QtQuick
import Roror.App
import Roror.Shell
Item {
    required property AppModel model
    required property string home
    PageStatusView {
        x: 34; y: 40; width: parent.width - 68
        model: parent.model
        recentScanPaths: [parent.home + "/Projects/site/node_modules", parent.home + "/Projects/app/target",
                          parent.home + "/Projects/very/long/path/that/keeps/going/and/going/until/it/cannot/fit/on/one/line/anymore/build"]
    }
    PageStatusView {
        x: 34; y: 260; width: 150
        model: parent.model
    }
}
)",
                                               {{QStringLiteral("model"), QVariant::fromValue(&view.model())},
                                                {QStringLiteral("home"), view.env().home()}});
                                 // A preview that never ends keeps the model busy with its status line.
                                 view.model().request(AppActionFactory::clean(true, false));
                                 view.settle();
                             },
                             [](AppModelServices& services, const test::TestEnv&) {
                                 // The gate is shared, so every copy of the preview lambda hands
                                 // out the same future; nothing here opens it, which keeps the
                                 // preview pending.
                                 auto gate = std::make_shared<test::Gate<CleanPreviewReport>>();
                                 services.cleanPreview = [gate] { return gate->future(); };
                             },
                             true});

} // namespace
} // namespace roror::gallery
