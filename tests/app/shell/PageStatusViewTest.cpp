/*
 * Loads `PageStatusView` inside a small QML wrapper that receives the test model as a required
 * property, at a chosen width and optionally with given recent paths. The tests check the
 * recent-path list, the width of the progress highlight and its `CapsuleBar` drawing, and the
 * running detail line while a gated clean preview is in progress.
 */
#include "app/kit/CapsuleBar.h"
#include "core/model/AppActionFactory.h"
#include "tests/support/ViewFixture.h"

#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QTextOption>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

class PageStatus : public ViewTest {
protected:
    // The strip at the given width, with `paths` as the recently scanned paths (none: the model's).
    QQuickItem* show(int width, const QByteArray& paths = QByteArray())
    {
        // The width is spliced into the QML. The `recentScanPaths` line is written only for
        // non-empty `paths`; otherwise the view binds to the model's own paths.
        const QByteArray qml = "import QtQuick\nimport Roror.App\nimport Roror.Shell\n"
                               "Item {\n required property AppModel model\n"
                               " PageStatusView { width: "
            + QByteArray::number(width) + "; model: parent.model\n"
            + (paths.isEmpty() ? QByteArray() : "  recentScanPaths: " + paths + "\n") + " }\n}\n";
        // The model is passed as the initial value of the wrapper's required property.
        QQuickItem* root = view().loadText(qml, {{QStringLiteral("model"), QVariant::fromValue(&view().model())}});
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return root;
    }
};

// Searches direct children only and returns nullptr when no child has the name.
QQuickItem* childOf(QQuickItem* item, const char* name)
{
    for (QQuickItem* c : item->childItems()) {
        if (c->objectName() == QLatin1String(name))
            return c;
    }
    return nullptr;
}

TEST_F(PageStatus, WithoutPathsTheListIsAbsent)
{
    show(600);
    EXPECT_FALSE(view().find(QStringLiteral("pageStatusPaths"))->isVisible());
    EXPECT_TRUE(view().findAll(QStringLiteral("pageStatusPath")).isEmpty());
}

// Only row 0 has a fully opaque dot and Medium weight. Every row is limited to one line.
TEST_F(PageStatus, OnlyTheFirstPathIsDrawnAsTheCurrentOne)
{
    show(600, R"(["/a/current", "/b/earlier", "/c/earliest"])");
    const QList<QQuickItem*> rows = view().findAll(QStringLiteral("pageStatusPath"));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QList<QQuickItem*> parts = rows[i]->childItems();
        ASSERT_GE(parts.size(), 2);
        const QColor dot = parts[0]->property("color").value<QColor>();
        const QFont font = parts[1]->property("font").value<QFont>();
        EXPECT_EQ(dot.alphaF() == 1.0f, i == 0);
        EXPECT_EQ(font.weight() == QFont::Medium, i == 0);
        EXPECT_EQ(parts[1]->property("maximumLineCount").toInt(), 1);
    }
    // The current path is in the darker ink, the others muted.
    const QColor current = rows[0]->childItems()[1]->property("color").value<QColor>();
    const QColor earlier = rows[1]->childItems()[1]->property("color").value<QColor>();
    EXPECT_GT(current.alphaF(), earlier.alphaF());
}

TEST_F(PageStatus, TheHighlightIsAtLeast48Wide)
{
    // Widths 120 and 150 both give the 48 minimum, while 1000 gives 320.
    for (const auto& [width, highlight] : {std::pair{120, 48.0}, std::pair{150, 48.0}, std::pair{1000, 320.0}}) {
        SCOPED_TRACE(width);
        show(width);
        QQuickItem* bar = view().find(QStringLiteral("pageStatusBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_DOUBLE_EQ(childOf(bar, "barHighlight")->width(), highlight);
        // Drawn cut to the track's capsule, so the highlight rounds off at the ends.
        auto* drawing = qobject_cast<CapsuleBar*>(childOf(bar, "barDrawing"));
        ASSERT_NE(drawing, nullptr);
        // The drawing's fill matches the highlight width and fades.
        EXPECT_DOUBLE_EQ(drawing->property("fillWidth").toDouble(), highlight);
        EXPECT_TRUE(drawing->property("fillFades").toBool());
    }
}

// The line is what the running page's run says of its work, not whatever the status line last got.
TEST_F(PageStatus, ShowsTheRunningDetailAsPlainText)
{
    Gate<CleanPreviewReport> preview;
    options.services
        = [&preview](AppModelServices& s, const TestEnv&) { s.cleanPreview = [&preview] { return preview.future(); }; };
    show(400);
    const QFuture<void> run = view().model().execute(AppActionFactory::clean(true, false));
    // Refreshing the environment between the start and the read checks that the detail still reads
    // the run's text.
    view().model().refreshEnvironment();
    view().settle();
    QQuickItem* detail = view().find(QStringLiteral("pageStatusDetail"));
    EXPECT_EQ(detail->property("text").toString(), QStringLiteral("Working, please wait."));
    EXPECT_EQ(detail->property("text").toString(), view().model().runningDetail());
    // Plain text with word-or-anywhere wrapping, so a long detail wraps instead of being read as
    // markup.
    EXPECT_EQ(detail->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(detail->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
    // Resolving with an empty report lets the run finish before the test ends.
    preview.resolve({});
    EXPECT_TRUE(finish(run));
}

} // namespace
} // namespace roror::test
