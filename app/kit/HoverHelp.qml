import QtQuick
import QtQuick.Templates as T
import Roror.App

// The hover help of a control: its text on a small opaque card of the window's surfaces (light or
// dark as the window is), with a hairline and a soft shadow, above the control after a short rest
// of the pointer. The control makes it when the pointer first comes over it and binds `visible`.
T.ToolTip {
    id: root

    objectName: "hoverHelp"
    x: Math.round((parent ? parent.width - width : 0) / 2)
    y: -height - 6
    implicitWidth: Math.min(implicitContentWidth + leftPadding + rightPadding, 320)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    margins: 6
    delay: 600
    closePolicy: T.Popup.NoAutoClose

    contentItem: Text {
        objectName: "hoverHelpText"
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.ink
        font: AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish)
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            anchors.topMargin: -1
            radius: 8
            color: Qt.rgba(0, 0, 0, AppTheme.dark ? 0.16 : 0.05)
        }
        Rectangle {
            objectName: "hoverHelpCard"
            anchors.fill: parent
            radius: 6
            color: AppTheme.card
            border.width: 0.8
            border.color: AppTheme.shade(AppTheme.dark ? 0.2 : 0.14)
        }
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InQuad }
    }
}
