import QtQuick
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// What an optimization covers, shown before the first preview. The subtitle counts the catalogue.
// On Linux the tags are the steps that do something here and the notes say what they delete.
ScanContractCard {
    id: root
    required property OptimizePage page
    readonly property bool mac: !page.linuxSteps
    name: "optimizeContract"
    title: Tr.text("优化说明", "About Optimization")
    tags: [
        Repeater {
            model: root.page.contractSteps
            GlassTag {
                required property var modelData
                title: modelData.title
                systemImage: modelData.symbol
            }
        },
        GlassTag { visible: root.mac; title: Tr.text("DNS / 网络缓存刷新", "DNS / Network Cache"); systemImage: "network" },
        GlassTag { visible: root.mac; title: Tr.text("Spotlight 索引优化", "Spotlight Index"); systemImage: "magnifyingglass" },
        GlassTag { visible: root.mac; title: Tr.systemText("QuickLook 缩略图刷新", "QuickLook Thumbnails"); systemImage: "photo" },
        GlassTag { visible: root.mac; title: Tr.text("异常配置修复", "Config Repair"); systemImage: "wrench" },
        GlassTag { visible: root.mac; title: Tr.text("数据库优化 (SQLite)", "Database Optimization"); systemImage: "internaldrive" },
        GlassTag { visible: root.mac; title: Tr.text("LaunchServices 修复", "LaunchServices Repair"); systemImage: "app.badge" },
        GlassTag { visible: root.mac; title: Tr.text("字体缓存重建", "Font Cache"); systemImage: "textformat" },
        GlassTag { visible: root.mac && title !== ""; title: Tr.systemText("Dock 刷新", "Dock Refresh"); systemImage: "dock.rectangle" },
        GlassTag { visible: root.mac; title: Tr.text("内存优化", "Memory Optimization"); systemImage: "memorychip" },
        GlassTag { visible: root.mac; title: Tr.text("权限修复", "Permissions Repair"); systemImage: "checkmark.shield" },
        GlassTag { visible: root.mac; title: Tr.text("蓝牙刷新", "Bluetooth Refresh"); systemImage: "antenna.radiowaves.left.and.right" },
        GlassTag { visible: root.mac; title: Tr.text("系统周期维护", "Periodic Maintenance"); systemImage: "gearshape.2" }
    ]
    notes: [
        ContractLabel { text: Tr.text("先预览再执行", "Preview before run"); systemImage: "eye"; spacing: 5 },
        ContractLabel { text: Tr.text("可设置保护项", "Safeguards available"); systemImage: "slider.horizontal.3"; spacing: 5 },
        ContractLabel {
            objectName: "optimizeDeletionNote"
            text: root.mac ? Tr.text("不涉及文件删除", "No files deleted") : Tr.text("只删除失效的缩略图", "Deletes only stale thumbnails")
            systemImage: root.mac ? "checkmark.shield" : "trash"
            spacing: 5
        }
    ]
}
