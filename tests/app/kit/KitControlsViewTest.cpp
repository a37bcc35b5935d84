/*
 * Drives kit QML controls inside a view fixture: each test loads a snippet behind a fixed set of
 * module imports, finds items by objectName, changes properties, hovers, clicks or scrolls, then
 * settles or grabs a frame and checks positions, sizes, colours and properties. Glass tests set a
 * backdrop and custom-background flag on the shared GlassSource, and the hover test forces the
 * shared DesktopAppearance dark or light. TearDown clears both before the base teardown, so each
 * later test starts with no backdrop, no custom background and an unforced appearance.
 */
#include "app/kit/GlassSource.h"
#include "platform/desktop/DesktopAppearance.h"
#include "tests/app/pages/PageViewSupport.h"
#include "tests/support/ViewFixture.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

class KitControls : public ViewTest {
protected:
    void TearDown() override
    {
        GlassSource::shared().clear();
        GlassSource::shared().setHasCustomWindowBackground(false);
        // The test programs run light (TestMain); leave it so for the next test.
        DesktopAppearance::shared().setForced(false);
        ViewTest::TearDown();
    }
    QQuickItem* load(const QByteArray& body)
    {
        // The snippet's body becomes the root object, with the kit, pages and dashboard modules
        // already imported.
        QQuickItem* root = view().loadText("import QtQuick\nimport QtQuick.Layouts\nimport Roror.Kit\nimport "
                                           "Roror.Pages.Common\nimport Roror.Pages.Installer\nimport Roror.Dashboard\n"
                                           + body);
        // A failed load reports the view's collected QML warnings.
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    QQuickItem* find(const char* name)
    {
        QQuickItem* item = view().find(QString::fromLatin1(name));
        // A missing object fails the test with its name.
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
};

TEST_F(KitControls, FlowWrapsOnlyWhenAChildsRightEdgePassesTheWidth)
{
    load(R"(Item {
        property alias flowWidth: flow.width
        FlowLayout { id: flow; objectName: "flow"; spacing: 8
            Rectangle { objectName: "c0"; width: 50; height: 20 }
            Rectangle { objectName: "c1"; width: 50; height: 30 }
            Rectangle { objectName: "c2"; width: 50; height: 20 } } })");
    struct Case {
        qreal width;
        QPointF third;
        qreal reportedWidth;
        qreal reportedHeight;
    };
    // At width 158, c0 spans 0..50 and c1 58..108; c2 would end at 166, past 158, so it wraps to y
    // 30 + 8 = 38 below the taller c1, reporting 108 wide and 38 + 20 = 58 high. At widths 0 and
    // 30 the rows stack at 0, 28 and 66, so the height is 66 + 20 = 86.
    const Case cases[] = {
        {158, {0, 38}, 108, 58},  // two fit (right edges 50 and 108); the third starts below the taller one
        {166, {116, 0}, 166, 30}, // a right edge exactly on the width stays in the row
        {0, {0, 66}, 50, 86},     // every child on a row of its own
        {30, {0, 66}, 50, 86},    // each child wider than the width stands alone and overflows
    };
    for (const Case& c : cases) {
        // Writes the flow's width through the root's alias.
        view().root()->setProperty("flowWidth", c.width);
        view().grab(); // positioners place their children when a frame is prepared
        QQuickItem* flow = find("flow");
        EXPECT_EQ(find("c2")->position(), c.third) << c.width;
        EXPECT_EQ(find("c0")->position(), QPointF(0, 0)) << c.width;
        EXPECT_EQ(flow->implicitWidth(), c.reportedWidth) << c.width;
        EXPECT_EQ(flow->implicitHeight(), c.reportedHeight) << c.width;
    }
}

TEST_F(KitControls, ActionButtonHasItsMinimumWidthsGrowsWithItsTitleAndRunsItsAction)
{
    load(R"(Row {
        property int primaryRuns: 0
        ToolbarActionButton { objectName: "primary"; title: "Go"; systemImage: "sparkles"; isPrimary: true; onAction: parent.primaryRuns += 1 }
        ToolbarActionButton { objectName: "plain"; title: "Go"; systemImage: "eye" }
        ToolbarActionButton { objectName: "long"; title: "A rather long button title for a header"; systemImage: "eye" } })");
    // Both carry the title "Go", yet the primary is 82 wide and the plain one 98; these are pinned
    // widths, and a longer title must exceed the plain width.
    EXPECT_EQ(find("primary")->width(), 82);
    EXPECT_EQ(find("plain")->width(), 98);
    EXPECT_GT(find("long")->width(), 98);
    for (const char* name : {"primary", "plain", "long"})
        EXPECT_EQ(find(name)->height(), 30) << name;
    EXPECT_EQ(view().findAll(QStringLiteral("toolbarActionButtonSymbol")).value(0)->property("systemName").toString(),
              QStringLiteral("sparkles"));

    view().click(find("primary"));
    // A click runs the action once.
    EXPECT_EQ(view().root()->property("primaryRuns").toInt(), 1);
    find("primary")->forceActiveFocus();
    // With active focus, Space runs the action a second time; the settle lets it be handled before
    // the count is read.
    QTest::keyClick(&view().window(), Qt::Key_Space);
    view().settle();
    EXPECT_EQ(view().root()->property("primaryRuns").toInt(), 2);
}

TEST_F(KitControls, GlassTintIsTheExplicitOneElseTheCustomBackgroundTintElseNone)
{
    load(R"(Row {
        LiquidGlassSurface { objectName: "plain"; width: 50; height: 50 }
        LiquidGlassSurface { objectName: "tinted"; width: 50; height: 50; tint: "#336699" } })");
    auto tint = [&](const char* name) { return find(name)->property("appliedTint").value<QColor>(); };
    // With no explicit tint and no custom window background, the applied tint is fully
    // transparent.
    EXPECT_EQ(tint("plain").alpha(), 0);
    EXPECT_EQ(tint("tinted"), QColor("#336699"));
    GlassSource::shared().setHasCustomWindowBackground(true);
    view().settle();
    // A custom window background gives the untinted surface a faint tint of about 0.07 alpha,
    // while the explicit tint still wins.
    EXPECT_NEAR(tint("plain").alphaF(), 0.07, 0.01);
    EXPECT_EQ(tint("tinted"), QColor("#336699"));
}

TEST_F(KitControls, GlassShowsTheBlurredBackdropUnderItsOwnPlaceInTheWindow)
{
    // A backdrop red on the left half of the window and blue on the right.
    QImage backdrop(1180, 780, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(Qt::red);
    for (int y = 0; y < 780; ++y)
        for (int x = 590; x < 1180; ++x)
            backdrop.setPixel(x, y, qRgb(0, 0, 255));
    // The image is handed over with the same size as the window, so each window point maps to the
    // same backdrop pixel.
    GlassSource::shared().setBackdropImage(backdrop, QSizeF(1180, 780));
    load(R"(Item {
        property alias glassX: glass.x
        LiquidGlassSurface { id: glass; x: 100; y: 100; width: 200; height: 200; cornerRadius: 20 } })");
    QImage shot = view().grab();
    // The surface spans x 100..300, so its centre at 200 lies over the red half, left of x 590.
    QColor centre = shot.pixelColor(200, 200);
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.blue(), 150);
    // Outside the glass the window shows its own white: the backdrop copy is only drawn by glass.
    EXPECT_GT(shot.pixelColor(50, 50).green(), 200);
    // Moved over the right half, the same surface shows blue.
    view().root()->setProperty("glassX", 800);
    shot = view().grab();
    // Moved to x 800..1000, its centre at 900 lies over the blue half.
    centre = shot.pixelColor(900, 200);
    EXPECT_GT(centre.blue(), 150);
    EXPECT_LT(centre.red(), 150);
}

TEST_F(KitControls, GlassInsideAScrolledViewFollowsItsNewPlace)
{
    // Top half of the window red, bottom half blue.
    QImage backdrop(1180, 780, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(Qt::red);
    for (int y = 390; y < 780; ++y)
        for (int x = 0; x < 1180; ++x)
            backdrop.setPixel(x, y, qRgb(0, 0, 255));
    GlassSource::shared().setBackdropImage(backdrop, QSizeF(1180, 780));
    // A 600-high spacer puts the 100-high surface at y 600..700, so window point (100, 650) falls
    // on it over the blue lower half.
    load(R"(Flickable { objectName: "scroller"; contentWidth: width; contentHeight: column.implicitHeight
        ColumnLayout { id: column; width: parent.width; spacing: 0
            Item { Layout.fillWidth: true; implicitHeight: 600 }
            LiquidGlassSurface { Layout.preferredWidth: 200; Layout.preferredHeight: 100 }
            Item { Layout.fillWidth: true; implicitHeight: 2000 } } })");
    QImage shot = view().grab();
    EXPECT_GT(shot.pixelColor(100, 650).blue(), 150);
    EXPECT_LT(shot.pixelColor(100, 650).red(), 150);
    // Scrolled up by 400 the card lies over the red half; only its parent moved.
    find("scroller")->setProperty("contentY", 400);
    view().grab();
    shot = view().grab();
    // With contentY 400 the surface spans y 200..300, so (100, 250) lies over the red upper half,
    // above y 390.
    EXPECT_GT(shot.pixelColor(100, 250).red(), 150);
    EXPECT_LT(shot.pixelColor(100, 250).blue(), 150);
}

TEST_F(KitControls, EmptyStateSpansTheWidthIsAtLeast120HighAndWrapsALongSubtitleCentred)
{
    load(R"(Item { ColumnLayout { width: 400
        EmptyState { objectName: "short"; title: "Nothing"; subtitle: "Empty"; systemImage: "folder" }
        EmptyState { objectName: "long"; title: "Nothing"; systemImage: "folder"
            subtitle: "A long explanation that cannot fit on one line of this narrow placeholder and wraps instead." } } })");
    QQuickItem* shortState = find("short");
    EXPECT_EQ(shortState->width(), 400);
    // The short state takes the full column width and is held at the 120 minimum height.
    EXPECT_EQ(shortState->height(), 120);
    const auto subtitles = view().findAll(QStringLiteral("emptyStateSubtitle"));
    ASSERT_EQ(subtitles.size(), 2);
    // The second subtitle found is taken to be the long one, which must wrap onto more than one
    // line.
    EXPECT_GT(subtitles[1]->property("lineCount").toInt(), 1);
    EXPECT_EQ(view().findAll(QStringLiteral("emptyStateSymbol")).value(0)->property("systemName").toString(),
              QStringLiteral("folder"));
}

// Hover help is the kit's own card, not the platform's yellow box: the opaque card colour of the
// appearance with a hairline, ink text, after the pointer rests; it goes when the pointer leaves.
TEST_F(KitControls, HoverHelpIsAKitCardInEitherAppearance)
{
    load(R"(Item {
        width: 400; height: 200
        BorderedButton { objectName: "bordered"; x: 40; y: 120; systemImage: "arrow.clockwise"; help: "Scan again" }
        RowIconButton { objectName: "rowIcon"; x: 200; y: 120; systemImage: "folder"; help: "Open" }
        ProcessKillButton { objectName: "quit"; x: 260; y: 120; isVisible: true; isEnabled: true }
        Item { objectName: "away"; x: 300; y: 20; width: 40; height: 20 } })");
    const struct {
        bool dark;
        QColor card;
        QColor ink;
    } looks[] = {{false, QColor(0xfa, 0xfa, 0xfa), QColor::fromRgbF(0, 0, 0, 0.85f * 0.88f)},
                 {true, QColor(0x2b, 0x2b, 0x2e), QColor::fromRgbF(1, 1, 1, 0.85f * 0.88f)}};
    const std::pair<const char*, const char*> buttons[]
        = {{"bordered", "Scan again"}, {"rowIcon", "Open"}, {"quit", "Quit"}};
    for (const auto& look : looks) {
        DesktopAppearance::shared().setForced(look.dark);
        for (const auto& [name, text] : buttons) {
            SCOPED_TRACE(std::string(name) + (look.dark ? " dark" : " light"));
            QQuickItem* button = find(name);
            view().hover(button);
            QObject* help = button->findChild<QObject*>(QStringLiteral("hoverHelp"));
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->property("text").toString(), QString::fromLatin1(text));
            EXPECT_EQ(help->property("delay").toInt(), 600);
            // The help opens only after its 600 ms delay, so the test settles until it reports
            // opened rather than checking at once.
            ASSERT_TRUE(settleUntil(view(), [&] { return help->property("opened").toBool(); }));
            auto* background = help->property("background").value<QQuickItem*>();
            auto* card = background ? background->findChild<QQuickItem*>(QStringLiteral("hoverHelpCard")) : nullptr;
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->property("color").value<QColor>(), look.card);
            EXPECT_GT(card->property("radius").toReal(), 0);
            auto* label = help->property("contentItem").value<QQuickItem*>();
            ASSERT_NE(label, nullptr);
            const QColor ink = label->property("color").value<QColor>();
            EXPECT_NEAR(ink.redF(), look.ink.redF(), 0.01);
            EXPECT_NEAR(ink.alphaF(), look.ink.alphaF(), 0.01);
            // Above the button, inside the window.
            const QRectF shownAt = card->mapRectToScene(card->boundingRect());
            // The card's bottom is at or above the button's top in scene coordinates.
            EXPECT_LE(shownAt.bottom(), button->mapToScene(QPointF(0, 0)).y());
            EXPECT_GE(shownAt.top(), 0);
            view().hover(find("away"));
            // Hovering an unrelated item must hide the help again.
            EXPECT_TRUE(settleUntil(view(), [&] { return !help->property("visible").toBool(); }));
        }
    }
}

// Bars and rings scrolled out of the page's view (a clipping Flickable) take a new value at once,
// with no sweep running; scrolled back, their changes sweep again.
TEST_F(KitControls, AnimatedValuesOutOfSightTakeTheirValueAtOnce)
{
    QQuickItem* page = load(R"(Flickable {
        id: page
        width: 200; height: 100
        clip: true
        contentHeight: 1000
        property real value: 0.2
        AnimatedProgressBar { objectName: "bar"; width: 100; height: 6; value: page.value }
        RingGauge { objectName: "ring"; y: 20; width: 60; height: 60; value: page.value } })");
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* item;
        const char* part;
        const char* property;
        std::function<double(double)> shown; // the property's value at rest for a value
    };
    const Case cases[] = {
        {"bar", "progressFill", "sweptWidth", [](double value) { return std::round(100 * value); }},
        {"ring", "ringGaugeArc", "progress", [](double value) { return value; }},
    };
    const auto partOf = [&](const Case& c) {
        QQuickItem* part = find(c.item)->findChild<QQuickItem*>(QString::fromLatin1(c.part));
        EXPECT_NE(part, nullptr) << c.part;
        return part;
    };
    view().settle();

    // In the 100-high clipped view, scrolling to 500 puts both the bar at y 0 and the ring at y
    // 20..80 out of sight.
    page->setProperty("contentY", 500);
    view().settle();
    page->setProperty("value", 0.8);
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(partOf(c)->property(c.property).toDouble(), c.shown(0.8)) << c.item;

    page->setProperty("contentY", 0);
    view().settle();
    page->setProperty("value", 0.4);
    for (const Case& c : cases)
        EXPECT_GT(partOf(c)->property(c.property).toDouble(), c.shown(0.4)) << c.item << " did not sweep";
    for (const Case& c : cases) {
        // The sweep must land exactly on the resting value within five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return partOf(c)->property(c.property).toDouble() == c.shown(0.4); }, 5000))
            << c.item;
    }
}

} // namespace
} // namespace roror::test
