// One of the software page's lists, the applications in size tiers or the tools, shown while the
// list kind on show is its own. The application list scrolls to a focused row and keeps the lines
// its page puts above the rows in view.
pragma ComponentBehavior: Bound

import QtQuick
import Qt.labs.qmlmodels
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

    // A list showing its top keeps showing it when its header (the application list's review
    // and preview actions) appears or grows; the view otherwise keeps its offset and pushes the
    // header out above the first row.
    property bool showsTop: true
    function keepTop() {
        if (softwareList.headerItem)
            softwareList.showsTop = softwareList.contentY <= softwareList.headerItem.y - softwareList.topMargin + 1
    }
    onContentYChanged: softwareList.keepTop()

    // Each row draws the kind it is; a tier's header and the unmeasured section's share one look.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: SoftwareListRowKind.App
            SoftwareListSlot {
                id: appSlot
                required property bool first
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
                required property bool separator
                spaceAbove: appSlot.first ? CVTheme.spacingCompact : 0
                rowHeight: appRow.implicitHeight
                SoftwareAppRow {
                    id: appRow
                    y: appSlot.spaceAbove
                    width: appSlot.width
                    model: softwareList.pageModel
                    first: appSlot.first
                    last: !appSlot.separator
                    name: appSlot.name
                    path: appSlot.path
                    bundleIdentifier: appSlot.bundleIdentifier
                    version: appSlot.version
                    sizeText: appSlot.sizeText
                    sizeDetail: appSlot.sizeDetail
                    sizeHelp: appSlot.sizeHelp
                    tag: appSlot.tag
                    sourceKey: appSlot.sourceKey
                    tagTone: appSlot.tagTone
                    gone: appSlot.gone
                    focused: appSlot.focused
                    actionKey: appSlot.actionKey
                    actionHelp: appSlot.actionHelp
                    iconSource: appSlot.iconSource
                    separator: appSlot.separator
                }
            }
        }
        DelegateChoice {
            roleValue: SoftwareListRowKind.Tool
            SoftwareListSlot {
                id: toolSlot
                required property string toolID
                required property string name
                required property string symbol
                required property bool cleaned
                required property string channel
                required property bool running
                required property bool guarded
                required property string subtitle
                required property string subtitleHelp
                required property string packageId
                required property string totalText
                required property string splitText
                required property string sizeHelp
                required property bool first
                required property bool separator
                rowHeight: toolRow.implicitHeight
                SoftwareToolRow {
                    id: toolRow
                    width: toolSlot.width
                    model: softwareList.pageModel
                    toolID: toolSlot.toolID
                    name: toolSlot.name
                    symbol: toolSlot.symbol
                    cleaned: toolSlot.cleaned
                    channel: toolSlot.channel
                    running: toolSlot.running
                    guarded: toolSlot.guarded
                    subtitle: toolSlot.subtitle
                    subtitleHelp: toolSlot.subtitleHelp
                    packageId: toolSlot.packageId
                    totalText: toolSlot.totalText
                    splitText: toolSlot.splitText
                    sizeHelp: toolSlot.sizeHelp
                    first: toolSlot.first
                    separator: toolSlot.separator
                }
            }
        }
        DelegateChoice {
            roleValue: SoftwareListRowKind.Empty
            SoftwareListSlot {
                id: emptySlot
                required property string text
                rowHeight: emptyRow.implicitHeight
                SoftwareEmptyRow {
                    id: emptyRow
                    width: emptySlot.width
                    text: emptySlot.text
                }
            }
        }
        // A tier's header, else the unmeasured section's.
        DelegateChoice {
            SoftwareListSlot {
                id: headerSlot
                required property int kind
                required property string tier
                required property string title
                required property string subtitle
                required property string countText
                required property bool collapsed
                spaceAbove: headerSlot.index > 0 ? CVTheme.spacingRelaxed : 0
                rowHeight: sectionHeader.implicitHeight
                SoftwareSectionHeader {
                    id: sectionHeader
                    y: headerSlot.spaceAbove
                    width: headerSlot.width
                    title: headerSlot.title
                    subtitle: headerSlot.subtitle
                    countText: headerSlot.countText
                    collapsed: headerSlot.collapsed
                    onToggle: headerSlot.kind === SoftwareListRowKind.Tier ? softwareList.pageModel.toggleTier(headerSlot.tier)
                                                                           : softwareList.pageModel.toggleUnmeasured()
                }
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
