// The health page: the greeting with the scan status and the options menu, the summary line over
// the findings, and the live block (the live readings strip, the score card and the live hints).
// The page lays out only; its model computes every value, starts the scans and carries out the
// findings' actions. While it is on screen it refreshes the report every 2 seconds, answers the
// refresh command and follows the interface language. The control with keyboard focus is always
// scrolled into sight.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Corvane

CVContentBackdrop {
    id: page

    property DiagnosticPageModel model: null
    // The live readings strip's model; the shared monitor's when none is given.
    property WorkbenchLiveReadingsModel liveReadings: null
    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    // Created in a visible window, or its window shown again.
    readonly property bool onScreen: Window.window !== null && Window.window.visible
    readonly property alias quitAlert: quitAlert
    readonly property alias optionsMenu: optionsMenu

    onOnScreenChanged: if (model) model.shown = onScreen
    onModelChanged: if (model) model.shown = onScreen
    Component.onCompleted: if (model) model.shown = onScreen
    Component.onDestruction: if (model) model.shown = false

    Timer {
        interval: 2000
        repeat: true
        running: page.model !== null && page.model.shown
        onTriggered: page.model.tick()
    }

    NotificationListener {
        name: "Corvane.RefreshCurrentRoute"
        enabled: page.model !== null && page.model.shown
        onPosted: page.model.refreshCommand()
    }

    // The quit alert shows while the model holds a message.
    Connections {
        target: page.model
        function onQuitMessageChanged() {
            if (page.model.quitMessage !== "")
                quitAlert.open()
            else
                quitAlert.close()
        }
    }

    Connections {
        target: L10n
        enabled: page.model !== null && page.model.shown
        function onLanguageChanged() { page.model.languageChanged() }
    }

    Flickable {
        id: scroller
        objectName: "diagnosticScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            Accessible.name: L10n.string("route.diagnostic")
            policy: Controls.ScrollBar.AsNeeded
        }

        CVFocusInView {
            flickable: scroller
        }

        Column {
            id: column
            x: 24
            y: 16
            width: scroller.width - 48
            spacing: CVTheme.spacingMedium

            // Header.
            RowLayout {
                objectName: "diagnosticHeader"
                width: parent.width
                spacing: CVTheme.spacingRelaxed

                // The account picture in a circle; none without a picture.
                Item {
                    objectName: "accountAvatar"
                    visible: picture.status === Image.Ready && picture.implicitWidth > 0
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28

                    Image {
                        id: picture
                        visible: false
                        // Finding the picture may ask the accounts service over the system
                        // bus, which the first frame does not wait for.
                        asynchronous: true
                        source: "image://account/picture"
                        sourceSize.width: 56
                        sourceSize.height: 56
                    }
                    Canvas {
                        anchors.fill: parent
                        property url picture: parent.visible ? "image://account/picture" : ""
                        onPictureChanged: if (picture != "") loadImage(picture)
                        onImageLoaded: requestPaint()
                        onPaint: {
                            const context = getContext("2d")
                            context.reset()
                            if (!isImageLoaded(picture))
                                return
                            context.beginPath()
                            context.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
                            context.clip()
                            context.drawImage(picture, 0, 0, width, height)
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: CVTheme.hairline
                        border.color: Qt.rgba(CVTheme.border.r, CVTheme.border.g, CVTheme.border.b, 0.35)
                    }
                }

                Text {
                    objectName: "greeting"
                    Layout.fillWidth: true
                    text: page.model ? page.model.greeting : ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontSheetTitle
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }

                // A small turning arc while a scan runs.
                Item {
                    objectName: "scanProgress"
                    visible: page.model !== null && page.model.isScanning
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14

                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: CVTheme.lineFocus
                        border.color: CVTheme.surfaceInset
                    }
                    Canvas {
                        id: spinner
                        anchors.fill: parent
                        property color tint: CVTheme.secondary
                        onTintChanged: requestPaint()
                        onPaint: {
                            const context = getContext("2d")
                            context.reset()
                            context.lineWidth = 2
                            context.lineCap = "round"
                            context.strokeStyle = tint
                            context.beginPath()
                            context.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI / 2)
                            context.stroke()
                        }
                        RotationAnimator on rotation {
                            from: 0
                            to: 360
                            duration: 1000
                            loops: Animation.Infinite
                            running: spinner.parent.visible && !CVTheme.reduceMotion
                        }
                    }
                }

                Text {
                    objectName: "phaseHint"
                    visible: page.model !== null && page.model.isScanning
                    Layout.maximumWidth: Math.max(80, column.width / 3)
                    text: page.model ? page.model.phaseHint : ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                    Accessible.name: text
                    Accessible.ignored: !visible
                    HoverHandler { id: phaseHover }
                    Controls.ToolTip.visible: phaseHover.hovered
                    Controls.ToolTip.text: text
                }

                Text {
                    objectName: "lastScanTime"
                    visible: page.model !== null && !page.model.isScanning && page.model.lastScanTime !== ""
                    text: page.model ? page.model.lastScanTime : ""
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                    HoverHandler { id: timeHover }
                    Controls.ToolTip.visible: timeHover.hovered
                    Controls.ToolTip.text: L10n.string("workbench.last_diagnosis")
                }

                CVPlainButton {
                    id: optionsButton
                    objectName: "diagnostic.options"
                    title: L10n.string("workbench.diagnosis_options")
                    enabled: page.model !== null && !page.model.isScanning
                    opacity: enabled ? 1 : 0.4
                    implicitWidth: 22
                    implicitHeight: 22
                    onClicked: optionsMenu.popupFrom(optionsButton)

                    CVSymbol {
                        anchors.centerIn: parent
                        symbol: "ellipsis.circle"
                        color: CVTheme.secondary
                        size: 16
                        Accessible.ignored: true
                    }

                    DiagnosticMenu {
                        id: optionsMenu
                        objectName: "diagnosticOptionsMenu"

                        DiagnosticMenuItem {
                            objectName: "optionRescan"
                            text: L10n.string("common.rescan")
                            onTriggered: page.model.rescan()
                        }
                        DiagnosticMenuItem {
                            objectName: "optionAIReview"
                            visible: page.model !== null && page.model.aiConfigured
                            text: L10n.string("common.ai_review")
                            onTriggered: page.model.aiReview()
                        }
                    }
                }
            }

            // Summary line and findings.
            Column {
                width: parent.width
                spacing: CVTheme.spacingLoose

                Text {
                    objectName: "diagnostic.summary"
                    width: parent.width
                    text: page.model ? page.model.summary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontTitle1
                    font.weight: Font.Bold
                    color: CVTheme.label
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Column {
                    objectName: "findingsSection"
                    width: parent.width
                    spacing: CVTheme.spacingCompact

                    Text {
                        objectName: "scanError"
                        visible: page.model !== null && page.model.lastError !== ""
                        width: parent.width
                        text: page.model ? page.model.lastError : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.warning
                    }

                    CVCard {
                        objectName: "emptyCard"
                        visible: page.model !== null && page.model.showsEmptyCard
                        width: parent.width
                        padding: CVTheme.spacingRelaxed

                        Text {
                            objectName: "emptyText"
                            width: parent.width
                            text: page.model ? page.model.emptyText : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: CVTheme.fontBody
                            color: CVTheme.secondary
                        }
                    }

                    Column {
                        objectName: "findingCards"
                        visible: page.model !== null && !page.model.showsEmptyCard
                        width: parent.width
                        spacing: CVTheme.spacingStandard

                        Repeater {
                            // Kept by place, so a refreshed report refills the cards (and the
                            // focus stays).
                            model: CVValueListModel {
                                values: page.model ? page.model.groups : []
                            }
                            DiagnosticFindingCard {
                                required property var entry
                                width: parent.width
                                pageModel: page.model
                                group: entry
                            }
                        }
                    }
                }
            }

            // Live block.
            Column {
                width: parent.width
                spacing: CVTheme.spacingRelaxed

                Text {
                    objectName: "diagnostic.liveDetails"
                    text: L10n.string("workbench.live_details")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontHeadline
                    font.weight: CVTheme.weightHeadline
                    color: CVTheme.label
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                WorkbenchLiveReadings {
                    objectName: "liveReadings"
                    width: parent.width
                    readings: page.liveReadings
                }

                DiagnosticScoreCards {
                    objectName: "scoreCards"
                    width: parent.width
                    model: page.model
                    visible: page.model !== null
                }
            }
        }
    }

    DiagnosticQuitAlert {
        id: quitAlert
        objectName: "quitAlert"
        model: page.model
    }
}
