import QtQuick
import QtQuick.Controls.Basic
import Roror.App
import Roror.Kit

// The process list's context menu on the window's card surface (rounded, the panel colours of the
// light or dark look): Quit, Force Quit…, a divider and Show in Finder, for the process the page
// holds as the menu's target. A disabled entry is drawn in the quiet colour, symbol and title.
Menu {
    id: menu
    required property DashboardPage page

    padding: 5
    onClosed: menu.page.closeMenu()

    background: Rectangle {
        implicitWidth: 196
        radius: 10
        color: AppTheme.card
        border.color: AppTheme.shade(0.14)
        border.width: 0.5
    }

    // An entry led by its symbol, both in the entry's colour; the hovered one on a soft rounded wash.
    component Entry: MenuItem {
        id: entry
        property string systemImage
        property color tint: AppTheme.ink
        readonly property color shownColor: entry.enabled ? entry.tint : AppTheme.quiet
        implicitHeight: 28
        leftPadding: 8
        rightPadding: 12
        background: Rectangle {
            radius: 6
            color: entry.highlighted && entry.enabled ? AppTheme.shade(0.08) : "transparent"
        }
        contentItem: Row {
            spacing: 8
            SymbolImage {
                objectName: "menuSymbol"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                systemName: entry.systemImage
                size: 14
                color: entry.shownColor
            }
            Text {
                objectName: "menuTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                color: entry.shownColor
                font: AppTypography.font(13, Font.Normal, "default", AppTypography.usesEnglish)
            }
        }
    }

    Entry {
        objectName: "quitItem"
        systemImage: "xmark"
        text: Tr.text("退出", "Quit")
        Accessible.name: menu.page.menuQuitTitle
        enabled: menu.page.menuCanTerminate
        onTriggered: menu.page.quitMenuTarget()
    }
    Entry {
        objectName: "forceQuitItem"
        systemImage: "exclamationmark.octagon"
        text: Tr.text("强制退出…", "Force Quit…")
        Accessible.name: menu.page.menuForceQuitTitle
        tint: AppTheme.danger
        enabled: menu.page.menuCanTerminate
        onTriggered: menu.page.forceQuitMenuTarget()
    }
    MenuSeparator {
        topPadding: 4
        bottomPadding: 4
        contentItem: Rectangle {
            implicitHeight: 1
            color: AppTheme.line
        }
    }
    Entry {
        objectName: "revealItem"
        systemImage: "folder"
        text: Tr.systemText("在 Finder 中显示", "Show in Finder")
        enabled: menu.page.menuCanReveal
        onTriggered: menu.page.revealMenuTarget()
    }
}
