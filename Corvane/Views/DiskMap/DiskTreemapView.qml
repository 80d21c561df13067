// The squarified treemap of the current folder: the page model lays out every level into one
// list of tiles (group containers before the tiles inside them), drawn here in order as
// positioned, rounded rectangles. Clicks, hovering and the context menu go to the page model.
// The keyboard reaches the map as one Tab stop, a tile that the arrow keys move to the nearest
// tile that way; the focused tile is the selection, so Space previews it, Return opens it and
// Backspace goes up.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

FocusScope {
    id: treemap

    property DiskMapPageModel model
    // The tile that holds the Tab stop, kept on the same tile while it is drawn.
    property string keyboardID
    readonly property string tabTileID: tabStop.id
    // Read once here rather than by every tile.
    readonly property string hoveredID: model ? model.hoveredID : ""
    readonly property string selectedPath: model ? model.selectedPath : ""

    objectName: "diskmap.treemap"
    Accessible.role: Accessible.Graphic
    Accessible.name: L10n.string("diskmap.a11y.map")
    Accessible.description: L10n.string("diskmap.a11y.map_keys")

    QtObject {
        id: tabStop
        property string id
        // The folder last shown: going up puts the Tab stop on its tile.
        property string shownPath
    }
    function refreshTabStop() {
        tabStop.id = treemap.model ? treemap.model.tiles.keyboardTile(treemap.keyboardID) : ""
    }
    onKeyboardIDChanged: refreshTabStop()
    Connections {
        target: treemap.model ? treemap.model.tiles : null
        function onModelReset() {
            treemap.refreshTabStop()
            // A folder opened or left from the keyboard keeps the keyboard in the map.
            if (treemap.activeFocus)
                CVLater.call(treemap.focusTabStop)
        }
    }
    readonly property string currentPath: model ? model.currentPath : ""
    onCurrentPathChanged: {
        treemap.keyboardID = tabStop.shownPath
        tabStop.shownPath = treemap.currentPath
    }
    Component.onCompleted: {
        tabStop.shownPath = treemap.currentPath
        refreshTabStop()
        relayout()
    }
    // Puts the keyboard on the Tab stop's tile: when the map holds it already, or when `always`.
    function focusTabStop(always) {
        if (always === true || treemap.activeFocus)
            treemap.focusTile(tabStop.id)
    }

    function focusTile(id) {
        const row = treemap.model && id !== "" ? treemap.model.tiles.indexOf(id) : -1
        const item = row >= 0 ? tileRepeater.itemAt(row) : null
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason)
    }

    onWidthChanged: relayout()
    onHeightChanged: relayout()
    function relayout() {
        if (treemap.model)
            treemap.model.setCanvasSize(treemap.width, treemap.height)
    }

    // The large leaves' titles are measured in one font.
    FontMetrics {
        id: largeTitleMetrics
        font.pixelSize: CVTheme.fontCallout
        font.weight: Font.DemiBold
    }

    Repeater {
        id: tileRepeater
        model: treemap.model ? treemap.model.tiles : null

        delegate: Item {
            id: tile

            required property string tileID
            required property bool container
            required property int depth
            required property real tileX
            required property real tileY
            required property real tileWidth
            required property real tileHeight
            required property color fill
            required property int leafClass
            required property string title
            required property string symbol
            required property string sizeText
            required property string shareText
            required property string tooltip
            required property bool opensFolder
            required property string path
            required property real radius
            required property real headerHeight
            required property var preview
            required property string folderName
            required property string directPath
            required property string directName
            required property string accessibleValue
            required property string accessibleHint

            readonly property bool highlighted: tileID === treemap.hoveredID
                                                || tileID === treemap.selectedPath
            readonly property bool large: leafClass === 3
            readonly property bool medium: leafClass >= 2

            x: tileX
            y: tileY
            width: tileWidth
            height: tileHeight
            objectName: "tile:" + tileID
            activeFocusOnTab: tileID === treemap.tabTileID || activeFocus

            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                tileRing.area = hit
                tileRing.face = face
                treemap.keyboardID = tileID
                if (treemap.model.selectedPath !== tileID)
                    treemap.model.selectPath(tileID)
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                        || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    // Ctrl+Up is the page's; the arrows stay in the map even at its edge.
                    if (event.modifiers & Qt.ControlModifier)
                        return
                    treemap.focusTile(treemap.model.tiles.tileBeside(tileID, event.key))
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    treemap.model.activate(tileID)
                    event.accepted = true
                } else if (event.key === Qt.Key_Backspace) {
                    if (!treemap.model.isForegroundScan)
                        treemap.model.goUp()
                    event.accepted = true
                } else if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                    menu.openFor(tile, hit, hit.width / 2, Math.min(hit.height, 24))
                    event.accepted = true
                }
            }

            Rectangle {
                id: face
                anchors.fill: parent
                radius: tile.radius
                color: tile.fill
                opacity: hit.pressed ? 0.84 : 1
                border.width: tile.highlighted ? 2 : CVTheme.increasedContrast ? 0.9 : 0.75
                border.color: Qt.rgba(1, 1, 1, tile.highlighted || CVTheme.increasedContrast ? (tile.highlighted ? 1 : 0.8)
                                      : tile.container ? (tile.depth === 0 ? 0.2 : 0.14) : 0.13)
            }

            // Beyond its face a tile shows a container's header or a leaf's label (on a large leaf
            // with its preview or share), made for its kind only so tiles stay cheap to make.
            Repeater {
                model: tile.container || tile.leafClass >= 1 ? 1 : 0
                delegate: tile.container ? header
                          : tile.leafClass === 1 ? smallTitle
                          : tile.large && (tile.shareText !== "" || tile.preview.length > 0) ? largeLeaf
                          : leafLabel
            }

            // A container's header: its strip, and symbol, title, size and chevron on one line.
            Component {
                id: header
                Item {
                    width: tile.width
                    height: tile.headerHeight
                    Rectangle {
                        width: parent.width
                        height: parent.height
                        radius: tile.radius
                        color: tile.highlighted ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                    }
                    Row {
                        x: tile.depth === 0 ? 7.5 : 5.5
                        width: parent.width - 2 * x
                        height: parent.height
                        // A group header's symbol and title, scaled with the tile's gap.
                        spacing: 4.5
                        CVSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: tile.symbol
                            size: tile.depth === 0 ? 10 : 9
                            color: Qt.rgba(1, 1, 1, 0.84)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, parent.width - headerSize.implicitWidth - 33)
                            text: tile.title
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: "white"
                            // Tile labels step by half points to fit the tile.
                            font.pixelSize: tile.depth === 0 ? 11.5 : 10.5
                            font.weight: Font.DemiBold
                        }
                        Text {
                            id: headerSize
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.sizeText
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.86)
                            // Half a point under the header's title.
                            font.pixelSize: tile.depth === 0 ? 10.5 : 9.5
                            font.weight: Font.Medium
                        }
                        CVSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.right"
                            size: 8.5
                            weight: Font.Bold
                            color: Qt.rgba(1, 1, 1, 0.68)
                        }
                    }
                }
            }

            // A large leaf's label, with the preview of its contents or its share.
            Component {
                id: largeLeaf
                Item {
                    Repeater {
                        model: tile.preview
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            x: modelData.x
                            y: modelData.y
                            width: modelData.width
                            height: modelData.height
                            radius: CVTheme.radiusBar
                            color: Qt.rgba(1, 1, 1, index % 2 === 0 ? 0.12 : 0.2)
                            border.width: CVTheme.hairline
                            border.color: Qt.rgba(1, 1, 1, 0.22)
                        }
                    }
                    Repeater {
                        model: 1
                        delegate: leafLabel
                    }
                    // The share of a large top-level leaf sits at the tile's foot.
                    Text {
                        visible: tile.shareText !== ""
                        x: 8.5
                        y: tile.height - height - 8.5
                        width: tile.width - 17
                        text: tile.shareText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"
                        // A large tile's share, larger than any text style.
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                    }
                }
            }

            // A medium or large leaf's title and size.
            Component {
                id: leafLabel
                Column {
                    x: tile.large ? 8.5 : 4.5
                    y: x
                    width: tile.width - 2 * x
                    height: tile.height - 2 * y
                    spacing: tile.large ? 3.5 : 1.5
                    clip: true
                    Row {
                        width: parent.width
                        spacing: CVTheme.spacingTight
                        CVSymbol {
                            id: leafSymbol
                            visible: tile.large
                            symbol: tile.symbol
                            size: 10.5
                            color: "white"
                        }
                        Text {
                            id: leafTitle
                            objectName: "leafTitle"
                            // A name breaks only between words, over two lines at most; one with a
                            // word too long for the tile keeps one line, elided in the middle.
                            readonly property bool wraps: tile.large
                                && tile.title.split(/\s+/).every(
                                    word => largeTitleMetrics.advanceWidth(word) <= leafTitle.width)
                            width: parent.width
                                   - (tile.large ? leafSymbol.width + parent.spacing : 0)
                            text: tile.title
                            textFormat: Text.PlainText
                            color: "white"
                            wrapMode: wraps ? Text.WordWrap : Text.NoWrap
                            maximumLineCount: wraps ? 2 : 1
                            elide: wraps ? Text.ElideRight : Text.ElideMiddle
                            // A small tile's title, half a point under a header's.
                            font.pixelSize: tile.large ? CVTheme.fontCallout : 10.5
                            font.weight: tile.large ? Font.DemiBold : Font.Medium
                        }
                    }
                    Text {
                        text: tile.sizeText
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.9)
                        // A small tile's size, as a header's.
                        font.pixelSize: tile.large ? CVTheme.fontSubheadline : 9.5
                    }
                }
            }

            // A small leaf's title alone.
            Component {
                id: smallTitle
                Text {
                    x: 3.5
                    y: 2
                    width: tile.width - 7
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.94)
                    font.pixelSize: CVTheme.fontFootnote
                    font.weight: Font.Medium
                }
            }

            MouseArea {
                id: hit
                width: parent.width
                height: tile.container ? tile.headerHeight : parent.height
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onEntered: {
                    treemap.model.hover(tile.tileID, true)
                    tileTip.text = tile.tooltip
                    tileTip.area = hit
                }
                onExited: {
                    treemap.model.hover(tile.tileID, false)
                    if (tileTip.area === hit)
                        tileTip.area = null
                }
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        menu.openFor(tile, hit, mouse.x, mouse.y)
                    else
                        treemap.model.activate(tile.tileID)
                }
            }
            onTooltipChanged: {
                if (tileTip.area === hit)
                    tileTip.text = tooltip
            }

            Accessible.role: Accessible.Button
            Accessible.name: tile.title + ", " + tile.accessibleValue
            Accessible.description: tile.accessibleHint
            Accessible.focusable: true
            Accessible.focused: tile.activeFocus
            Accessible.selectable: true
            Accessible.selected: tile.tileID === treemap.selectedPath
            Accessible.onPressAction: treemap.model.activate(tile.tileID)
        }
    }

    // One focus ring and one tooltip for every tile, each moved onto the click area (the header
    // strip or the whole leaf) of the tile that has the keyboard or the pointer.
    CVFocusRing {
        id: tileRing
        property MouseArea area
        property Rectangle face
        parent: area
        target: area ? area.parent : null
        anchors.fill: parent
        outset: -2
        cornerRadius: face ? Math.max(0, face.radius - 2) : 0
    }
    Item {
        id: tileTip
        objectName: "diskmap.tileTip"
        property MouseArea area
        property string text
        parent: area
        anchors.fill: parent
        Controls.ToolTip.visible: area !== null && area.containsMouse && !area.pressed
        Controls.ToolTip.delay: 700
        Controls.ToolTip.text: tileTip.text
    }

    // One menu for every tile: it takes the tile's values when it opens, so a map redrawn under
    // it (a live scan) leaves it whole, and tiles stay cheap to make.
    CVContextMenu {
        id: menu

        property string tileID
        property string path
        property bool opensFolder
        property string folderName
        property string directPath
        property string directName

        function openFor(tile, area, x, y) {
            menu.tileID = tile.tileID
            menu.path = tile.path
            menu.opensFolder = tile.opensFolder
            menu.folderName = tile.folderName
            menu.directPath = tile.directPath
            menu.directName = tile.directName
            menu.popup(area, x, y)
        }

        Controls.MenuItem {
            text: menu.path === "" ? L10n.string("diskmap.about")
                  : menu.opensFolder ? L10n.format("diskmap.open_folder", [menu.folderName])
                  : L10n.string("context.quick_look")
            visible: menu.path === "" || menu.opensFolder || treemap.model.pathExists(menu.path)
            height: visible ? implicitHeight : 0
            onTriggered: menu.path !== "" && !menu.opensFolder
                         ? treemap.model.showQuickLook(menu.path)
                         : treemap.model.activate(menu.tileID)
        }
        Controls.MenuItem {
            visible: menu.directPath !== ""
            height: visible ? implicitHeight : 0
            text: L10n.format("diskmap.open_parent_folder", [menu.directName])
            onTriggered: treemap.model.openPath(menu.directPath)
        }
        Controls.MenuItem {
            visible: menu.path !== ""
            height: visible ? implicitHeight : 0
            text: L10n.string("diskmap.reveal")
            onTriggered: treemap.model.reveal(menu.path)
        }
        Controls.MenuSeparator {
            visible: menu.path !== ""
            height: visible ? implicitHeight : 0
        }
        Controls.MenuItem {
            visible: menu.path !== ""
            height: visible ? implicitHeight : 0
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(menu.path)
        }
    }
}
