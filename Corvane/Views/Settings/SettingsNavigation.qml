// The page header: title, overview and one button per section, in a row that scrolls sideways
// instead of wrapping (and to the button with keyboard focus). A button emits
// `sectionChosen(key)` with its section's title key.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: navigation

    readonly property var sections: ["settings.general", "settings.scan_permission",
        "settings.ai_privacy", "settings.pet", "settings.about"]
    signal sectionChosen(string key)

    width: parent ? parent.width : implicitWidth
    spacing: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingTight

        Text {
            text: L10n.string("settings.title")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontTitle2
            font.weight: Font.DemiBold
            color: CVTheme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            width: parent.width
            text: L10n.string("settings.overview")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }
    }

    Flickable {
        id: sections
        objectName: "settings.sections"
        width: parent.width
        height: buttons.height
        contentWidth: buttons.width
        contentHeight: buttons.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Accessible.role: Accessible.Grouping
        Accessible.name: L10n.string("settings.sections")

        CVFocusInView {
            flickable: sections
        }

        Row {
            id: buttons
            spacing: CVTheme.spacingCompact

            Repeater {
                model: navigation.sections
                CVButton {
                    required property string modelData
                    objectName: "section." + modelData
                    title: L10n.string(modelData)
                    onClicked: navigation.sectionChosen(modelData)
                }
            }
        }
    }
}
