// The toolbar over the map: below the root the up button, the trail and the size; at the root the
// size, the child count and the zero-size items; then the map/list picker, rescan and about.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: toolbar

    required property DiskMapPageModel model
    readonly property diskMapToolbar values: model.toolbar
    readonly property bool nested: values.crumbs.length >= 2

    implicitHeight: 44
    height: visible ? implicitHeight : 0

    // A new current folder scrolls the trail to it; the trail's first display does not.
    readonly property string currentPath: model.currentPath
    onCurrentPathChanged: if (currentPath !== "") CVLater.call(trail.revealCurrent)

    Row {
        id: leading
        anchors.left: parent.left
        anchors.right: trailing.left
        anchors.rightMargin: CVTheme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingMedium
        clip: true

        CVPlainButton {
            id: upButton
            objectName: "diskmap.up"
            visible: toolbar.nested
            enabled: !toolbar.model.isForegroundScan
            width: 24
            height: 24
            title: L10n.string("diskmap.up")
            help: L10n.string("diskmap.up")
            onClicked: toolbar.model.goUp()
            Rectangle {
                anchors.fill: parent
                radius: CVTheme.radiusChip
                color: CVTheme.surfaceInset
                CVSymbol {
                    anchors.centerIn: parent
                    symbol: "arrow.up"
                    size: 11.5
                    weight: Font.DemiBold
                    color: CVTheme.label
                }
            }
        }

        // The trail scrolls sideways when it is longer than the room left beside the summary.
        Flickable {
            id: trail
            objectName: "diskmap.crumbs"
            visible: toolbar.nested
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(crumbRow.implicitWidth,
                                        leading.width - upButton.width - inlineSummary.implicitWidth
                                        - 2 * leading.spacing))
            height: crumbRow.implicitHeight
            contentWidth: crumbRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Scrolls the trail so a crumb that takes the keyboard is in view.
            function reveal(crumb) {
                const left = crumb.mapToItem(crumbRow, 0, 0).x
                if (left < contentX)
                    contentX = Math.max(0, left - 4)
                else if (left + crumb.width > contentX + width)
                    contentX = Math.min(contentWidth - width, left + crumb.width - width + 4)
            }

            // Brings the current crumb in view at the trail's trailing edge.
            function revealCurrent() {
                const path = toolbar.currentPath
                crumbRow.forceLayout()
                for (let index = 0; index < crumbRepeater.count; ++index) {
                    const crumb = crumbRepeater.itemAt(index)
                    if (crumb && crumb.path === path) {
                        const end = crumb.x + crumb.width
                        contentX = Math.max(0, Math.min(end - width, contentWidth - width))
                        return
                    }
                }
            }

            Row {
                id: crumbRow
                height: implicitHeight
                spacing: CVTheme.spacingTight
                Repeater {
                    id: crumbRepeater
                    model: toolbar.nested ? toolbar.values.crumbs : []
                    delegate: Row {
                        id: step
                        required property diskMapCrumb modelData
                        readonly property string path: modelData.path
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        spacing: CVTheme.spacingTight
                        Text {
                            id: crumb
                            objectName: "crumb:" + step.modelData.path
                            property bool enabledCrumb: step.modelData.enabled
                            activeFocusOnTab: enabledCrumb
                            onActiveFocusChanged: if (activeFocus) trail.reveal(crumb)
                            Accessible.role: Accessible.Link
                            Accessible.name: step.modelData.title
                            Accessible.description: step.modelData.path
                            Accessible.onPressAction: if (enabledCrumb) toolbar.model.openPath(step.modelData.path)
                            Keys.onSpacePressed: toolbar.model.openPath(step.modelData.path)
                            Keys.onReturnPressed: toolbar.model.openPath(step.modelData.path)
                            Keys.onEnterPressed: toolbar.model.openPath(step.modelData.path)
                            CVFocusRing {
                                cornerRadius: CVTheme.radiusBar
                            }
                            text: step.modelData.title
                            textFormat: Text.PlainText
                            width: Math.min(implicitWidth, 160)
                            elide: Text.ElideMiddle
                            color: step.modelData.current ? CVTheme.label : CVTheme.secondary
                            font.pixelSize: CVTheme.fontCallout
                            font.weight: step.modelData.current ? Font.DemiBold : Font.Normal
                            MouseArea {
                                anchors.fill: parent
                                enabled: crumb.enabledCrumb
                                onClicked: toolbar.model.openPath(step.modelData.path)
                            }
                            Controls.ToolTip.visible: crumbHover.hovered
                            Controls.ToolTip.delay: 700
                            Controls.ToolTip.text: step.modelData.path
                            HoverHandler {
                                id: crumbHover
                            }
                        }
                        CVSymbol {
                            visible: step.modelData.chevron
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.right"
                            size: 9
                            weight: Font.DemiBold
                            color: CVTheme.tertiary
                        }
                    }
                }
            }
        }

        Text {
            id: inlineSummary
            visible: toolbar.nested
            anchors.verticalCenter: parent.verticalCenter
            text: "\u00b7 " + toolbar.values.summary
            textFormat: Text.PlainText
            color: CVTheme.label
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "diskmap.summaryTitle"
            visible: !toolbar.nested
            anchors.verticalCenter: parent.verticalCenter
            text: toolbar.values.summary
            textFormat: Text.PlainText
            color: CVTheme.label
            font.pixelSize: CVTheme.fontTitle3
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "diskmap.childCount"
            visible: !toolbar.nested
            anchors.verticalCenter: parent.verticalCenter
            text: toolbar.values.childCount
            textFormat: Text.PlainText
            color: CVTheme.secondary
            font.pixelSize: CVTheme.fontCallout
        }
        CVPlainButton {
            objectName: "diskmap.zeroItems"
            visible: !toolbar.nested && toolbar.values.zeroItems !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: zeroItems.implicitWidth
            height: 20
            // Hidden without empty items, and still named for the accessible tree.
            title: zeroItems.text !== "" ? zeroItems.text : help
            help: L10n.string("diskmap.list_mode")
            onClicked: toolbar.model.mode = DiskMapMode.List
            Text {
                id: zeroItems
                anchors.verticalCenter: parent.verticalCenter
                text: toolbar.values.zeroItems
                textFormat: Text.PlainText
                color: CVTheme.tertiary
                font.pixelSize: CVTheme.fontSubheadline
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingMedium

        Rectangle {
            objectName: "diskmap.mode"
            width: 68
            height: 24
            radius: CVTheme.radiusChip
            color: CVTheme.surfaceInset
            Accessible.role: Accessible.Grouping
            Accessible.name: L10n.string("diskmap.view")
            Row {
                anchors.fill: parent
                anchors.margins: CVTheme.spacingHairline
                Repeater {
                    model: [
                        { mode: DiskMapMode.Map, name: "map", key: "diskmap.map_mode",
                          symbol: "square.grid.2x2.fill" },
                        { mode: DiskMapMode.List, name: "list", key: "diskmap.list_mode",
                          symbol: "list.bullet" }
                    ]
                    delegate: Rectangle {
                        id: segment
                        required property var modelData
                        readonly property bool chosen: toolbar.model.mode === modelData.mode
                        objectName: "diskmap.mode." + modelData.name
                        width: 32
                        height: 20
                        radius: 5 // the segment inside the picker's 6, less its 2-pixel inset rounded up
                        color: chosen ? (CVTheme.dark ? Qt.rgba(1, 1, 1, 0.16) : CVTheme.surface) : "transparent"
                        activeFocusOnTab: true
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: L10n.string(modelData.key)
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        Accessible.onPressAction: segment.choose()
                        Keys.onSpacePressed: segment.choose()
                        Keys.onReturnPressed: segment.choose()
                        Keys.onEnterPressed: segment.choose()
                        function choose() { toolbar.model.mode = segment.modelData.mode }
                        CVFocusRing {
                            cornerRadius: segment.radius
                        }
                        CVSymbol {
                            anchors.centerIn: parent
                            symbol: segment.modelData.symbol
                            size: 11
                            color: segment.chosen ? CVTheme.label : CVTheme.secondary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: segment.choose()
                        }
                    }
                }
            }
        }

        CVButton {
            objectName: "diskmap.rescan"
            visible: toolbar.values.showsRescan
            enabled: !toolbar.model.isScanning
            title: L10n.string("common.rescan")
            symbol: "arrow.clockwise"
            help: L10n.string("diskmap.rescan")
            onClicked: toolbar.model.rescan()
        }

        CVPlainButton {
            id: aboutButton
            objectName: "diskmap.about"
            width: 24
            height: 24
            title: L10n.string("diskmap.about")
            help: L10n.string("diskmap.about")
            onClicked: toolbar.model.showsInfo = !toolbar.model.showsInfo
            CVSymbol {
                anchors.centerIn: parent
                symbol: "info.circle"
                size: 13
                color: CVTheme.secondary
            }
        }
    }

    // Hangs under the about button, its trailing edge at the button's; a press on the button
    // itself is left to the button, which closes it.
    CVPopupName {
        popup: infoPopover
        name: L10n.string("diskmap.about")
    }

    Controls.Popup {
        id: infoPopover
        objectName: "diskmap.infoPopover"
        parent: aboutButton
        x: aboutButton.width - width
        y: aboutButton.height + 6
        margins: CVTheme.spacingStandard
        padding: 18 // the popover's inner padding; no token is 18
        visible: toolbar.visible && toolbar.model !== null && toolbar.model.showsInfo
        property Item returnFocus: null
        onAboutToShow: returnFocus = toolbar.Window.activeFocusItem
        onClosed: {
            if (toolbar.model)
                toolbar.model.showsInfo = false
            if (returnFocus)
                returnFocus.forceActiveFocus(Qt.PopupFocusReason)
        }
        closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutsideParent
        // Escape reaches only a popup that has the keyboard; closing gives it back to the button.
        focus: true
        background: Rectangle {
            color: CVTheme.surface
            radius: CVTheme.radiusSheet
            border.width: CVTheme.hairline
            border.color: CVTheme.subtleBorder
            // A soft edge below lifts it off the map in either appearance.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.margins: -1
                anchors.bottomMargin: -4
                radius: 11 // the shadow, one pixel outside the popover's 10
                color: Qt.rgba(0, 0, 0, CVTheme.dark ? 0.5 : 0.12)
            }
            // The arrow points at the button's centre.
            Item {
                x: parent.width - aboutButton.width / 2 - width / 2
                y: -height
                width: 16
                height: 7
                clip: true
                Rectangle {
                    x: (parent.width - width) / 2
                    y: parent.height - height / 2
                    width: 11
                    height: 11
                    rotation: 45
                    color: CVTheme.surface
                    border.width: CVTheme.hairline
                    border.color: CVTheme.subtleBorder
                }
            }
        }
        DiskMapInfoContent {
            width: 324
            info: toolbar.model.info
        }
    }
}
