import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// One process: name and path, pid, CPU and memory shares and the hover quit button (the list holds
// the context menu).
Item {
    id: row
    required property DashboardPage page
    required property int index
    required property string rowKey
    required property string name
    required property string detail
    required property string pidText
    required property string cpuText
    required property string memoryText
    required property string cpuTone
    required property string memoryTone
    required property bool cpuKnown
    required property bool memoryKnown
    required property bool canTerminate
    required property bool ended
    // Off: changed figures show at once instead of rolling in.
    property bool animated: true
    // Off while the list waits for the pointer to move (something lay over it).
    property bool quitShown: true
    required property bool placeChanged
    // Taken from the view's pool: the row's figures belong to another process than before, so they
    // are shown, not rolled in from the old ones.
    property bool pooled: false
    // How far in the row is drawn: 0 while it fades in, 1 when whole.
    property real arrival: 1
    // Where the view last laid the row out; a new place for the same process slides it from there.
    property real laidY: NaN
    readonly property bool isHovered: hover.hovered
    implicitHeight: card.implicitHeight

    // A row made for a process that is new or changed place fades and slides in; one made because
    // the list was scrolled is simply there (the list settles the places when the user scrolls).
    function arrive() {
        if (row.animated && row.placeChanged)
            arriving.restart()
        // The view places the row right after; that first place is not a move.
        row.laidY = NaN
    }
    Component.onCompleted: row.arrive()
    ListView.onPooled: {
        row.pooled = true
        arriving.complete()
        sliding.complete()
    }
    // The view leaves a row that faded out as it was when it goes back to the pool.
    ListView.onReused: {
        row.pooled = false
        row.opacity = 1
        row.x = 0
        row.arrive()
    }
    // A row the view made at the place it was then given (no change of y) has that place still
    // when the list changes; the view lays the rows out anew only after that.
    onIndexChanged: {
        if (isNaN(row.laidY))
            row.laidY = row.y
    }
    onYChanged: {
        if (row.animated && !row.pooled && !isNaN(row.laidY) && row.y !== row.laidY) {
            // From where it is drawn now, and from just beyond the view's edge when it comes from
            // further away.
            const reach = row.ListView.view ? row.ListView.view.height : row.height
            shift.y = Math.max(-reach, Math.min(reach, shift.y + row.laidY - row.y))
            sliding.restart()
        }
        row.laidY = row.y
    }
    ParallelAnimation {
        id: arriving
        NumberAnimation { target: row; property: "arrival"; from: 0; to: 1; duration: 250; easing.type: Easing.OutQuad }
        NumberAnimation { target: shift; property: "x"; from: 40; to: 0; duration: 250; easing.type: Easing.OutQuad }
    }
    NumberAnimation {
        id: sliding
        target: shift
        property: "y"
        to: 0
        duration: 250
        easing.type: Easing.OutQuad
    }

    HoverHandler {
        id: hover
    }
    NativeListRow {
        id: card
        objectName: "processCard"
        width: row.width
        height: row.height
        transform: Translate { id: shift }
        // A process that ended while the rows were held; it leaves when they are released.
        opacity: (row.ended ? 0.45 : 1) * row.arrival
        spacing: 12
        verticalPadding: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "processName"
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.ink
                font: AppTypography.font(13, Font.DemiBold, "default", AppTypography.usesEnglish)
            }
            Text {
                objectName: "processDetail"
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: AppTheme.muted
                font: AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish)
            }
        }
        Text {
            Layout.preferredWidth: 70
            horizontalAlignment: Text.AlignRight
            text: row.pidText
            textFormat: Text.PlainText
            color: AppTheme.muted
            font: AppTypography.font(12, Font.Medium, "monospaced", AppTypography.usesEnglish)
        }
        NumericText {
            objectName: "processCpu"
            Layout.preferredWidth: 86
            Layout.preferredHeight: implicitHeight
            horizontalAlignment: Text.AlignRight
            text: row.cpuText
            animated: row.animated && !row.pooled
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            color: AppTheme[row.cpuTone]
            font: AppTypography.font(12, Font.DemiBold, "monospaced", AppTypography.usesEnglish)
        }
        NumericText {
            objectName: "processMemory"
            Layout.preferredWidth: 86
            Layout.preferredHeight: implicitHeight
            horizontalAlignment: Text.AlignRight
            text: row.memoryText
            animated: row.animated && !row.pooled
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            color: AppTheme[row.memoryTone]
            font: AppTypography.font(12, Font.DemiBold, "monospaced", AppTypography.usesEnglish)
        }
        ProcessKillButton {
            objectName: "killButton"
            Layout.preferredWidth: 28
            isVisible: row.isHovered && row.canTerminate && row.quitShown
            isEnabled: row.canTerminate
            onTriggered: row.page.quit(row.index)
        }
    }
}
