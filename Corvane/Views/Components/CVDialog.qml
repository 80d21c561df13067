// A dialog over the window, modal: the card (the surface, the card radius, a hairline outline)
// around a title, a message, what the dialog adds and its buttons. Escape closes it, and so does a
// click outside while `closesOnPressOutside`. It holds the keyboard focus (on `first`, else its
// first Tab stop) while open and gives it back when it closes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.Popup {
    id: dialog

    property string title
    property string message
    // The widest the card gets; 0 sizes it by its content.
    property real preferredWidth: 0
    property bool closesOnPressOutside: false
    property real outlineWidth: CVTheme.hairline
    property Item first: null
    property alias body: body
    property alias actions: body.buttons
    default property alias content: body.content

    anchors.centerIn: parent
    width: dialog.preferredWidth > 0
           ? Math.min(dialog.preferredWidth,
                      dialog.parent ? dialog.parent.width - 2 * CVTheme.paddingPage : dialog.preferredWidth)
           : implicitWidth
    modal: true
    focus: true
    padding: CVTheme.paddingPage
    closePolicy: dialog.closesOnPressOutside
                 ? Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
                 : Controls.Popup.CloseOnEscape

    background: Rectangle {
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: dialog.outlineWidth
        border.color: CVTheme.border
    }

    // The content's ids make this assignment immediate rather than deferred, as it should be.
    // qmllint disable deferred-property-id
    contentItem: CVDialogContent {
        id: body
        title: dialog.title
        message: dialog.message
        lineWidth: dialog.preferredWidth > 0 ? dialog.availableWidth : -1
    }
    // qmllint enable deferred-property-id

    CVSheetFocus {
        popup: dialog
        first: dialog.first
    }
}
