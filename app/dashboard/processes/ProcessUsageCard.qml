import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// What one process row draws: name and path, pid, CPU and memory shares and the quit button, on
// the list's glass card.
NativeListRow {
    id: card
    property string name
    property string detail
    property string pidText
    property string cpuText
    property string memoryText
    property string cpuTone: "muted"
    property string memoryTone: "muted"
    // Off: changed figures show at once instead of rolling in.
    property bool figuresRoll: true
    property bool quitVisible: false
    property bool quitEnabled: false
    // The quit button's help and accessible name.
    property string quitTitle
    // Said in place of the detail line while set: why the row's last click did nothing.
    property string note
    readonly property bool quitAimed: kill.aimed
    signal quitTriggered()

    spacing: 12
    verticalPadding: 8
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        Text {
            objectName: "processName"
            Layout.fillWidth: true
            // Leading like its column also for a name in a right-to-left script.
            horizontalAlignment: Text.AlignLeft
            text: card.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.ink
            font: AppTypography.font(13, Font.DemiBold, "default", AppTypography.usesEnglish)
        }
        Text {
            objectName: "processDetail"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: card.note.length > 0 ? card.note : card.detail
            textFormat: Text.PlainText
            elide: card.note.length > 0 ? Text.ElideRight : Text.ElideMiddle
            maximumLineCount: 1
            color: card.note.length > 0 ? AppTheme.amber : AppTheme.muted
            font: AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish)
        }
    }
    Text {
        Layout.preferredWidth: 70
        horizontalAlignment: Text.AlignRight
        text: card.pidText
        textFormat: Text.PlainText
        color: AppTheme.muted
        font: AppTypography.font(12, Font.Medium, "monospaced", AppTypography.usesEnglish)
    }
    NumericText {
        objectName: "processCpu"
        Layout.preferredWidth: 86
        Layout.preferredHeight: implicitHeight
        horizontalAlignment: Text.AlignRight
        text: card.cpuText
        animated: card.figuresRoll
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        color: AppTheme[card.cpuTone]
        font: AppTypography.font(12, Font.DemiBold, "monospaced", AppTypography.usesEnglish)
    }
    NumericText {
        objectName: "processMemory"
        Layout.preferredWidth: 86
        Layout.preferredHeight: implicitHeight
        horizontalAlignment: Text.AlignRight
        text: card.memoryText
        animated: card.figuresRoll
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        color: AppTheme[card.memoryTone]
        font: AppTypography.font(12, Font.DemiBold, "monospaced", AppTypography.usesEnglish)
    }
    ProcessKillButton {
        id: kill
        objectName: "killButton"
        Layout.preferredWidth: 28
        isVisible: card.quitVisible
        isEnabled: card.quitEnabled
        title: card.quitTitle
        onTriggered: card.quitTriggered()
    }
}
