import QtQuick
import Roror.App
import Roror.Kit

// A button of the window-wide alerts.
Rectangle {
    id: root
    required property string title
    property bool prominent: false
    property bool destructive: false
    signal clicked()

    implicitHeight: 30
    implicitWidth: Math.max(96, label.implicitWidth + 28)
    radius: 8
    // A choice that cannot be made yet reads as such.
    opacity: root.enabled ? 1 : 0.45
    color: root.prominent ? AppTheme.accent
         : AppTheme.shade(pointer.pressed ? 0.12 : pointer.containsMouse ? 0.09 : 0.06)
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        color: root.prominent ? "white" : root.destructive ? AppTheme.danger : AppTheme.ink
        font: AppTypography.font(13, Font.Medium, "default", AppTypography.usesEnglish)
    }

    FocusMark {
        controlRadius: 8
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
