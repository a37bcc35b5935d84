import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Roror.App
import Roror.Kit
import Roror.Pages.Common

// The Smart Clean protection list: one path or rule per line, edited in the model's working copy.
// Save writes it through the model and closes, but stays open with the text as typed when the
// model refuses a line; Cancel only closes. A list that could not be read says so and cannot be
// saved over.
ProtectionSheet {
    id: root
    objectName: "cleanProtectionSheet"
    width: 680
    height: 520
    presented: root.model.showingCleanProtectionSheet && root.hostVisible
    // Leaving the page hides the sheet without closing it: it comes back with its text.
    onDismissed: if (root.hostVisible && root.model.showingCleanProtectionSheet) root.model.showingCleanProtectionSheet = false
    editor: cleanEditor
    name: "cleanProtection"
    title: Tr.text("保护名单", "Protection List")
    explanation: Tr.text("每行一个路径或规则。保存后，这些位置在智能清理时会自动跳过。", "Use one path or rule per line. After saving, these locations will be skipped during Smart Clean.")

    CleanProtectionEditor {
        id: cleanEditor
        model: root.model
    }

    Item {
        id: frame
        objectName: "cleanProtectionEditorFrame"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        LiquidGlassSurface {
            anchors.fill: parent
            cornerRadius: 8
        }
        // A click in the frame's margin types into the editor too, at the end when below the text.
        TapHandler {
            onTapped: point => {
                const at = textArea.mapFromItem(frame, point.position);
                textArea.forceActiveFocus();
                textArea.cursorPosition = at.y >= textArea.contentHeight ? textArea.length : textArea.positionAt(at.x, at.y);
            }
        }
        ScrollView {
            anchors.fill: parent
            anchors.margins: 10
            // No bars: an idle bar still took the clicks meant for the last line.
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            TextArea {
                id: textArea
                objectName: "cleanProtectionEditor"
                text: cleanEditor.text
                onTextChanged: cleanEditor.text = text
                readOnly: cleanEditor.file.loadFailed || cleanEditor.file.loading
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                selectByMouse: true
                color: AppTheme.ink
                selectionColor: AppTheme.faded(AppTheme.orbCool, 0.35)
                selectedTextColor: AppTheme.ink
                font: AppTypography.font(12, Font.Normal, "monospaced", AppTypography.usesEnglish)
                padding: 0
                background: null
                Accessible.name: Tr.text("保护名单", "Protection List")
            }
        }
    }
}
