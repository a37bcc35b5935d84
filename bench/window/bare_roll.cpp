// The floor of a live figure in plain Qt Quick: one window, built and run the same way as Roror,
// whose only motion is one figure rolling to a new value every 2 s (0.35 s, in-out, the old text
// rising out as the new one rises in), as the Overview's figures do on each refresh. Whatever
// this costs, every window that shows such a change pays at least (bench/dashboard_cpu.sh).

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1180
    height: 780
    visible: true
    title: "Bare"
    Item {
        id: figure
        property int value: 0
        property real progress: 1
        x: 600
        y: 20
        width: 90
        height: 28
        clip: progress < 1
        Text {
            y: (1 - figure.progress) * figure.height * 0.6
            opacity: figure.progress
            text: figure.value + ".0%"
            font.pixelSize: 22
        }
        Text {
            visible: figure.progress < 1
            y: -figure.progress * figure.height * 0.6
            opacity: 1 - figure.progress
            text: (figure.value - 1) + ".0%"
            font.pixelSize: 22
        }
        NumberAnimation on progress {
            id: roll
            running: false
            from: 0
            to: 1
            duration: 350
            easing.type: Easing.InOutQuad
        }
    }
    Timer {
        interval: 2000
        repeat: true
        running: true
        onTriggered: {
            figure.value += 1
            roll.restart()
        }
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
