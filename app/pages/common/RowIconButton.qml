pragma ComponentBehavior: Bound

import QtQuick
import Roror.Kit

// A borderless icon button of a result row, its text shown as hover help. A disabled button is
// drawn faint and does nothing; so is a refused one, whose hover help says why instead.
Item {
    id: root
    property string systemImage
    property string help
    // Why this row's action is refused; empty when it is not.
    property string refusal
    readonly property bool acts: enabled && refusal.length === 0
    property color tint: AppTheme.accent
    signal clicked()

    implicitWidth: 22
    implicitHeight: 22
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.description: refusal
    Accessible.onPressAction: if (root.acts) root.clicked()
    activeFocusOnTab: acts
    Keys.onSpacePressed: if (root.acts) root.clicked()
    Keys.onReturnPressed: if (root.acts) root.clicked()
    Keys.onEnterPressed: if (root.acts) root.clicked()

    // The ring is made when the button first takes the focus (below the symbol, as the first
    // child would be): a row of buttons builds one item less for each.
    onActiveFocusChanged: {
        if (activeFocus && focusMark === null)
            focusMark = focusMarkMaker.createObject(root);
    }
    property FocusMark focusMark: null
    Component {
        id: focusMarkMaker
        FocusMark {
            z: -1
            outset: 0
            controlRadius: 5
        }
    }

    SymbolImage {
        anchors.centerIn: parent
        systemName: root.systemImage
        size: 14
        color: root.acts ? root.tint : AppTheme.faded(root.tint, 0.3)
        opacity: mouse.pressed ? 0.6 : 1
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        // A refused button still takes the pointer, to tell why.
        enabled: root.enabled
        onClicked: if (root.acts) root.clicked()
        onContainsMouseChanged: {
            if (containsMouse && root.hoverHelp === null)
                root.hoverHelp = hoverHelpMaker.createObject(root);
        }
    }

    // The hover help is made when the pointer first comes over the button: a list builds none for
    // its many buttons until then.
    property HoverHelp hoverHelp: null
    Component {
        id: hoverHelpMaker
        HoverHelp {
            text: root.refusal.length > 0 ? root.refusal : root.help
            visible: mouse.containsMouse && (root.refusal.length > 0 || root.help.length > 0)
        }
    }
}
