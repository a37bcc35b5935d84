import QtQuick
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// Where the uninstall preview looks and what the feature promises, before the first preview.
NativeSection {
    id: root
    required property UninstallPage page
    readonly property bool mac: page.linuxScanPlaces.length === 0
    title: Tr.text("扫描说明", "About This Scan")
    subtitle: root.mac ? Tr.text("检查以下位置的应用及残留", "Checks apps and leftovers in these locations")
                       : Tr.text("检查你自己安装的应用（Flatpak、AppImage、解压到主目录的应用）及它们在这些文件夹中的残留",
                                 "Checks the apps you installed yourself (Flatpak, AppImage, unpacked into your home) and their leftovers in these folders")
    glass: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        FlowLayout {
            objectName: "uninstallLocationTags"
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.page.linuxScanPlaces
                GlassTag {
                    required property var modelData
                    title: modelData.title
                    systemImage: modelData.symbol
                    cornerRadius: 6
                }
            }
            GlassTag { visible: root.mac; title: "/Applications"; systemImage: "folder"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: "~/Applications"; systemImage: "folder"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: "~/Library/Preferences"; systemImage: "gearshape"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: "~/Library/Caches"; systemImage: "internaldrive"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: "~/Library/Application Support"; systemImage: "doc"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: "~/Library/Logs"; systemImage: "text.alignleft"; cornerRadius: 6 }
            GlassTag { visible: root.mac; title: Tr.text("登录项", "Login Items"); systemImage: "person.crop.circle"; cornerRadius: 6 }
        }
        PageDivider {
            lineOpacity: 0.4
        }
        RowLayout {
            objectName: "uninstallPromises"
            spacing: 16
            ContractLabel {
                text: Tr.text("先预览再卸载", "Preview before uninstall")
                systemImage: "eye"
            }
            ContractLabel {
                text: Tr.text("卸载前逐项确认", "Confirm each")
                systemImage: "hand.raised"
            }
            ContractLabel {
                text: Tr.text("同时清理残留文件", "Cleans leftovers too")
                systemImage: "sparkles"
            }
        }
    }
}
