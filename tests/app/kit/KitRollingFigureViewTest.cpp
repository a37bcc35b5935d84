#include "tests/support/ViewFixture.h"

#include <QFont>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QThread>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

// A rolling figure beside the plain text it must come to rest as: same text, font and colour.
constexpr const char* figureQml = R"(
import QtQuick
import Roror.Kit
Item {
    property alias value: figure.text
    property alias pixelSize: figure.font.pixelSize
    property real figureWidth: 0
    NumericText {
        id: figure
        objectName: "figure"
        x: 20.35; y: 20.6
        width: parent.figureWidth > 0 ? parent.figureWidth : implicitWidth
        duration: 150
        text: "0.0%"
        font.pixelSize: 22
        font.bold: true
        color: "#204060"
    }
    Text {
        objectName: "reference"
        x: 20.35; y: 120.6
        width: figure.width
        text: figure.text
        textFormat: Text.PlainText
        font: figure.font
        color: figure.color
        verticalAlignment: Text.AlignVCenter
    }
}
)";

class RollingFigure : public ViewTest {
protected:
    QQuickItem* find(const char* name) { return view().find(QString::fromLatin1(name)); }
    double progress() { return find("figure")->property("progress").toDouble(); }
    // Frames go by, drawn by the window as on screen, until the roll has run for `share` of its
    // time or has ended.
    void rollFor(double share)
    {
        ASSERT_TRUE(spinUntil(
            [&] {
                QThread::msleep(5);
                return progress() >= share;
            },
            5000));
    }
    // At rest: the plain text at its own size, nothing of the previous text, no picture kept.
    void expectAtRest(const QString& value, int pixelSize, const std::string& where)
    {
        QQuickItem* figure = find("figure");
        QQuickItem* current = find("numericCurrent");
        QQuickItem* leaving = find("numericLeaving");
        QQuickItem* reference = find("reference");
        EXPECT_EQ(current->property("text").toString(), value) << where;
        EXPECT_EQ(current->property("font").value<QFont>().pixelSize(), pixelSize) << where;
        EXPECT_EQ(current->y(), 0) << where;
        EXPECT_EQ(current->opacity(), 1) << where;
        EXPECT_EQ(current->scale(), 1) << where;
        EXPECT_FALSE(leaving->isVisible()) << where;
        EXPECT_FALSE(figure->clip()) << where;
        for (QQuickItem* text : {current, leaving})
            EXPECT_FALSE(QQmlProperty::read(text, QStringLiteral("layer.enabled")).toBool()) << where;
        EXPECT_EQ(figure->implicitWidth(), reference->implicitWidth()) << where;
        EXPECT_EQ(figure->height(), reference->height()) << where;
        // What is drawn is the plain text, pixel for pixel, on screen as in a fresh picture.
        const QImage shot = view().onScreen();
        const QImage fresh = view().grab().convertToFormat(shot.format());
        EXPECT_EQ(shot, fresh) << where << " left something on screen";
        const QRect at = figure->mapRectToScene(QRectF(0, 0, figure->width(), figure->height())).toAlignedRect();
        const QRect plain = reference->mapRectToScene(QRectF(0, 0, figure->width(), figure->height())).toAlignedRect();
        EXPECT_EQ(shot.copy(at), shot.copy(plain)) << where;
    }
};

// Many changes in a row, some while the previous roll is still running, some with a new size of
// type or a new width: each roll ends in the plain text at its own size.
TEST_F(RollingFigure, EveryRollEndsInThePlainTextAtItsOwnSize)
{
    ASSERT_NE(view().loadText(figureQml), nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    view().grab();
    expectAtRest(QStringLiteral("0.0%"), 22, "first");

    struct Step {
        const char* value;
        int pixelSize;
        qreal width;  // 0: its own
        double cutAt; // the next change comes at this share of the roll (1: after it ended)
    };
    const Step steps[] = {
        {"42.1%", 22, 0, 1},    {"42.3%", 22, 0, 0.3}, {"43.0%", 22, 0, 0.5}, {"100.0%", 22, 0, 1},
        {"9.9%", 22, 0, 0.2},   {"14.5%", 30, 0, 1},   {"14.6%", 18, 0, 0.4}, {"88", 30, 0, 0.7},
        {"N/A", 18, 0, 1},      {"64", 30, 0, 0.1},    {"63", 30, 0, 0.1},    {"62", 30, 0, 1},
        {"7.0%", 22, 140, 0.5}, {"17.0%", 22, 60, 1},  {"17.5%", 22, 0, 0.9}, {"0.0%", 22, 0, 1},
    };
    for (const Step& step : steps) {
        const std::string where = step.value;
        view().root()->setProperty("figureWidth", step.width);
        view().root()->setProperty("pixelSize", step.pixelSize);
        view().root()->setProperty("value", QString::fromLatin1(step.value));
        rollFor(step.cutAt);
        if (step.cutAt < 1)
            continue;
        expectAtRest(QString::fromLatin1(step.value), step.pixelSize, where);
    }
}

} // namespace
} // namespace roror::test
