// The card that stands for a page's scan: before a scan it invites the user to start one, while
// the scan runs it plays the animated artwork of `kind` with a Stop button, afterwards it shows the
// page's summary. The animation's time lives in the page's `clock`, so rebuilding the card or
// showing it twice does not restart the artwork. Compact (a 96-point strip) while a scan runs or
// is stopped, when `compact` is set or the page forces the active look; otherwise the full layout.
// Before or after a scan the artwork comes to rest a few seconds after the user's last input in
// the window and moves on from there at the next, and it draws half as often when the window is
// drawn in software.
// The card reads `journey` (a `scanJourney`) and never changes it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Layouts
import Corvane

Item {
    id: card

    property int kind: CVScanKind.Cleanup
    // A `scanJourney`, held as var: Qt 6.4's compiled bindings cannot read an enumeration out of a
    // property typed as a value type.
    property var journey: CVScanSupport.journey(CVScanStatus.Idle, [], "", 0)
    property CVScanAnimationClock clock
    property string title
    property string detail
    property bool compact: false
    property bool activeOverride: false
    // Actionable, the card is a button that emits `activated`; stoppable, it shows a Stop button
    // (and takes Escape) that emits `stopRequested`.
    property bool actionable: false
    property bool stoppable: false
    property string identifier

    signal activated()
    signal stopRequested()

    property bool reduceMotion: CVTheme.reduceMotion
    property bool reduceTransparency: CVTheme.reduceTransparency
    property bool increasedContrast: CVTheme.increasedContrast
    property bool isDark: CVTheme.dark
    property bool sceneActive: Application.active
    property bool userActive: CVUserActivity.active
    property bool renderedInSoftware: artwork.renderedInSoftware

    // On screen: between the card's appearance and its disappearance.
    property bool shown: false
    readonly property bool hovered: hover.hovered
    readonly property var status: journey.status
    readonly property bool usesCompactLayout: CVScanSupport.usesCompactLayout(status, compact,
                                                                              activeOverride)
    // The artwork can be seen: the scene is active and the window shown, not minimised or covered.
    readonly property bool sceneShown: sceneActive && artwork.onScreen
    readonly property bool animating: decideAnimating(journey, shown, sceneShown, reduceMotion,
                                                      activeOverride, compact, hovered)
    readonly property bool scanning: status === CVScanStatus.Running || activeOverride
    // Left alone, the artwork plays on to the end of its current cycle (`restTime` on the clock)
    // and rests there until the user comes back.
    readonly property bool holdsStill: CVScanSupport.holdsStill(status, activeOverride, userActive)
    property real restTime: -1
    property bool resting: false
    // The clock's time at the last frame, and the artwork's time drawn from it.
    property real frameTime: 0
    readonly property real elapsed: reduceMotion ? 0
                                    : frameTime * CVScanSupport.speedFactor(status, activeOverride,
                                                                            hovered)
    readonly property bool hasDetail: detail !== ""
    readonly property real artworkWidth: usesCompactLayout
                                         ? compactArtworkWidth
                                         : CVScanSupport.fullArtworkWidth(width, height)
    readonly property real artworkHeight: usesCompactLayout ? compactArtworkHeight
                                                            : artworkWidth / 1.5

    // The card's own geometry: the compact strip (96 high, its 126 × 80 artwork 14 in from the
    // edge), and the full layout's stack (20 apart inside the loose padding).
    readonly property real compactHeight: 96
    readonly property real compactArtworkWidth: 126
    readonly property real compactArtworkHeight: 80
    readonly property real compactInset: CVTheme.paddingRow
    readonly property real stackGap: CVTheme.spacingWide
    readonly property real stackPadding: CVTheme.spacingLoose

    objectName: identifier
    implicitWidth: 420
    implicitHeight: usesCompactLayout ? compactHeight : 360
    Layout.fillWidth: true
    Layout.minimumHeight: usesCompactLayout ? compactHeight : 220
    Layout.maximumHeight: usesCompactLayout ? compactHeight : Infinity
    Accessible.role: actionable ? Accessible.Button : Accessible.Grouping
    Accessible.name: title
    Accessible.description: detail
    Accessible.onPressAction: card.runAction()
    // As a button, the card takes keyboard focus and Space or Return runs its action.
    activeFocusOnTab: actionable
    Keys.onSpacePressed: card.runAction()
    Keys.onReturnPressed: card.runAction()
    Keys.onEnterPressed: card.runAction()

    function runAction() {
        if (card.actionable && card.enabled)
            card.activated()
    }

    // Decided from the inputs themselves, so a change handler never reads a binding that has not
    // been brought up to date yet.
    function decideAnimating(value, isShown, isSceneActive, isReducingMotion, forcedActive,
                             askedCompact, isHovered) {
        const journeyStatus = value.status
        const compactLayout = CVScanSupport.usesCompactLayout(journeyStatus, askedCompact,
                                                              forcedActive)
        return CVScanSupport.animating(isShown, isSceneActive, isReducingMotion, journeyStatus,
                                       forcedActive, compactLayout, isHovered)
    }

    function sync() {
        const moving = decideAnimating(journey, shown, sceneShown, reduceMotion, activeOverride,
                                       compact, hover.hovered) && !resting
        if (clock)
            clock.sync(journey, moving, animationOwner)
        frameTime = clock ? clock.time() : 0
    }

    function advanceFrame() {
        const now = clock ? clock.time() : 0
        if (restTime >= 0 && now >= restTime) {
            frameTime = restTime
            resting = true
            if (clock)
                clock.holdAt(animationOwner, restTime)
        } else {
            frameTime = now
        }
    }

    // Also when the pointer comes or goes over a card at rest (an item moved under it): the speed
    // changes, so the artwork moves on to the rest at the new speed.
    function holdOrResume() {
        resting = false
        if (holdsStill) {
            const now = Math.max(frameTime, clock ? clock.time() : 0)
            restTime = CVScanSupport.restingTime(kind, now,
                                                 CVScanSupport.speedFactor(status, activeOverride,
                                                                           hover.hovered))
        } else {
            restTime = -1
        }
        if (shown)
            sync()
    }

    function appear() {
        if (shown)
            return
        shown = true
        sync()
    }

    function disappear() {
        if (!shown)
            return
        shown = false
        if (clock)
            clock.release(animationOwner)
    }

    // Only its identity is used: it tells the clock which card drives it.
    readonly property QtObject animationOwner: QtObject {}

    Component.onCompleted: {
        if (holdsStill)
            holdOrResume()
        if (visible)
            appear()
    }
    Component.onDestruction: disappear()
    onVisibleChanged: visible ? appear() : disappear()
    onHoveredChanged: holdOrResume()
    onJourneyChanged: sync()
    onActiveOverrideChanged: sync()
    onSceneShownChanged: sync()
    onReduceMotionChanged: sync()
    onHoldsStillChanged: holdOrResume()

    Timer {
        id: frameTimer
        objectName: "frameTimer"
        interval: Math.round(CVScanSupport.frameIntervalMs(card.status, card.activeOverride,
                                                           card.renderedInSoftware))
        repeat: true
        running: card.animating && !card.resting
        onTriggered: card.advanceFrame()
    }

    Rectangle {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: CVTheme.radiusCard
        color: card.hovered && card.actionable ? CVTheme.surfaceInset : CVTheme.surface
        // A contrast outline between the regular line and the focus ring.
        border.width: card.increasedContrast ? 1.5 : CVTheme.hairline
        border.color: card.increasedContrast ? CVTheme.border : CVTheme.subtleBorder
    }

    HoverHandler {
        id: hover
    }

    CVFocusRing {
        cornerRadius: CVTheme.radiusCard
    }

    MouseArea {
        objectName: "cardButton"
        anchors.fill: parent
        enabled: card.actionable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.runAction()
    }

    CVScanVectorArtwork {
        id: artwork
        objectName: "artwork"
        kind: card.kind
        journey: card.journey
        stageID: card.clock ? card.clock.stageID : ""
        elapsed: card.elapsed
        isScanning: card.scanning
        reduceMotion: card.reduceMotion
        opaqueSupports: card.reduceTransparency
        compact: card.usesCompactLayout
        isDark: card.isDark
        width: card.artworkWidth
        height: card.artworkHeight
        x: card.usesCompactLayout ? card.compactInset : (card.width - width) / 2
        y: card.usesCompactLayout ? (card.height - height) / 2 : fullStack.top
        Accessible.ignored: true

        // The slot labels are looked up while painting.
        Connections {
            target: L10nService
            function onLanguageChanged() { artwork.refreshTexts() }
        }
    }

    // The full layout's vertical stack (artwork, texts, accessory) centred in the card.
    QtObject {
        id: fullStack
        readonly property real height: card.artworkHeight + card.stackGap + texts.height
                                       + (stopButton.visible ? card.stackGap + stopButton.height
                                                             : 0)
        readonly property real top: card.stackPadding
                                    + Math.max(0, (card.height - 2 * card.stackPadding - height) / 2)
    }

    Column {
        id: texts
        objectName: "texts"
        spacing: CVTheme.spacingCompact
        x: card.usesCompactLayout ? artwork.x + artwork.width + card.compactInset
                                  : card.stackPadding
        y: card.usesCompactLayout ? (card.height - height) / 2
                                  : artwork.y + artwork.height + card.stackGap
        width: card.usesCompactLayout
               ? Math.max(0, (stopButton.visible ? stopButton.x : card.width) - card.compactInset - x)
               : card.width - 2 * card.stackPadding

        Text {
            id: titleText
            objectName: "cardTitle"
            width: parent.width
            topPadding: CVTheme.spacingHairline
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: card.usesCompactLayout ? 2 : 10000
            elide: Text.ElideRight
            horizontalAlignment: card.usesCompactLayout ? Text.AlignLeft : Text.AlignHCenter
            font.pixelSize: card.usesCompactLayout ? CVTheme.fontCallout : CVTheme.fontTitle3
            font.weight: Font.DemiBold
            color: CVTheme.label
            Accessible.ignored: true

            HoverHandler { id: titleHover }
            Controls.ToolTip.visible: titleHover.hovered && card.title !== ""
            Controls.ToolTip.delay: 600
            Controls.ToolTip.text: card.title
        }

        Text {
            objectName: "cardDetail"
            visible: card.hasDetail
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: card.usesCompactLayout ? 1 : 10000
            elide: Text.ElideRight
            horizontalAlignment: card.usesCompactLayout ? Text.AlignLeft : Text.AlignHCenter
            font.pixelSize: CVTheme.fontCaption
            font.weight: CVTheme.weightCaption
            color: CVTheme.secondary
            Accessible.ignored: true
        }
    }

    Controls.Button {
        id: stopButton
        objectName: card.identifier + ".stop"
        visible: card.stoppable
        text: L10n.string("scan.stop")
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: CVTheme.weightSubheadline
        // The small control height.
        implicitHeight: 22
        leftPadding: CVTheme.spacingRelaxed
        rightPadding: CVTheme.spacingRelaxed
        x: card.usesCompactLayout ? card.width - card.compactInset - width : (card.width - width) / 2
        y: card.usesCompactLayout ? (card.height - height) / 2
                                  : texts.y + texts.height + card.stackGap
        onClicked: if (card.stoppable) card.stopRequested()
        background: Rectangle {
            radius: CVTheme.radiusSmall
            color: stopButton.down ? CVTheme.surfaceInset : CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.border
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: stopButton.text
            font: stopButton.font
            color: CVTheme.label
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }

    CVFocusRing {
        target: stopButton
        cornerRadius: CVTheme.radiusSmall
    }

    Shortcut {
        sequence: "Escape"
        enabled: card.stoppable && card.visible
        onActivated: card.stopRequested()
    }
}
