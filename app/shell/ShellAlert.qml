import QtQuick
import QtQuick.Controls

// An alert over the dimmed window: the application mark, a title, a message shown as plain text
// and one or two buttons. It is up exactly while `shown`; the owner ends that in `accepted`.
// Closing it by the user (the cancel button, Escape) reports `dismissed`, where the owner ends
// `shown` too. While it is up it holds the window's pointer and keyboard: nothing behind reacts,
// the focus starts in the alert and Tab and Backtab go round its buttons only. The window's alerts
// and the pages' own (PageAlert) are this one popup.
Popup {
    id: root
    required property bool shown
    required property string title
    required property string message
    required property string acceptTitle
    // Empty for an alert with a single button.
    property string cancelTitle
    // The accept button carries the destructive colour.
    property bool destructive: false
    property bool acceptEnabled: true
    // A confirmation dialog lists its destructive action before Cancel; an alert puts Cancel first.
    property bool acceptFirst: false
    // The accept button's objectName.
    property string acceptName: "alertAccept"
    // Wider for a message that lists paths, so each stays on a line of its own.
    property real cardWidth: 272
    property int mostMessageLines: 12
    signal accepted()
    signal dismissed()

    visible: root.shown && root.parent !== null
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    background: null

    onAboutToShow: {
        // The card is made when the alert is first shown, so an alert that never shows costs nothing.
        (root.contentItem as Loader).active = true
        focusBefore.item = root.parent ? root.parent.Window.activeFocusItem : null
    }
    // Each time it starts on the card, not on the button last used (a card still to be made
    // takes the focus as it comes).
    onOpened: ((root.contentItem as Loader).item as Item)?.forceActiveFocus(Qt.OtherFocusReason)
    onClosed: {
        // The keyboard goes back to where it was before the alert.
        if (focusBefore.item && focusBefore.item.visible)
            focusBefore.item.forceActiveFocus(Qt.OtherFocusReason)
        focusBefore.item = null
        // Closed while still wanted: Escape. Hidden because the owner's state went away: nothing to say.
        if (root.shown && root.parent !== null)
            root.dismissed()
    }

    function answerDefault() {
        if (root.destructive && root.cancelTitle.length > 0)
            root.dismissed()
        else if (root.acceptEnabled)
            root.accepted()
    }

    QtObject {
        id: focusBefore
        property Item item
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    contentItem: Loader {
        active: false
        // The card holds the focus until Tab moves it to a button, so no button looks chosen
        // before the keyboard is used.
        focus: true
        // Return answers the default button: Cancel where the other button destroys, so a stray key
        // runs nothing; else the accept button (a one-button alert's only choice).
        Keys.onReturnPressed: root.answerDefault()
        Keys.onEnterPressed: root.answerDefault()
        sourceComponent: Component {
            AlertCard {
                focus: true
                // qmllint disable unqualified
                title: root.title
                message: root.message
                acceptTitle: root.acceptTitle
                cancelTitle: root.cancelTitle
                destructive: root.destructive
                acceptEnabled: root.acceptEnabled
                acceptFirst: root.acceptFirst
                acceptName: root.acceptName
                implicitWidth: root.cardWidth
                mostMessageLines: root.mostMessageLines
                // The window's height, less a margin above and below.
                maxHeight: root.parent ? root.parent.height - 48 : 1e6
                onAccepted: root.accepted()
                onDismissed: root.dismissed()
                // qmllint enable unqualified
            }
        }
    }
}
