import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// Where the installer scan looks, which file types it lists and what it promises.
NativeSection {
    id: root
    required property InstallerPage page
    title: Tr.text("扫描说明", "About This Scan")
    subtitle: root.page.contractSubtitle
    glass: true

    component FileType: Text {
        required property string modelData
        text: modelData
        textFormat: Text.PlainText
        color: AppTheme.muted
        font: AppTypography.font(10, Font.DemiBold, "monospaced", AppTypography.usesEnglish)
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        FlowLayout {
            objectName: "installerLocationTags"
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.page.scanLocationSources
                GlassTag {
                    required property string modelData
                    title: modelData
                    systemImage: "folder"
                    cornerRadius: 4
                }
            }
        }
        // The kinds wrap rather than run past the card.
        FlowLayout {
            objectName: "installerFileTypes"
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: Tr.text("文件类型", "File types")
                textFormat: Text.PlainText
                color: AppTheme.quiet
                font: AppTypography.font(11, Font.Medium, "default", AppTypography.usesEnglish)
            }
            Repeater {
                model: root.page.fileTypeTexts
                FileType {}
            }
        }
        // On Linux, a Mac's installers found among the downloads, named apart from Linux's own.
        FlowLayout {
            objectName: "installerOtherFileTypes"
            Layout.fillWidth: true
            visible: root.page.otherFileTypeTexts.length > 0
            spacing: 6
            Text {
                text: Tr.text("其他系统的安装包", "Other systems' installers")
                textFormat: Text.PlainText
                color: AppTheme.quiet
                font: AppTypography.font(11, Font.Medium, "default", AppTypography.usesEnglish)
            }
            Repeater {
                model: root.page.otherFileTypeTexts
                FileType {}
            }
        }
        PageDivider {
            lineOpacity: 0.4
        }
        RowLayout {
            objectName: "installerPromises"
            spacing: 16
            ContractLabel {
                text: Tr.text("不自动删除", "No auto-delete")
                systemImage: "checkmark.shield"
            }
            ContractLabel {
                text: Tr.text("清理前确认", "Confirm first")
                systemImage: "hand.raised"
            }
            ContractLabel {
                text: Tr.text("移到废纸篓", "To Trash only")
                systemImage: "trash"
            }
        }
    }
}
