import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// The card of an alert (ShellAlert): mark, title, message and buttons. It holds the alert's
// values, not the alert itself, so the alert can name it without a cycle.
Rectangle {
    id: card
    required property string title
    required property string message
    required property string acceptTitle
    // Empty for a card with a single button.
    property string cancelTitle
    property bool destructive: false
    property bool acceptEnabled: true
    // The accept button before Cancel (a confirmation dialog's order).
    property bool acceptFirst: false
    property string acceptName: "alertAccept"
    // The height the window leaves the card. A message longer than the rest of it allows (a deep
    // path, a long name) is cut in the middle, so both its ends and the buttons stay in sight; the
    // pointer over it shows it whole, to scroll through.
    property real maxHeight: 1e6
    // The button Return answers: Cancel where the other one destroys, else the other one.
    readonly property bool cancelIsDefault: card.destructive && card.cancelTitle.length > 0
    readonly property real messageRoom: card.maxHeight - 40 - mark.height - 3 * column.spacing
                                        - titleText.height - buttons.Layout.topMargin - buttons.implicitHeight
    // The most lines a cut message takes, however tall the window.
    property int mostMessageLines: 12
    readonly property int messageLines: Math.max(1, Math.min(card.mostMessageLines,
                                                             Math.floor(card.messageRoom / messageMetrics.height)))
    signal accepted()
    signal dismissed()

    implicitWidth: 272
    implicitHeight: column.implicitHeight + 40
    radius: 14
    color: AppTheme.card // opaque: no page text may read through an alert
    border.color: AppTheme.shade(0.1)
    border.width: 0.5
    Accessible.role: Accessible.AlertMessage
    Accessible.name: card.title

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 10

        RororMark {
            id: mark
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
        }
        Text {
            id: titleText
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: KitText.wrapped(card.title)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font: AppTypography.font(14, Font.DemiBold, "default", AppTypography.usesEnglish)
        }
        Flickable {
            id: messageArea
            objectName: "alertMessageArea"
            Layout.fillWidth: true
            // A cut message keeps its height while it is shown whole: as many of the text's own
            // lines as the cut one takes.
            Layout.preferredHeight: Math.min(messageText.implicitHeight,
                                             card.messageLines * messageText.implicitHeight / Math.max(1, messageText.lineCount))
            visible: card.message.length > 0
            contentWidth: width
            contentHeight: messageText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            Text {
                id: messageText
                objectName: "alertMessage"
                readonly property string whole: KitText.wrapped(card.message)
                readonly property string fitted: KitText.fitMiddle(messageText.whole, messageText.font,
                                                                    messageArea.width, card.messageLines)
                readonly property bool cut: messageText.fitted !== messageText.whole
                width: messageArea.width
                text: messageText.cut && messageHover.hovered ? messageText.whole : messageText.fitted
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font: AppTypography.font(12, Font.Normal, "default", AppTypography.usesEnglish)
                Accessible.name: card.message
            }
            FontMetrics {
                id: messageMetrics
                font: messageText.font
            }
            HoverHandler {
                id: messageHover
                // Back to the start when the whole message goes.
                onHoveredChanged: if (!hovered) messageArea.contentY = 0
            }
        }
        RowLayout {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            layoutDirection: card.acceptFirst ? Qt.RightToLeft : Qt.LeftToRight

            AlertButton {
                objectName: "alertCancel"
                visible: card.cancelTitle.length > 0
                Layout.fillWidth: true
                title: card.cancelTitle
                prominent: card.cancelIsDefault
                onClicked: card.dismissed()
            }
            AlertButton {
                objectName: card.acceptName
                Layout.fillWidth: true
                enabled: card.acceptEnabled
                opacity: enabled ? 1 : 0.45
                title: card.acceptTitle
                prominent: !card.destructive
                destructive: card.destructive
                onClicked: card.accepted()
            }
        }
    }
}
