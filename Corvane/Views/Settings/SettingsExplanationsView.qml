// The settings page's explanations sheet: the scan permission and the assistant privacy
// explanations, each a title over a card with two texts joined by an empty line, under a fixed
// header whose Done button (also Return) emits `done`. Read-only; the bodies can be selected and
// copied. The texts follow the interface language.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVSheet {
    id: sheet

    signal done()

    readonly property var sections: [
        {key: "settings.scan_permission", title: L10n.string("settings.scan_permission"),
         body: L10n.string("settings.fda_body") + "\n\n" + L10n.string("settings.coverage_body")},
        {key: "settings.ai_privacy", title: L10n.string("settings.ai_privacy"),
         body: L10n.string("settings.ai_privacy_body") + "\n\n" + L10n.string("settings.local_hint")}
    ]

    implicitWidth: 520
    implicitHeight: 520
    title: L10n.string("settings.explanations")
    // Escape goes on to the popup that holds the sheet, which closes on it.
    escapeCancels: false
    hasDefault: true
    onAccepted: sheet.done()

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, doneButton.implicitHeight) + 2 * 14

        Text {
            id: titleText
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: doneButton.x - 8 - x
            text: L10n.string("settings.explanations")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontSheetTitle
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        CVButton {
            id: doneButton
            objectName: "settings.explanations_done"
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingWide
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.string("settings.explanations_done")
            onClicked: sheet.done()
        }
    }

    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: CVTheme.separator
    }

    Flickable {
        id: scroller
        objectName: "explanationsScroller"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: sheet.radius / 2
        width: parent.width
        contentWidth: width
        contentHeight: content.height + 2 * 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: scroller.contentHeight > scroller.height ? Controls.ScrollBar.AlwaysOn
                                                             : Controls.ScrollBar.AlwaysOff
        }

        Column {
            id: content
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: CVTheme.spacingLoose

            Repeater {
                model: sheet.sections

                Column {
                    id: explanation
                    required property var modelData

                    width: content.width
                    spacing: CVTheme.spacingStandard

                    Text {
                        objectName: "explanationTitle." + explanation.modelData.key
                        width: parent.width
                        text: explanation.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    CVCard {
                        width: parent.width
                        padding: CVTheme.spacingRelaxed

                        TextEdit {
                            objectName: "explanationBody." + explanation.modelData.key
                            width: parent.width
                            text: explanation.modelData.body
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            readOnly: true
                            selectByMouse: true
                            font.pixelSize: CVTheme.fontCallout
                            color: CVTheme.secondary
                            selectionColor: CVTheme.surfaceSelected
                            selectedTextColor: CVTheme.label
                        }
                    }
                }
            }
        }
    }
}
