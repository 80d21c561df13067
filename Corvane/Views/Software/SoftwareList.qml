// One of the software page's lists, the applications in size tiers or the tools, shown while the
// list kind on show is its own. The application list carries the assistant's lines above its rows
// and scrolls to a focused row; each row draws the kind it is.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

ListView {
    id: softwareList

    required property SoftwarePageModel pageModel
    required property int listKind
    readonly property bool showsApps: listKind === SoftwareListChoice.Apps

    visible: !pageModel.showsEntry && pageModel.showsList && pageModel.listKind === listKind
    enabled: !pageModel.listDisabled
    clip: true
    leftMargin: CVTheme.paddingPage
    rightMargin: CVTheme.paddingPage
    topMargin: CVTheme.spacingStandard
    bottomMargin: CVTheme.spacingLoose
    reuseItems: false
    Controls.ScrollBar.vertical: Controls.ScrollBar {
        Accessible.name: L10n.string(softwareList.showsApps ? "software.tab.apps" : "software.tab.cli")
        policy: Controls.ScrollBar.AsNeeded
    }
    Keys.onUpPressed: event => { event.accepted = navigation.move(-1) }
    Keys.onDownPressed: event => { event.accepted = navigation.move(1) }
    CVListNavigation {
        id: navigation
        list: softwareList
    }

    // A list showing its top keeps showing it when the review or the preview actions above the
    // rows appear or grow; the view otherwise keeps its offset and pushes them out above the
    // first row.
    property bool showsTop: true
    function keepTop() {
        if (softwareList.headerItem)
            softwareList.showsTop = softwareList.contentY <= softwareList.headerItem.y - softwareList.topMargin + 1
    }
    onContentYChanged: softwareList.keepTop()

    header: softwareList.showsApps ? assistantLines : null
    Component {
        id: assistantLines
        Column {
            width: softwareList.width - softwareList.leftMargin - softwareList.rightMargin
            id: assistantColumn
            onYChanged: {
                if (softwareList.showsTop)
                    softwareList.contentY = assistantColumn.y - softwareList.topMargin
            }
            spacing: CVTheme.spacingRelaxed
            bottomPadding: assistantColumn.visible && assistantColumn.height > 0 ? CVTheme.spacingRelaxed : 0
            Text {
                objectName: "software.aiError"
                visible: softwareList.pageModel.aiError !== ""
                x: CVTheme.spacingHairline
                width: parent.width - 2 * CVTheme.spacingHairline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: softwareList.pageModel.aiError
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.warning
            }
            Column {
                visible: softwareList.pageModel.aiNarrative !== ""
                width: parent.width
                spacing: CVTheme.spacingCompact
                CVDisclosureButton {
                    objectName: "software.aiReview"
                    width: parent.width
                    implicitHeight: 24
                    title: L10n.string("common.ai_review")
                    expanded: softwareList.pageModel.showAIReview
                    onToggled: open => softwareList.pageModel.showAIReview = open
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: CVTheme.spacingCompact
                        CVSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: softwareList.pageModel.showAIReview ? "chevron.down" : "chevron.right"
                            size: 10
                            color: CVTheme.tertiary
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: L10n.string("common.ai_review")
                            font.pixelSize: CVTheme.fontCallout
                            font.weight: Font.Medium
                            color: CVTheme.label
                        }
                    }
                }
                CVAIResultCard {
                    visible: softwareList.pageModel.showAIReview
                    width: parent.width
                    text: softwareList.pageModel.aiNarrative
                }
            }
            SoftwarePreviewActions {
                objectName: "software.previewActions"
                visible: softwareList.pageModel.previewActions.length > 0
                width: parent.width
                topPadding: CVTheme.spacingHairline
                bottomPadding: CVTheme.spacingHairline
                actions: softwareList.pageModel.previewActions
                onTapped: path => softwareList.pageModel.openPreview(path)
            }
        }
    }

    // A row that takes the keyboard scrolls into view.
    delegate: FocusScope {
        id: rowDelegate
        onActiveFocusChanged: if (rowDelegate.activeFocus) softwareList.positionViewAtIndex(rowDelegate.index, ListView.Contain)
        required property int index
        required property string rowID
        required property int kind
        required property string tier
        required property string title
        required property string subtitle
        required property string countText
        required property bool collapsed
        required property string name
        required property string path
        required property string bundleIdentifier
        required property string version
        required property string sizeText
        required property string sizeDetail
        required property string sizeHelp
        required property string tag
        required property string sourceKey
        required property int tagTone
        required property bool gone
        required property bool focused
        required property string actionKey
        required property string actionHelp
        required property string iconSource
        required property string toolID
        required property string symbol
        required property bool cleaned
        required property string channel
        required property bool running
        required property bool guarded
        required property string subtitleHelp
        required property string packageId
        required property string totalText
        required property string splitText
        required property string text
        required property bool first
        required property bool separator
        readonly property bool isHeader: rowDelegate.kind === SoftwareListRowKind.Tier
                                        || rowDelegate.kind === SoftwareListRowKind.Unmeasured
        width: softwareList.width - softwareList.leftMargin - softwareList.rightMargin
        height: loader.item ? loader.implicitHeight + rowDelegate.spaceAbove : 0
        readonly property real spaceAbove: rowDelegate.isHeader && rowDelegate.index > 0 ? CVTheme.spacingRelaxed
                                           : (rowDelegate.kind === SoftwareListRowKind.App && rowDelegate.first
                                              ? CVTheme.spacingCompact : 0)
        Loader {
            id: loader
            y: rowDelegate.spaceAbove
            width: parent.width
            sourceComponent: rowDelegate.kind === SoftwareListRowKind.App ? appRow
                             : rowDelegate.kind === SoftwareListRowKind.Tool ? toolRow
                             : rowDelegate.kind === SoftwareListRowKind.Empty ? emptyRow : sectionHeader
        }
        Component {
            id: appRow
            SoftwareAppRow {
                model: softwareList.pageModel
                first: rowDelegate.first
                last: !rowDelegate.separator
                name: rowDelegate.name
                path: rowDelegate.path
                bundleIdentifier: rowDelegate.bundleIdentifier
                version: rowDelegate.version
                sizeText: rowDelegate.sizeText
                sizeDetail: rowDelegate.sizeDetail
                sizeHelp: rowDelegate.sizeHelp
                tag: rowDelegate.tag
                sourceKey: rowDelegate.sourceKey
                tagTone: rowDelegate.tagTone
                gone: rowDelegate.gone
                focused: rowDelegate.focused
                actionKey: rowDelegate.actionKey
                actionHelp: rowDelegate.actionHelp
                iconSource: rowDelegate.iconSource
                separator: rowDelegate.separator
            }
        }
        Component {
            id: toolRow
            SoftwareToolRow {
                model: softwareList.pageModel
                toolID: rowDelegate.toolID
                name: rowDelegate.name
                symbol: rowDelegate.symbol
                cleaned: rowDelegate.cleaned
                channel: rowDelegate.channel
                running: rowDelegate.running
                guarded: rowDelegate.guarded
                subtitle: rowDelegate.subtitle
                subtitleHelp: rowDelegate.subtitleHelp
                packageId: rowDelegate.packageId
                totalText: rowDelegate.totalText
                splitText: rowDelegate.splitText
                sizeHelp: rowDelegate.sizeHelp
                first: rowDelegate.first
                separator: rowDelegate.separator
            }
        }
        Component {
            id: sectionHeader
            SoftwareSectionHeader {
                title: rowDelegate.title
                subtitle: rowDelegate.subtitle
                countText: rowDelegate.countText
                collapsed: rowDelegate.collapsed
                onToggle: rowDelegate.kind === SoftwareListRowKind.Tier ? softwareList.pageModel.toggleTier(rowDelegate.tier)
                                                                        : softwareList.pageModel.toggleUnmeasured()
            }
        }
        Component {
            id: emptyRow
            SoftwareEmptyRow {
                text: rowDelegate.text
            }
        }
    }

    // A focus request scrolls its row to the middle once the rows exist.
    function scrollToTarget() {
        const target = softwareList.pageModel.scrollTargetAppID
        if (!softwareList.showsApps || target === "")
            return
        CVLater.call(() => {
            const index = softwareList.pageModel.appRows.indexOf(target)
            if (index >= 0) {
                softwareList.forceLayout()
                softwareList.positionViewAtIndex(index, ListView.Center)
            }
            softwareList.pageModel.clearScrollTarget()
        })
    }
    Component.onCompleted: softwareList.scrollToTarget()
    Connections {
        target: softwareList.pageModel
        enabled: softwareList.showsApps
        function onListsChanged() {
            if (softwareList.pageModel.scrollTargetAppID !== "")
                softwareList.scrollToTarget()
        }
    }
}
