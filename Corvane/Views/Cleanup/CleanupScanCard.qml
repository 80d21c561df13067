// The page's scan activity card in one of its states: full size, 24 points in from the page's
// edges and aligned to the top; or compact, with what the scan found so far listed below it.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: scanCard

    required property CleanupPageModel model
    required property CVScanAnimationClock clock
    property bool compact: false
    // The page's open state of the assistant's review, for the preview area below the card.
    property bool showAIReview: false
    signal showAIReviewToggled(bool open)
    // The card's own signals.
    signal activated()
    signal stopRequested()
    readonly property alias card: card

    CVScanActivityCard {
        id: card
        x: CVTheme.paddingPage
        y: CVTheme.paddingPage
        width: parent.width - 2 * CVTheme.paddingPage
        // The compact card's height, and the full card's largest.
        height: scanCard.compact ? 96 : Math.min(parent.height - 2 * CVTheme.paddingPage, 420)
        kind: CVScanKind.Cleanup
        journey: scanCard.model.journey
        clock: scanCard.clock
        compact: scanCard.compact
        onActivated: scanCard.activated()
        onStopRequested: scanCard.stopRequested()
    }

    // What was found so far, built only under the compact card once there is something.
    FocusScope {
        anchors.top: card.bottom
        anchors.topMargin: CVTheme.spacingRelaxed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        Repeater {
            model: scanCard.compact && scanCard.model.hasGroups ? 1 : 0
            CleanupPreviewArea {
                anchors.fill: parent
                model: scanCard.model
                showAIReview: scanCard.showAIReview
                onShowAIReviewToggled: open => scanCard.showAIReviewToggled(open)
            }
        }
    }
}
