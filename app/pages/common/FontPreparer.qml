import QtQuick
import Roror.Kit

// Loads the fonts a page's rows are set in each time the page starts working, while the GUI
// thread only waits: the frame that first shows the rows then finds them loaded.
QtObject {
    required property bool busy
    // AppTypography fonts.
    property var fonts: []

    onBusyChanged: if (busy) AppTypography.prepareFonts(fonts)
}
