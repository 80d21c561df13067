import QtQuick
import Corvane

// Whether the window that shows the pet can be seen. Unlike the shell's observers, an unexposed
// window counts as hidden on every window system, and a pet in no window reports so.
MainWindowVisibilityObserver {
    minimisationHidden: true
    reportsWithoutWindow: true
}
