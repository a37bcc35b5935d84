import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Roror.App
import Roror.Kit

// The process table: a sort header over every process of the snapshot, in the page's order.
ColumnLayout {
    id: list
    required property DashboardPage page
    // Whether the list is in the page's view. Out of sight the view is hidden, so no frame walks,
    // lays out or draws rows that nobody sees, and rows take their new places and figures at once.
    property bool inSight: true
    // Off: rows take their new places and figures at once. On again only once the view has caught
    // up with what changed while it was hidden, so nothing slides in as the list comes into sight.
    property bool animated: true
    property bool rowsShown: true
    // Something lay over the list (a row's menu, the force-quit question, the message alert). When
    // it goes, the pointer may rest over another row than the one the user aimed at: no quit button
    // shows until the pointer moves.
    readonly property bool covered: (menuLoader.item !== null && (menuLoader.item as Menu).visible)
                                    || list.page.forceQuitPending || list.page.messageShown
    // The quit buttons wait for the pointer to move: the row now under a resting pointer is not
    // the one it was brought to.
    property bool quitButtonsWait: false
    onCoveredChanged: {
        if (!list.covered)
            list.quitButtonsWait = true
    }
    // The row whose quit button the pointer is on or presses; null when none.
    property Item aimedRow: null
    function aimAt(row: Item, aimed: bool) {
        if (aimed)
            list.aimedRow = row
        else if (list.aimedRow === row)
            list.aimedRow = null
    }
    // The user aims at a row: the pointer moves over the list or is on a quit button. A pointer
    // that has rested a while aims at nothing, and the rows catch up under it.
    readonly property bool aiming: pointerOver.over && (pointerOver.busy || list.aimedRow !== null)
    onInSightChanged: {
        if (list.inSight) {
            list.page.settleProcessPlaces()
            list.rowsShown = true
            processView.forceLayout()
            list.animated = true
        } else {
            list.animated = false
            list.rowsShown = false
        }
    }
    spacing: 0

    RowLayout {
        objectName: "processHeader"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: Tr.text("进程", "Process")
            font: AppTypography.font(12, Font.DemiBold, "default", AppTypography.usesEnglish)
            color: AppTheme.muted
        }
        Text {
            Layout.preferredWidth: 70
            horizontalAlignment: Text.AlignRight
            text: "PID"
            font: AppTypography.font(12, Font.DemiBold, "default", AppTypography.usesEnglish)
            color: AppTheme.muted
        }
        SortHeaderButton {
            objectName: "sortCpu"
            Layout.preferredWidth: 86
            title: "CPU"
            isSelected: list.page.processSort === "cpu"
            onClicked: list.page.processSort = "cpu"
        }
        SortHeaderButton {
            objectName: "sortMemory"
            Layout.preferredWidth: 86
            title: Tr.text("内存", "Memory")
            isSelected: list.page.processSort === "memory"
            onClicked: list.page.processSort = "memory"
        }
        Item { Layout.preferredWidth: 28 }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: AppTheme.line
    }
    EmptyState {
        objectName: "processEmptyState"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: list.page.processCount === 0
        title: Tr.text("还没有进程数据", "No Process Data Yet")
        subtitle: Tr.text("等待实时状态刷新后会显示进程占用。", "Process usage will appear after live status refreshes.")
        systemImage: "list.bullet.rectangle"
    }
    ListView {
        id: processView
        objectName: "processList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        // The page's count, not the view's own: a hidden view does not update its count.
        visible: list.page.processCount > 0 && list.rowsShown
        clip: true
        spacing: 6
        topMargin: 8
        bottomMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        model: list.page.processes
        // Rows scrolled out of the view wait in a pool for the next places scrolled in.
        reuseItems: true
        // Only the rows in view are made: rows kept ready beyond the edges are walked by every
        // frame of a refresh and redrawn by every change at their places, for a list that is
        // seldom scrolled.
        cacheBuffer: 0
        // The list marks no current row. Otherwise the view's default (empty) highlight chases
        // the first row at 400 px/s whenever a refresh moves it, drawing frames for seconds.
        highlightFollowsCurrentItem: false
        onMovementStarted: list.page.settleProcessPlaces()
        // A frame in which rows move repaints the whole view at once (see DamageCover).
        DamageCover {
            id: damageCover
            parent: processView
            anchors.fill: parent
        }
        // Rows keep their places while the user aims at one, so a row's quit button stays over
        // the row aimed at; the order catches up once the pointer rests or leaves. Where the
        // pointer is is read from the window's own pointer events: the view's hover can drop under
        // a resting pointer, and the rows would then take new places under it.
        PointerOver {
            id: pointerOver
            objectName: "processPointer"
            item: processView
            // Under 2.5 s with room for a late timer on a busy machine; a click on a row that the
            // catching up changed is kept off by the list model's settle time.
            restAfter: 2000
            onMoved: list.quitButtonsWait = false
        }
        // Also while a row's menu or the force-quit question is open (each stays with the row it was
        // opened for), and while a row's quit button has the keyboard focus (the key ends the
        // process it was given to).
        Binding {
            target: list.page.processes
            property: "held"
            value: list.aiming || (menuLoader.item !== null && (menuLoader.item as Menu).visible)
                   || list.page.forceQuitPending || processView.activeFocus
        }
        Connections {
            target: list.page.processes
            function onPlacesChanged() {
                if (pointerOver.over)
                    list.quitButtonsWait = true
            }
        }
        // One menu for the list, for the one row under the pointer at the click. The page holds that
        // row's process (pid and start time) as the menu's target until the menu closes.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => list.openMenu(eventPoint.scenePosition)
        }
        delegate: ProcessUsageRow {
            id: processRow
            objectName: "processRow"
            width: ListView.view.width
            page: list.page // qmllint disable unqualified
            animated: list.animated // qmllint disable unqualified
            quitShown: !list.quitButtonsWait // qmllint disable unqualified
            onQuitAimedChanged: list.aimAt(processRow, processRow.quitAimed) // qmllint disable unqualified
            Component.onCompleted: processRow.followMotion(damageCover) // qmllint disable unqualified
        }
        // The list's places stay put and each row draws the change of its process
        // (ProcessUsageRow); the view only grows and shrinks at the end. A place that goes with the
        // end fades and slides out with the process that ended there, beyond the trailing edge.
        remove: Transition {
            enabled: list.animated
            NumberAnimation { properties: "opacity"; to: 0; duration: 250; easing.type: Easing.OutQuad }
            NumberAnimation { properties: "x"; to: processView.width; duration: 250; easing.type: Easing.OutQuad }
        }
    }

    // Made on the first right click, with the force-quit question it can lead to, so the question
    // is there before it is first asked for.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: ProcessContextMenu {
            page: list.page // qmllint disable unqualified
            parent: processView // qmllint disable unqualified
        }
    }
    signal menuPrepared()
    function openMenu(scenePosition: point) {
        const inContent = processView.contentItem.mapFromItem(null, scenePosition)
        const row = processView.indexAt(inContent.x, inContent.y)
        if (row < 0)
            return
        if (!list.page.openMenuFor(row)) {
            // The row's process changed a moment ago: the click only settles it.
            (processView.itemAtIndex(row) as ProcessUsageRow)?.refuseClick()
            return
        }
        menuLoader.active = true
        list.menuPrepared()
        const menu = menuLoader.item as Menu
        const inView = processView.mapFromItem(null, scenePosition)
        menu.popup(inView.x, inView.y)
    }
}
