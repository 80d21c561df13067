// The navigation bar's update control: one round button that offers a found update, shows the
// download and unpacking progress and retries a failed update, a short status, and a cancel
// button while the update can still be cancelled. It renders nothing, and takes no width, while
// there is nothing to offer or report. `updates` is the update controller (AppUpdate) or any
// object with its properties and two actions.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: control

    property var updates: AppUpdate
    property bool increasedContrast: CVTheme.increasedContrast
    property bool reduceMotion: CVTheme.reduceMotion
    property bool hovering: false
    property bool cancelHovering: false

    readonly property int stage: updates ? updates.stage : AppUpdate.Idle
    readonly property int percent: updates ? updates.percent : -1
    readonly property string version: updates ? updates.version : ""
    readonly property string errorDetail: updates ? updates.errorDetail : ""
    readonly property bool shown: {
        switch (stage) {
        case AppUpdate.Available: case AppUpdate.Checking: case AppUpdate.Downloading:
        case AppUpdate.Preparing: case AppUpdate.WaitingToInstall: case AppUpdate.Installing:
        case AppUpdate.Failed:
            return true
        default:
            return false
        }
    }
    readonly property bool busy: {
        switch (stage) {
        case AppUpdate.Downloading: case AppUpdate.Preparing: case AppUpdate.Probing:
        case AppUpdate.Checking: case AppUpdate.WaitingToInstall: case AppUpdate.Installing:
            return true
        default:
            return false
        }
    }
    readonly property bool cancellable: stage === AppUpdate.Downloading || stage === AppUpdate.Checking
                                        || stage === AppUpdate.WaitingToInstall
    // -1 while indeterminate.
    readonly property real progressFraction:
        (stage === AppUpdate.Downloading || stage === AppUpdate.Preparing) && percent >= 0
            ? Math.max(0, Math.min(1, percent / 100)) : -1
    // The arc never draws less than a twentieth of the circle.
    readonly property real arcFraction: Math.max(0.05, progressFraction)
    // A failed update offers to try again.
    readonly property bool offersRetry: stage === AppUpdate.Failed
    readonly property color tint: offersRetry ? CVTheme.warning : CVTheme.accent
    // Every text is taken again when the interface language changes.
    readonly property string language: L10n.language
    readonly property string status: language !== "" ? AppUpdate.statusText(stage, percent) : ""
    readonly property string helpText:
        language !== "" ? AppUpdate.helpText(stage, percent, version, errorDetail) : ""
    readonly property string accessibilityLabelText:
        language !== "" ? AppUpdate.accessibilityLabel(stage, version) : ""

    visible: shown
    implicitWidth: shown ? row.implicitWidth : 0
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingCompact

        Item {
            id: mainButton
            objectName: "app.downloadUpdate"
            width: 34
            height: 34
            enabled: !control.busy
            activeFocusOnTab: enabled

            Accessible.role: Accessible.Button
            Accessible.name: control.accessibilityLabelText
            Accessible.description: control.status
            Accessible.onPressAction: mainButton.activate()
            Keys.onSpacePressed: mainButton.activate()
            Keys.onReturnPressed: mainButton.activate()

            function activate() {
                if (mainButton.enabled && control.updates)
                    control.updates.downloadAndInstall()
            }

            Rectangle {
                objectName: "updateButtonFill"
                anchors.fill: parent
                radius: width / 2
                color: control.tint
                opacity: control.hovering && !control.busy ? 0.18 : 0.1
                Behavior on opacity {
                    enabled: !control.reduceMotion
                    NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                }
            }

            // Idle ring and symbol: the offer or the retry.
            Rectangle {
                objectName: "updateIdleRing"
                visible: !control.busy
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b,
                                      control.increasedContrast ? 1.0 : 0.78)
                // The ring is finer than a line step unless contrast is increased.
                border.width: control.increasedContrast ? CVTheme.lineFocus : 1.25
            }
            CVSymbol {
                objectName: "updateIdleSymbol"
                visible: !control.busy
                anchors.centerIn: parent
                symbol: control.offersRetry ? "arrow.clockwise" : "arrow.down.to.line"
                size: 14
                weight: Font.DemiBold
                color: control.tint
                Accessible.ignored: true
            }

            // Busy: a pale ring, then the progress arc or a spinner.
            Rectangle {
                visible: control.busy
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.22)
                border.width: 2.2 // the spinner's track, as wide as its arc
            }
            Canvas {
                id: arc
                objectName: "updateProgressArc"
                property real drawn: control.arcFraction
                visible: control.busy && control.progressFraction >= 0
                anchors.fill: parent
                Behavior on drawn {
                    enabled: !control.reduceMotion
                    NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
                }
                onDrawnChanged: requestPaint()
                onVisibleChanged: requestPaint()
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    const middle = width / 2
                    context.lineWidth = 2.2
                    context.lineCap = "round"
                    context.strokeStyle = CVTheme.accent
                    context.beginPath()
                    const start = -Math.PI / 2
                    context.arc(middle, middle, middle - 1.1 - 1.1, start, start + 2 * Math.PI * drawn)
                    context.stroke()
                }
                Connections {
                    target: CVTheme
                    function onDarkChanged() { arc.requestPaint() }
                }
            }
            CVSymbol {
                objectName: "updateProgressSymbol"
                visible: control.busy && control.progressFraction >= 0
                anchors.centerIn: parent
                symbol: "arrow.down"
                size: 12
                weight: Font.DemiBold
                color: CVTheme.accent
                Accessible.ignored: true
            }
            UpdateSpinner {
                objectName: "updateSpinner"
                visible: control.busy && control.progressFraction < 0
                anchors.centerIn: parent
                running: visible && !control.reduceMotion
            }

            HoverHandler {
                onHoveredChanged: control.hovering = hovered
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: mainButton.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                // A round hit shape.
                onClicked: mouse => {
                    const dx = mouse.x - width / 2
                    const dy = mouse.y - height / 2
                    if (dx * dx + dy * dy <= width * width / 4)
                        mainButton.activate()
                }
            }
            CVFocusRing {
                cornerRadius: 17 // half the round button: the ring follows its edge
            }
            Controls.ToolTip {
                visible: control.hovering && control.helpText !== ""
                delay: 600
                text: control.helpText
            }
        }

        Text {
            objectName: "updateStatus"
            visible: control.status !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: control.status
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: Font.Medium
            color: control.stage === AppUpdate.Failed ? CVTheme.warning : CVTheme.secondary
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            id: cancelButton
            objectName: "app.cancelUpdate"
            visible: control.cancellable
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            activeFocusOnTab: visible

            Accessible.role: Accessible.Button
            Accessible.name: control.language !== "" ? L10n.string("update.cancel") : ""
            Accessible.onPressAction: cancelButton.activate()
            Keys.onSpacePressed: cancelButton.activate()
            Keys.onReturnPressed: cancelButton.activate()

            function activate() {
                if (control.updates)
                    control.updates.cancel()
            }

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: CVTheme.label
                opacity: control.cancelHovering ? 0.1 : 0.05
            }
            CVSymbol {
                anchors.centerIn: parent
                symbol: "xmark"
                size: 9
                weight: Font.Bold
                color: CVTheme.secondary
                Accessible.ignored: true
            }
            HoverHandler {
                onHoveredChanged: control.cancelHovering = hovered
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: cancelButton.activate()
            }
            CVFocusRing {
                cornerRadius: CVTheme.radiusCard
            }
            Controls.ToolTip {
                visible: control.cancelHovering
                delay: 600
                text: L10n.string("update.cancel")
            }
        }
    }
}
