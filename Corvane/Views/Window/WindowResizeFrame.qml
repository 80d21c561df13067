// Thin grips along the edges and corners of the frameless window; pressing one hands the resize
// to the window system.
pragma ComponentBehavior: Bound
import QtQuick

Item {
    id: frame

    readonly property int edge: 5
    readonly property int corner: 12

    component Grip: MouseArea {
        property int edges: 0
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        // Resizing from the keyboard is the window system's.
        Accessible.ignored: true
        onPressed: frame.Window.window.startSystemResize(edges)
    }

    Grip { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
        x: frame.corner; y: 0; width: frame.width - 2 * frame.corner; height: frame.edge }
    Grip { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
        x: frame.corner; y: frame.height - frame.edge; width: frame.width - 2 * frame.corner; height: frame.edge }
    Grip { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
        x: 0; y: frame.corner; width: frame.edge; height: frame.height - 2 * frame.corner }
    Grip { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
        x: frame.width - frame.edge; y: frame.corner; width: frame.edge; height: frame.height - 2 * frame.corner }
    Grip { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
        x: 0; y: 0; width: frame.corner; height: frame.edge }
    Grip { edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
        x: frame.width - frame.corner; y: 0; width: frame.corner; height: frame.edge }
    Grip { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
        x: 0; y: frame.height - frame.corner; width: frame.corner; height: frame.corner }
    Grip { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
        x: frame.width - frame.corner; y: frame.height - frame.corner; width: frame.corner; height: frame.corner }
}
