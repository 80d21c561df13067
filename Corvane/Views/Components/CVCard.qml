// The rounded, raised container pages group their content in. The content sits `padding` in from
// every edge at the top leading corner; the card takes the full width it is offered and, with
// `fillHeight`, the full height (inside layouts), otherwise its content's height. Content items
// size themselves (for example `width: parent.width`).
import QtQuick
import QtQuick.Layouts
import Corvane

CVRaisedSurface {
    id: card

    // Chosen by each caller; the card has no padding of its own.
    required property real padding
    property bool fillHeight: false

    cornerRadius: CVTheme.radiusCard
    contentArea.anchors.margins: padding
    implicitWidth: CVLayout.widestImplicitWidth(contentArea.children) + 2 * padding
    implicitHeight: contentArea.childrenRect.height + 2 * padding
    Layout.fillWidth: true
    Layout.fillHeight: fillHeight
}
