// The settings page: a scrolling column, at most 820 points wide and centred, of the header with
// its section buttons and the settings cards. A section button brings its card's heading to the
// top, smoothly or, with reduced motion, at once; the control with keyboard focus is always
// scrolled into sight. The page model is made per visit.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: page

    required property SettingsPageModel model
    // The pet section's model; without one the section is left out.
    property PetSettingsModel petModel: null
    property bool showExplanations: false
    property int route: -1
    property bool reduceMotion: CVTheme.reduceMotion

    // Brings the section whose title key is `key` to the top of the visible area.
    function scrollTo(key) {
        const target = column.anchorOf(key)
        if (!target)
            return
        // A page just made has not placed its cards yet.
        column.forceLayout()
        const top = Math.max(0, Math.min(target.y + column.y,
                                         scroller.contentHeight - scroller.height))
        scrollAnimation.stop()
        if (page.reduceMotion) {
            scroller.contentY = top
        } else {
            scrollAnimation.to = top
            scrollAnimation.start()
        }
    }

    CVContentBackdrop {
        anchors.fill: parent
    }

    // A section another page asked for, taken once: at the page's start or while it shows.
    property string requestedSection: ""
    function showRequestedSection() {
        const section = AppNavigator.settingsFocusSection
        if (section === undefined)
            return
        AppNavigator.settingsFocusSection = undefined
        page.requestedSection = section
        // Once the page has its size: the cards' places follow from its width.
        CVLater.call(page.followRequestedSection)
    }
    // Cards fill in after the page shows; the section is followed until the page is tall enough
    // to bring it to the top, or the user scrolls.
    function followRequestedSection() {
        const target = column.anchorOf(page.requestedSection)
        if (!target)
            return
        page.scrollTo(page.requestedSection)
        if (scroller.contentHeight - scroller.height >= target.y + column.y)
            page.requestedSection = ""
    }

    Component.onCompleted: {
        page.model.appeared()
        page.showRequestedSection()
    }

    Connections {
        target: AppNavigator
        function onSettingsFocusSectionChanged() { page.showRequestedSection() }
    }

    Connections {
        target: L10n
        function onLanguageChanged() {
            page.model.languageChanged()
            if (page.petModel)
                page.petModel.languageChanged()
        }
    }

    Flickable {
        id: scroller
        objectName: "settings.scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 16 + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentHeightChanged: page.followRequestedSection()
        onMovementStarted: page.requestedSection = ""

        CVFocusInView {
            flickable: scroller
        }

        NumberAnimation {
            id: scrollAnimation
            target: scroller
            property: "contentY"
            duration: 180
            easing.type: Easing.InOutQuad
        }

        Column {
            id: column
            objectName: "settings.column"

            function anchorOf(key) {
                for (let index = 0; index < children.length; ++index) {
                    if (children[index].anchorKey === key)
                        return children[index]
                }
                return null
            }

            x: Math.max(24, (scroller.width - width) / 2)
            y: 16
            width: Math.min(820, scroller.width - 48)
            spacing: 18 // between the settings groups, wider than a row's steps

            SettingsNavigation {
                bottomPadding: CVTheme.spacingTight
                onSectionChosen: key => page.scrollTo(key)
            }

            SettingsGeneralGroup {
                readonly property string anchorKey: "settings.general"
                model: page.model
            }

            SettingsGroup {
                title: L10n.string("uninstall.helper.title")
                UninstallHelperSettings {
                    model: page.model.helperPanel
                }
            }

            SettingsScanPermissionGroup {
                readonly property string anchorKey: "settings.scan_permission"
            }

            SettingsAssistantGroup {
                objectName: "settings.aiPrivacyGroup"
                readonly property string anchorKey: "settings.ai_privacy"
                model: page.model
            }

            SettingsGroup {
                SettingsLinkRow {
                    objectName: "settings.explanations"
                    title: L10n.string("settings.explanations")
                    onClicked: page.showExplanations = true
                }
            }

            SettingsAssistantTestLine {
                assistant: page.model.assistant
            }

            // Built only while the page has a pet model.
            Repeater {
                model: page.petModel !== null ? 1 : 0
                SettingsPetSection {
                    id: petSection
                    readonly property string anchorKey: "settings.pet"
                    // Inside the scroller's visible part of its content.
                    readonly property bool inSight: column.y + y < scroller.contentY + scroller.height
                                                    && column.y + y + height > scroller.contentY
                    width: column.width
                    model: page.petModel
                    previewsAnimate: petSection.inSight
                }
            }

            SettingsAboutGroup {
                readonly property string anchorKey: "settings.about"
                model: page.model
            }
        }
    }

    Controls.Popup {
        id: explanations
        objectName: "settings.explanationsPopup"
        anchors.centerIn: parent
        width: Math.max(480, Math.min(520, page.width - 40))
        height: Math.max(420, Math.min(520, page.height - 40))
        modal: true
        padding: 0
        closePolicy: Controls.Popup.CloseOnEscape
        visible: page.showExplanations
        onClosed: page.showExplanations = false
        background: null

        SettingsExplanationsView {
            id: explanationsView
            objectName: "settings.explanationsSheet"
            anchors.fill: parent
            onDone: page.showExplanations = false
        }

        CVSheetFocus {
            popup: explanations
            first: explanationsView
        }
    }
}
