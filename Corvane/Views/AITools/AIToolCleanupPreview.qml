// The scrolling body of the AI tool cleanup page: the result header, the page-wide selection
// controls, the last cleaning run, the issues of no section, then one section per data section
// with its issues and its card of groups; or the note that nothing was found.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: preview

    property AIToolCleanupPageModel model
    readonly property bool ready: model !== null

    signal quickLookRequested(string path)

    topPadding: CVTheme.paddingPage
    leftPadding: CVTheme.paddingPage
    rightPadding: CVTheme.paddingPage
    bottomPadding: CVTheme.paddingPage
    spacing: CVTheme.spacingRelaxed
    readonly property real innerWidth: width - leftPadding - rightPadding

    AIToolCleanupResultHeader {
        objectName: "aitools.resultHeader"
        visible: preview.ready && preview.model.showsResultHeader
        width: preview.innerWidth
        model: preview.model
    }

    // The page-wide selection controls.
    Flow {
        objectName: "aitools.selectionControls"
        visible: preview.ready && preview.model.showsSelectionControls
        enabled: preview.ready && preview.model.canChoose
        width: preview.innerWidth
        spacing: CVTheme.spacingRelaxed

        AIToolCleanupTextButton {
            objectName: "aitools.selectLowRisk"
            title: L10n.string("aitools.select_low_risk")
            help: L10n.string("cleanup.select_safe_help")
            enabled: preview.ready && preview.model.canSelectLowRisk
            onClicked: preview.model.selectLowRisk()
        }
        AIToolCleanupTextButton {
            objectName: "aitools.selectAll"
            title: L10n.string("common.select_all")
            help: L10n.string("aitools.select_all_help")
            enabled: preview.ready && preview.model.canSelectAll
            onClicked: preview.model.selectAll()
        }
        AIToolCleanupTextButton {
            objectName: "aitools.deselectAll"
            title: L10n.string("common.deselect_all")
            enabled: preview.ready && preview.model.canChoose && preview.model.selectedCount > 0
            onClicked: preview.model.deselectAll()
        }
    }

    AIToolCleanupResultCard {
        objectName: "aitools.result"
        visible: preview.ready && preview.model.hasResult
        width: preview.innerWidth
        model: preview.model
    }

    Repeater {
        model: preview.ready ? preview.model.pageIssues : []
        delegate: AIToolCleanupIssueLine {
            required property aiToolCleanupIssue modelData
            width: preview.innerWidth
            issue: modelData
        }
    }

    Repeater {
        objectName: "aitools.sections"
        model: preview.ready ? preview.model.sections : []
        delegate: AIToolCleanupSection {
            required property aiToolCleanupSection modelData
            width: preview.innerWidth
            section: modelData
            pageModel: preview.model
            onQuickLookRequested: path => preview.quickLookRequested(path)
        }
    }

    Item {
        objectName: "aitools.noResults"
        visible: preview.ready && preview.model.showsNoResults
        width: preview.innerWidth
        height: 160
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: L10n.string("aitools.no_results")
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }
    }
}
