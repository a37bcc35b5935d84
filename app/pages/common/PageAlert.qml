import QtQuick
import Roror.Kit
import Roror.Shell

// A page's own confirmation, the window's alert with Cancel and the destructive button, which can
// be disabled. It is up exactly while `shown`; the page's answer (`cancelled` or `confirmed`) ends
// that. Escape answers Cancel.
ShellAlert {
    id: root
    required property string confirmTitle
    property bool confirmEnabled: true
    // A confirmation dialog lists its destructive action before Cancel; an alert puts Cancel first.
    property bool confirmFirst: false
    signal cancelled()
    signal confirmed()

    acceptTitle: root.confirmTitle
    cancelTitle: Tr.text("取消", "Cancel")
    destructive: true
    acceptEnabled: root.confirmEnabled
    acceptFirst: root.confirmFirst
    acceptName: "alertConfirm"
    onAccepted: root.confirmed()
    onDismissed: root.cancelled()
}
