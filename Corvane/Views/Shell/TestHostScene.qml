// The window of a process started as a test host: empty, 40 by 40.
import QtQuick

Window {
    objectName: "main"
    title: "Corvane"
    width: 40
    height: 40
    visible: true
    color: "transparent"

    Item {
        width: 1
        height: 1
    }
}
