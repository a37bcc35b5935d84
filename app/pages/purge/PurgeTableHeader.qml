import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// Column titles of the project table: name, type 92, size 82, and the room the rows' action
// buttons take (three 22 wide, two gaps of 12) plus the 2 the rows are inset more than the
// header, so each title sits over its column.
ResultsTableHeader {
    spacing: 12

    ResultsHeaderText {
        Layout.fillWidth: true
        text: Tr.text("名称", "Name")
    }
    ResultsHeaderText {
        objectName: "purgeHeaderType"
        Layout.preferredWidth: 92
        text: Tr.text("类型", "Type")
    }
    ResultsHeaderText {
        objectName: "purgeHeaderSize"
        Layout.preferredWidth: 82
        horizontalAlignment: Text.AlignRight
        text: Tr.text("大小", "Size")
    }
    Item {
        Layout.preferredWidth: 3 * 22 + 2 * 12 + 2
    }
}
