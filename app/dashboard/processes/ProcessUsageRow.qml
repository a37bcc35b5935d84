import QtQuick
import Roror.App
import Roror.Kit

// One place of the process list and the process now at it (the list holds the context menu). The
// place stays; when its process changes, the row draws the change: the new process slides from
// where it stood or fades in from beyond the trailing edge, and one that ended there fades out
// under it, towards that edge.
Item {
    id: row
    required property DashboardPage page
    required property int index
    required property string rowKey
    required property string name
    required property string detail
    required property string pidText
    required property string cpuText
    required property string memoryText
    required property string cpuTone
    required property string memoryTone
    required property bool cpuKnown
    required property bool memoryKnown
    required property bool canTerminate
    required property bool ended
    required property bool placeChanged
    required property string quitTitle
    // The place's latest change (ProcessUsageListModel's slot role).
    required property var slot
    // Off: changes show at once, without motion.
    property bool animated: true
    // Off while the list waits for the pointer to move (something lay over it).
    property bool quitShown: true
    // Waiting in the view's pool, out of the list.
    property bool pooled: false
    // How far in the row is drawn: 0 while it fades in, 1 when whole.
    property real arrival: 1
    // How far the process is drawn from its place while it slides there, and how far the one that
    // ended here has gone: drawn at whole pixels, where the glass under a row is copied with its
    // wash already in rather than resampled and washed again at every step.
    property real slideX: 0
    property real slideY: 0
    property real goneX: 0
    // The change this row last drew; a place told the same change again (a language change reads
    // every role anew) does not move.
    property int drawnTurn: -1
    // The place's process changed: its figures are shown, not rolled in from the last process's.
    property bool newProcess: false
    // The place goes away with the end of the list while its process moved up: that process is
    // drawn at its new place only.
    property bool vacated: false
    // The row of a process that ended here, drawn while it fades out.
    property var leaving: null
    // The last process that ended here: its card is made with the first ending at this place and
    // kept, hidden between fades. Making one per ending cost a busy machine's refresh more than
    // drawing the fade.
    property var lastLeaving: null
    readonly property bool isHovered: hover.hovered
    // The pointer is on the row's quit button or presses it.
    readonly property bool quitAimed: card.quitAimed && !row.pooled
    implicitHeight: card.implicitHeight
    // Each step of the row's motion touches `cover` (the list's), through connections made once.
    function followMotion(cover: DamageCover) {
        cover.follow(row, ["arrival", "x", "opacity"])
        cover.follow(shift, ["x", "y"])
        cover.follow(gone, ["x", "opacity"])
    }
    // A row waiting in the pool still stands where it last was, and the view does not always hide
    // it: drawn over the row now at that place it would show another process and take its pointer.
    visible: !row.pooled

    function draw(made) {
        const change = row.slot
        if (!change || change.turn === undefined || change.turn === row.drawnTurn)
            return
        row.drawnTurn = change.turn
        if (made && !row.placeChanged)
            return
        // The place goes with the end of the list: the view fades it out as it is.
        if (change.ends) {
            row.vacated = change.vacated
            return
        }
        if (!made) {
            row.newProcess = true
            Qt.callLater(() => row.newProcess = false)
        }
        if (!row.animated)
            return
        if (change.leaving) {
            row.lastLeaving = change.leaving
            row.leaving = change.leaving
            leavingMotion.restart()
        }
        if (change.from >= 0) {
            // From where it stood, and from just beyond the view's edge when that was further away.
            const view = row.ListView.view
            const pitch = row.height + (view ? view.spacing : 0)
            const reach = view ? view.height : row.height
            row.slideX = 0
            row.slideY = Math.max(-reach, Math.min(reach, (change.from - row.index) * pitch))
            arriving.complete()
            sliding.restart()
        } else {
            sliding.complete()
            arriving.restart()
        }
    }
    // Shows the place's change as it ends, at once: a click came while it was still under way.
    function settle() {
        arriving.complete()
        sliding.complete()
        leavingMotion.complete()
    }
    // A click the row did not take, the list having moved under it: the row settles and says so
    // until the pointer leaves it or the place changes again, so the user knows to look and click
    // again rather than wonder whether it went through.
    property bool clickRefused: false
    function refuseClick() {
        row.settle()
        row.clickRefused = true
    }
    onIsHoveredChanged: if (!row.isHovered) row.clickRefused = false
    onSlotChanged: {
        row.clickRefused = false
        row.draw(false)
    }
    Component.onCompleted: row.draw(true)
    ListView.onPooled: {
        row.pooled = true
        row.clickRefused = false
        arriving.complete()
        sliding.complete()
        leavingMotion.complete()
    }
    // The view leaves a row that faded out as it was when it goes back to the pool.
    ListView.onReused: {
        row.pooled = false
        row.opacity = 1
        row.x = 0
        row.vacated = false
        row.drawnTurn = -1
        row.draw(true)
    }
    ParallelAnimation {
        id: arriving
        NumberAnimation { target: row; property: "arrival"; from: 0; to: 1; duration: 250; easing.type: Easing.OutQuad }
        NumberAnimation { target: row; property: "slideX"; from: row.width; to: 0; duration: 250; easing.type: Easing.OutQuad }
    }
    NumberAnimation {
        id: sliding
        target: row
        property: "slideY"
        to: 0
        duration: 250
        easing.type: Easing.OutQuad
    }
    ParallelAnimation {
        id: leavingMotion
        NumberAnimation { target: gone; property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.OutQuad }
        NumberAnimation { target: row; property: "goneX"; from: 0; to: row.width; duration: 250; easing.type: Easing.OutQuad }
        onFinished: row.leaving = null
    }

    HoverHandler {
        id: hover
    }
    Loader {
        id: gone
        x: Math.round(row.goneX)
        objectName: "processLeaving"
        width: row.width
        height: row.height
        active: row.lastLeaving !== null
        visible: row.leaving !== null
        sourceComponent: ProcessUsageCard {
            objectName: "processLeavingCard"
            readonly property var was: row.lastLeaving ?? {} // qmllint disable unqualified
            width: row.width // qmllint disable unqualified
            height: row.height // qmllint disable unqualified
            name: was.name ?? ""
            detail: was.detail ?? ""
            pidText: was.pidText ?? ""
            cpuText: was.cpuText ?? ""
            memoryText: was.memoryText ?? ""
            cpuTone: was.cpuTone ?? "muted"
            memoryTone: was.memoryTone ?? "muted"
            figuresRoll: false
            opacity: was.ended ? 0.45 : 1
        }
    }
    ProcessUsageCard {
        id: card
        objectName: "processCard"
        width: row.width
        height: row.height
        transform: Translate {
            id: shift
            x: Math.round(row.slideX)
            y: Math.round(row.slideY)
        }
        visible: !row.vacated
        // A process that ended while the rows were held; it leaves when they are released.
        opacity: (row.ended ? 0.45 : 1) * row.arrival
        name: row.name
        detail: row.detail
        pidText: row.pidText
        cpuText: row.cpuText
        memoryText: row.memoryText
        cpuTone: row.cpuTone
        memoryTone: row.memoryTone
        figuresRoll: row.animated && !row.pooled && !row.newProcess
        quitVisible: row.isHovered && row.canTerminate && row.quitShown
        quitEnabled: row.canTerminate
        quitTitle: row.quitTitle
        note: row.clickRefused ? Tr.text("列表刚刚变动，这次点击没有执行，请再点一次。",
                                         "The list just moved; this click was not taken. Click again.") : ""
        // A place that changed a moment ago takes the click only to settle.
        onQuitTriggered: {
            if (row.page.quit(row.index))
                row.clickRefused = false
            else
                row.refuseClick()
        }
    }
}
