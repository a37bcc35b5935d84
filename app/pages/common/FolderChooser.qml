import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Shell

// The folder choice of a page: the desktop's own folder dialog where the desktop offers one, else
// this sheet over the window. Choose returns the folder on screen unless one of its sub-folders
// was selected; a double click (or the right arrow) opens a sub-folder, the left arrow goes up.
// With `fileExtensions` set it chooses a file of those extensions instead: Choose stays off until
// a row is selected, opens a selected folder and chooses a selected file.
Popup {
    id: root
    // Where the choice starts: the page's current folder.
    property url startFolder
    property string acceptLabel: Tr.text("选择", "Choose")
    // What the choice is for, above the list.
    property string title
    // A file choice: the extensions offered, the filter's name under the list, and the filter the
    // desktop's own dialog is given.
    property var fileExtensions: []
    property string filterName
    property string desktopNameFilter
    readonly property bool choosesFile: root.fileExtensions.length > 0
    signal folderChosen(url folder)
    signal fileChosen(url file)
    readonly property FolderBrowser browser: FolderBrowser {}

    function choose() {
        if (root.browser.desktopDialogAvailable) {
            if (root.choosesFile)
                desktopFileDialog.open();
            else
                desktopDialog.open();
            return;
        }
        root.browser.fileExtensions = root.fileExtensions;
        root.browser.showUrl(root.startFolder);
        root.open();
    }
    function accept() {
        if (root.choosesFile && !root.browser.fileSelected) {
            root.browser.enter(root.browser.selectedIndex);
            return;
        }
        const chosen = root.browser.chosenUrl;
        root.close();
        if (root.choosesFile)
            root.fileChosen(chosen);
        else
            root.folderChosen(chosen);
    }
    function reject() {
        root.close();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    height: 400
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    background: Rectangle {
        objectName: "folderChooserCard"
        radius: 14
        // Opaque: the page behind must not read through the names and the filter.
        color: AppTheme.card
        border.color: AppTheme.shade(0.1)
        border.width: 0.5
    }


    FolderDialog {
        id: desktopDialog
        parentWindow: root.parent ? root.parent.Window.window : null
        acceptLabel: root.acceptLabel
        currentFolder: root.startFolder
        onAccepted: root.folderChosen(selectedFolder)
    }
    FileDialog {
        id: desktopFileDialog
        parentWindow: root.parent ? root.parent.Window.window : null
        // The desktop's dialogs show no message line: the title carries it.
        title: root.title
        acceptLabel: root.acceptLabel
        fileMode: FileDialog.OpenFile
        currentFolder: root.startFolder
        nameFilters: [root.desktopNameFilter]
        onAccepted: root.fileChosen(selectedFile)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title.length > 0 ? root.title : root.acceptLabel

        Text {
            objectName: "folderChooserTitle"
            Layout.fillWidth: true
            visible: root.title.length > 0
            horizontalAlignment: Text.AlignLeft
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font: AppTypography.font(13, Font.DemiBold, "default", AppTypography.usesEnglish)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            BorderedButton {
                objectName: "folderChooserUp"
                implicitHeight: 26
                enabled: root.browser.canGoUp
                systemImage: "chevron.left"
                help: Tr.text("返回上一级", "Go to Parent Folder")
                onClicked: root.browser.goUp()
            }
            Text {
                objectName: "folderChooserPath"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: KitText.shownPath(root.browser.folder)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: AppTheme.ink
                font: AppTypography.font(12, Font.Normal, "monospaced", AppTypography.usesEnglish)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: AppTheme.wash(0.7)
            border.width: 0.5
            border.color: AppTheme.shade(0.12)

            FolderChooserList {
                id: list
                anchors.fill: parent
                anchors.margins: 4
                focus: true
                browser: root.browser
                onAccepted: root.accept()
            }

            // A folder whose listing never came back: a share that stopped answering, or a link
            // into one among its entries.
            RowLayout {
                objectName: "folderChooserNotAnswering"
                visible: root.browser.notAnswering
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: notAnsweringText.text
                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 2
                    systemName: "exclamationmark.triangle"
                    size: 12
                    color: AppTheme.muted
                }
                Text {
                    id: notAnsweringText
                    objectName: "folderChooserNotAnsweringText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Tr.text("这个文件夹没有响应：它可能位于已停止响应的共享上，或含有指向这种共享的链接。",
                                  "This folder is not answering: it may be on a share that stopped responding, or hold a link into one.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                    font: AppTypography.font(12, Font.Normal, "default", AppTypography.usesEnglish)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolImage {
                visible: root.choosesFile
                systemName: "photo"
                size: 12
                color: AppTheme.muted
            }
            Text {
                objectName: "folderChooserFilter"
                Layout.fillWidth: true
                visible: root.choosesFile
                horizontalAlignment: Text.AlignLeft
                text: root.filterName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.muted
                font: AppTypography.font(12, Font.Normal, "default", AppTypography.usesEnglish)
            }
            Item {
                Layout.fillWidth: true
                visible: !root.choosesFile
            }
            AlertButton {
                objectName: "folderChooserCancel"
                title: Tr.text("取消", "Cancel")
                onClicked: root.close()
            }
            AlertButton {
                objectName: "folderChooserChoose"
                title: root.acceptLabel
                prominent: true
                enabled: !root.choosesFile || root.browser.selectedIndex >= 0
                onClicked: root.accept()
            }
        }
    }

    onOpened: list.forceActiveFocus()
}
