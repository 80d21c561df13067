// The content colour behind the window's content and its pages. The main window is cleared to
// that colour before each frame, so a fill over it changes no pixel, yet under OpenGL every frame
// draws the whole window again and a software rasteriser pays for each pixel of each such fill.
// Where its window already shows the content colour it therefore draws nothing; elsewhere (a test
// host, a window of another colour) it fills as before. Only for items with nothing but that
// window's clear colour beneath them: a sheet over a page must paint its own background.
import QtQuick
import Corvane

Rectangle {
    readonly property bool windowShowsContent: Window.window !== null
                                               && Qt.colorEqual(Window.window.color, CVTheme.content)

    color: windowShowsContent ? "transparent" : CVTheme.content
}
