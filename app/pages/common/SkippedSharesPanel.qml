import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// The folders below the scanned one that the scan passed over, one line each: shares (network or
// FUSE) whose servers may never answer. The path is cut in the middle; the reason stays whole.
Panel {
    id: root
    property var paths: []

    visible: paths.length > 0
    glass: true
    cornerRadius: 18
    compact: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.paths
            RowLayout {
                id: line
                required property string modelData
                objectName: "skippedShareRow"
                Layout.fillWidth: true
                spacing: 10
                SymbolImage {
                    Layout.preferredWidth: 20
                    Layout.minimumWidth: 20
                    systemName: "externaldrive.badge.minus"
                    size: 13
                    color: AppTheme.amber
                }
                Text {
                    objectName: "skippedSharePath"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: KitText.shownPath(line.modelData)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: AppTheme.ink
                    font: AppTypography.font(12, Font.Normal, "monospaced", AppTypography.usesEnglish)
                }
                Text {
                    objectName: "skippedShareReason"
                    text: Tr.text("已跳过：网络或 FUSE 共享", "skipped: a network or FUSE share")
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: AppTheme.muted
                    font: AppTypography.font(12, Font.Normal, "default", AppTypography.usesEnglish)
                }
            }
        }
    }
}
