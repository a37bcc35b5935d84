pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// One app: the box (while choosing), its icon, name and path, last use, source and sizes. The
// cells inside use plain positioning (the row itself is the only layout), so a table of hundreds
// of apps builds its rows quickly.
ResultsTableRow {
    id: row
    required property UninstallPage page
    required property string name
    required property string path
    required property string source
    required property string keptReason
    required property string lastOpenedText
    required property string appSizeText
    required property string leftoverSizeText
    required property string iconSource
    required property bool selected
    objectName: "uninstallRow"
    spacing: 0

    Item {
        id: appCell
        Layout.fillWidth: true
        implicitHeight: Math.max(24, texts.implicitHeight)
        readonly property real boxWidth: row.page.isSelectingApps ? 28 + 10 : 0

        // The box is made the first time the page chooses apps: most tables never show it.
        property SelectionCheckbox box: null
        readonly property bool selecting: row.page.isSelectingApps
        onSelectingChanged: makeBox()
        Component.onCompleted: makeBox()
        function makeBox() {
            if (!appCell.selecting || appCell.box !== null)
                return;
            appCell.box = boxMaker.createObject(appCell);
            appCell.box.toggled.connect(checked => row.page.setSelected(row.path, checked));
        }
        Component {
            id: boxMaker
            SelectionCheckbox {
                objectName: "uninstallRowBox"
                visible: row.page.isSelectingApps
                checked: row.selected
                x: (28 - width) / 2
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        UninstallAppIcon {
            id: icon
            x: appCell.boxWidth
            anchors.verticalCenter: parent.verticalCenter
            source: row.iconSource
        }
        Column {
            id: texts
            x: icon.x + icon.width + 10
            width: Math.max(0, appCell.width - x)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "uninstallRowName"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: KitText.shown(row.name)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: AppTheme.ink
                font: AppTypography.font(13, Font.DemiBold, "default", AppTypography.usesEnglish)
            }
            Text {
                objectName: "uninstallRowPath"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: KitText.shownPath(row.path)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: AppTheme.muted
                font: AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish)
            }
            // Why the app's own folder stays where it is: a sentence of a usual length whole even in
            // the narrow column of a small window; a longer one cut in the middle, so the end of the
            // folder it names (the name that matters) and what is removed still show.
            Text {
                id: keptReason
                objectName: "uninstallRowKeptReason"
                visible: row.keptReason.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: keptReason.width > 0 ? KitText.fitMiddle(row.keptReason, keptReason.font, keptReason.width, 5) : row.keptReason
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 5
                color: AppTheme.muted
                font: AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish)
            }
        }
    }
    Item {
        Layout.preferredWidth: 16
        Layout.minimumWidth: 16
    }
    Text {
        objectName: "uninstallRowLastOpened"
        Layout.preferredWidth: 108
        Layout.minimumWidth: 108
        text: row.lastOpenedText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.muted
        font: AppTypography.font(12, Font.Medium, "default", AppTypography.usesEnglish)
    }
    Text {
        objectName: "uninstallRowSource"
        Layout.preferredWidth: 124
        Layout.minimumWidth: 124
        // Where the app was found, then its leftovers on a line of their own: together they do not
        // fit the column's width.
        text: row.source.replace(" · ", "\n")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
        color: AppTheme.muted
        font: AppTypography.font(12, Font.Medium, "default", AppTypography.usesEnglish)
    }
    UninstallSizeColumn {
        Layout.preferredWidth: 150
        Layout.minimumWidth: 150
        appSizeText: row.appSizeText
        leftoverSizeText: row.leftoverSizeText
    }
}
