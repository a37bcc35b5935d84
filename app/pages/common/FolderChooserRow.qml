import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit

// One sub-folder (or offered file) of the folder chooser: a click selects it, a double click
// opens a folder and chooses a file.
Rectangle {
    id: row
    required property int index
    required property string modelData
    required property FolderBrowser browser
    readonly property bool isFolder: row.index < row.browser.folderCount
    readonly property bool selected: row.index === row.browser.selectedIndex
    // A link whose look has not come back: it leads into a share that stopped answering.
    readonly property bool unanswered: row.browser.unansweredFlags[row.index] === true
    signal chosen()
    objectName: "folderChooserRow"
    width: ListView.view ? ListView.view.width : implicitWidth
    height: 28
    radius: 6
    color: row.selected ? AppTheme.faded(AppTheme.accent, 0.22) : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: row.unanswered ? row.modelData + " · " + Tr.text("没有响应", "Not answering") : row.modelData

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        SymbolImage {
            systemName: row.isFolder ? "folder" : "photo"
            size: 12
            color: AppTheme.accent
        }
        Text {
            objectName: "folderChooserRowName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: KitText.shown(row.modelData)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.unanswered ? AppTheme.muted : AppTheme.ink
            font: AppTypography.font(13, Font.Normal, "default", AppTypography.usesEnglish)
        }
        Text {
            objectName: "folderChooserRowNotAnswering"
            visible: row.unanswered
            text: Tr.text("没有响应", "Not answering")
            color: AppTheme.muted
            font: AppTypography.font(11, Font.Medium, "default", AppTypography.usesEnglish)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (row.ListView.view)
                row.ListView.view.forceActiveFocus();
            row.browser.selectedIndex = row.index;
        }
        onDoubleClicked: {
            if (row.isFolder)
                row.browser.enter(row.index);
            else
                row.chosen();
        }
    }
}
