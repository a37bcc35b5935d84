pragma ComponentBehavior: Bound

import QtQuick
import Roror.App
import Roror.Kit

// The row's quit button: shown on hover for a process that may be ended; it keeps its slot when hidden.
Item {
    id: button
    property bool isVisible
    property bool isEnabled
    // Names the process: "Quit Safari".
    property string title: Tr.text("退出", "Quit")
    // The pointer is on the shown button or presses it.
    readonly property bool aimed: hover.hovered || tap.pressed
    signal triggered()
    implicitWidth: 28
    implicitHeight: 28
    enabled: isEnabled
    // Shown on hover, and while it has the keyboard focus.
    opacity: isVisible || activeFocus ? 1 : 0
    scale: isVisible || activeFocus ? 1 : 0.85
    activeFocusOnTab: isEnabled
    Accessible.role: Accessible.Button
    Accessible.name: button.title
    Accessible.onPressAction: if (button.isEnabled) button.triggered()
    Keys.onSpacePressed: if (button.isEnabled) button.triggered()
    Keys.onReturnPressed: if (button.isEnabled) button.triggered()
    Behavior on opacity { enabled: button.visible; NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    Behavior on scale { enabled: button.visible; NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    SymbolImage {
        anchors.centerIn: parent
        // Faded out it is left out of the scene: every frame of a refresh walks each row's nodes.
        visible: button.opacity > 0
        systemName: "xmark.circle.fill"
        size: 15
        weight: Font.Medium
        color: AppTheme.ink
        opacity: tap.pressed ? 0.9 : 0.55
    }
    FocusMark {
        outset: 0
        controlRadius: 14
    }
    TapHandler {
        id: tap
        enabled: button.isVisible && button.isEnabled
        onTapped: button.triggered()
    }
    HoverHandler {
        id: hover
        enabled: button.isVisible
        onHoveredChanged: if (hovered && !button.hoverHelp) button.hoverHelp = hoverHelpMaker.createObject(button)
    }

    // Made when the pointer first comes over the button, so a list of rows builds none until then.
    property HoverHelp hoverHelp: null
    Component {
        id: hoverHelpMaker
        HoverHelp {
            text: button.title
            visible: hover.hovered
        }
    }
}
