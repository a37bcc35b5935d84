import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// The Disk card's drawing: one row per volume, the fullness hint, the read and write rates.
ColumnLayout {
    id: disks
    // Given by the card frame as the drawing is made.
    property diskVisualBody body
    readonly property color hintTone: body.hintIsCritical ? AppTheme.danger : AppTheme.amber
    spacing: 10

    // Up to three volumes stand whole in the card; past that the rest scroll inside it. The card
    // then asks for two volumes and a half (the third cut at the edge to show there are more), less
    // than three whole ones, and its list takes whatever height the cards beside it give the row: its
    // own length never makes the row taller.
    Flickable {
        id: volumes
        objectName: "diskVolumes"
        readonly property int shownWhole: 3
        readonly property bool scrolls: volumeRows.count > volumes.shownWhole
        // The third row as the Repeater makes and drops it: itemAt() is no property, so a binding
        // on it would keep the row of an earlier list (or none) once the rows are made anew.
        property Item third: null
        readonly property Item cut: volumes.scrolls ? volumes.third : null
        Layout.fillWidth: true
        Layout.fillHeight: volumes.scrolls
        Layout.maximumHeight: volumeColumn.implicitHeight
        Layout.preferredHeight: volumes.cut ? Math.round(volumes.cut.y + volumes.cut.height / 2) : volumeColumn.implicitHeight
        contentWidth: width
        contentHeight: volumeColumn.implicitHeight
        interactive: volumes.scrolls
        clip: volumes.scrolls
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: volumeColumn
            width: volumes.width
            spacing: disks.spacing
            Repeater {
                id: volumeRows
                model: disks.body.diskCount
                onItemAdded: (index, item) => {
                    if (index === 2)
                        volumes.third = item
                }
                onItemRemoved: (index, item) => {
                    if (volumes.third === item)
                        volumes.third = null
                }
                DiskCapsuleRow {
                    required property int index
                    width: volumeColumn.width // qmllint disable unqualified
                    item: disks.body.disk(index) // qmllint disable unqualified
                }
            }
        }
    }
    Rectangle {
        objectName: "diskFullnessHint"
        Layout.fillWidth: true
        visible: disks.body.showsHint
        implicitHeight: hintRow.implicitHeight + 10
        radius: 8
        color: Qt.rgba(disks.hintTone.r, disks.hintTone.g, disks.hintTone.b, 0.1)
        RowLayout {
            id: hintRow
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            spacing: 6
            SymbolImage {
                systemName: "exclamationmark.triangle.fill"
                size: 10
                weight: Font.Bold
                color: disks.hintTone
            }
            Text {
                objectName: "diskFullnessText"
                Layout.fillWidth: true
                text: disks.body.hintIsCritical ? Tr.text("磁盘几乎已满，建议立即清理", "Disk almost full, clean up soon")
                                                : Tr.text("磁盘使用紧张，可以做一次清理", "Disk usage is high, consider a cleanup")
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTypography.font(10.5, Font.DemiBold, "default", AppTypography.usesEnglish)
                color: AppTheme.ink
                opacity: 0.9
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        visible: disks.body.showsIO
        color: AppTheme.line
        opacity: 0.5
    }
    RowLayout {
        objectName: "diskIOLine"
        Layout.fillWidth: true
        visible: disks.body.showsIO
        spacing: 14
        DiskIOPair {
            label: Tr.text("读", "R")
            rateText: disks.body.readRateText
            systemImage: "arrow.down"
        }
        DiskIOPair {
            label: Tr.text("写", "W")
            rateText: disks.body.writeRateText
            systemImage: "arrow.up"
        }
        Item { Layout.fillWidth: true }
    }
    // A row made taller by the cards beside it leaves its room below the drawing, as theirs do,
    // never between the volumes and the rates.
    Item {
        Layout.fillHeight: !volumes.scrolls
    }
}
