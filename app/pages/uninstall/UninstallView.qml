import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// The Uninstall Apps page: the scan contract before the first preview, the busy strip or the app
// table with its selection mode and sort order, and the page's own confirmation.
NativePage {
    id: root
    required property AppModel model
    objectName: "uninstallView"
    title: Tr.text("卸载", "Uninstall")
    subtitle: Tr.systemText("查找应用本体和偏好设置、启动项、日志、缓存等残留文件。", "Find apps along with leftover preferences, login items, logs, and caches.")
    pageScrolls: false

    UninstallPage {
        id: uninstallPage
        objectName: "uninstallPage"
        model: root.model
        active: root.visible
    }
    // The table's fonts are prepared while the preview runs.
    FontPreparer {
        busy: uninstallPage.busy
        fonts: [AppTypography.font(13, Font.DemiBold, "default", AppTypography.usesEnglish),
                AppTypography.font(11, Font.Normal, "default", AppTypography.usesEnglish),
                AppTypography.font(12, Font.Medium, "default", AppTypography.usesEnglish),
                AppTypography.font(12, Font.DemiBold, "monospaced", AppTypography.usesEnglish),
                AppTypography.font(10, Font.Normal, "default", AppTypography.usesEnglish)]
    }

    Panel {
        objectName: "uninstallHeader"
        Layout.fillWidth: true
        glass: true
        cornerRadius: 26
        compact: false

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            PageHeaderLabel {
                objectName: "uninstallHeaderLabel"
                Layout.fillWidth: true
                systemImage: uninstallPage.hasLastUninstall ? "clock.arrow.circlepath" : "app.dashed"
                title: uninstallPage.busy ? uninstallPage.busyTitle : uninstallPage.hasLastUninstall ? uninstallPage.lastUninstallText : Tr.text("还没卸载过", "No uninstalls yet")
                detail: uninstallPage.busy ? uninstallPage.busyDetail : Tr.text("先看应用列表，再决定要处理哪个应用。", "Check the app list first, then choose what to remove.")
                failed: uninstallPage.hasFailure
                failureTitle: uninstallPage.failureTitle
                failureDetail: uninstallPage.failureDetail
            }
            ToolbarActionButton {
                objectName: "uninstallPreviewButton"
                enabled: !uninstallPage.busy
                title: uninstallPage.hasReport ? Tr.text("重新扫描", "Rescan") : Tr.text("预览", "Preview")
                systemImage: "eye"
                isPrimary: true
                onAction: uninstallPage.preview()
            }
            ToolbarActionButton {
                objectName: "chooseAppsButton"
                enabled: !uninstallPage.busy
                visible: uninstallPage.hasReport
                title: Tr.text("选择应用", "Choose Apps")
                systemImage: "app.badge"
                onAction: uninstallPage.enterUninstallSelection()
            }
        }
    }

    UninstallScanContract {
        objectName: "uninstallScanContract"
        page: uninstallPage
        Layout.fillWidth: true
        visible: !uninstallPage.hasReport && !uninstallPage.busy
    }

    PageBusySection {
        Layout.fillWidth: true
        visible: uninstallPage.busy
        model: root.model
        detail: uninstallPage.busyDetail
        title: Tr.text("预览结果", "Preview Results")
    }

    UninstallPreviewPanel {
        objectName: "uninstallPanel"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: uninstallPage.hasReport && !uninstallPage.busy
        page: uninstallPage
    }

    PageAlert {
        objectName: "uninstallAlert"
        shown: uninstallPage.showingUninstallConfirmation
        title: Tr.text("卸载这些应用？", "Uninstall These Apps?")
        message: uninstallPage.confirmationMessage
        // A list of what goes to the Trash: wide enough for a path a line, and as tall as the window allows.
        readonly property bool listsPaths: uninstallPage.confirmationMessage.split("\n").length > 4
        cardWidth: listsPaths ? 460 : 272
        mostMessageLines: listsPaths ? 30 : 12
        confirmTitle: Tr.text("继续", "Continue")
        confirmEnabled: uninstallPage.selectedCount > 0
        onCancelled: uninstallPage.cancelUninstall()
        onConfirmed: uninstallPage.confirmUninstall()
    }
}
