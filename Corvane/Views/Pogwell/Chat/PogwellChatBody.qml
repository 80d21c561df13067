// The chat panel's content under its header. Draws nothing yet.
import QtQuick

Item {
    property var vm: null
    property string skin: "knight"
    property var monitor: null
    property var nav: null
}
