// The content of one step of the first-run guide, in its regular or compact form.
import QtQuick
import Corvane

Column {
    id: page

    property int step: UsageGuideState.Welcome
    property bool compact: false

    signal openSettings()

    spacing: {
        switch (step) {
        case UsageGuideState.Scan: return compact ? 10 : 16
        case UsageGuideState.Review: return 18
        case UsageGuideState.Setup: return 20
        case UsageGuideState.Ready: return compact ? 12 : 18
        default: return 16
        }
    }

    // Welcome.
    Grid {
        visible: page.step === UsageGuideState.Welcome
        width: parent.width
        columns: 2
        columnSpacing: 10
        rowSpacing: 10
        readonly property real tileWidth: (width - columnSpacing) / 2
        UsageGuideFeatureTile { width: parent.tileWidth; symbol: "trash"
            title: L10n.string("guide.feature.cleanup.title"); detail: L10n.string("guide.feature.cleanup.detail") }
        UsageGuideFeatureTile { width: parent.tileWidth; symbol: "archivebox"
            title: L10n.string("guide.feature.aiTools.title"); detail: L10n.string("guide.feature.aiTools.detail") }
        UsageGuideFeatureTile { width: parent.tileWidth; symbol: "internaldrive"
            title: L10n.string("guide.feature.disk.title"); detail: L10n.string("guide.feature.disk.detail") }
        UsageGuideFeatureTile { width: parent.tileWidth; symbol: "square.grid.2x2"
            title: L10n.string("guide.feature.software.title"); detail: L10n.string("guide.feature.software.detail") }
    }
    Row {
        visible: page.step === UsageGuideState.Welcome
        width: parent.width
        spacing: 8
        CVSymbol { symbol: "waveform.path.ecg"; size: CVTheme.fontBody; color: CVTheme.secondary
            anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
        Text {
            width: parent.width - 24
            text: L10n.string("guide.welcome.monitor")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: CVTheme.secondary
        }
    }

    // Scan.
    Item {
        objectName: "guideScanPicture"
        visible: page.step === UsageGuideState.Scan
        width: parent.width
        height: page.compact ? 70 : 110
        Accessible.ignored: true
        CVScanVectorArtwork {
            anchors.centerIn: parent
            height: parent.height
            width: height * 1.5
            kind: CVScanKind.Cleanup
            isScanning: false
            compact: page.compact
            reduceMotion: true
            isDark: CVTheme.dark
        }
    }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Scan; width: parent.width; symbol: "hand.tap"
        title: L10n.string("guide.scan.start.title"); detail: L10n.string("guide.scan.start.detail") }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Scan; width: parent.width; symbol: "sidebar.left"
        title: L10n.string("guide.scan.types.title"); detail: L10n.string("guide.scan.types.detail") }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Scan; width: parent.width; symbol: "pause.circle"
        title: L10n.string("guide.scan.control.title"); detail: L10n.string("guide.scan.control.detail") }

    // Review.
    UsageGuideInstruction { visible: page.step === UsageGuideState.Review; width: parent.width; symbol: "checkmark.square"
        title: L10n.string("guide.review.select.title"); detail: L10n.string("guide.review.select.detail") }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Review; width: parent.width; symbol: "trash"
        title: L10n.string("guide.review.confirm.title"); detail: L10n.string("guide.review.confirm.detail") }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Review; width: parent.width; symbol: "lock"
        title: L10n.string("guide.review.keep.title"); detail: L10n.string("guide.review.keep.detail") }

    // Setup.
    UsageGuideInstruction { visible: page.step === UsageGuideState.Setup; width: parent.width
        symbol: "externaldrive.badge.checkmark"
        title: L10n.string("guide.setup.permissions.title"); detail: L10n.string("guide.setup.permissions.detail") }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Setup; width: parent.width; symbol: "sparkles"
        title: L10n.string("guide.setup.ai.title"); detail: L10n.string("guide.setup.ai.detail") }
    CVButton {
        objectName: "usageGuide.settings"
        visible: page.step === UsageGuideState.Setup
        symbol: "gearshape"
        title: L10n.string("guide.open_settings")
        onClicked: page.openSettings()
    }

    // Ready: the pet, still and idle, centred across the page.
    Item {
        objectName: "guidePet"
        visible: page.step === UsageGuideState.Ready
        width: parent.width
        height: pet.height
        Accessible.ignored: true
        TovikPetView {
            id: pet
            anchors.horizontalCenter: parent.horizontalCenter
            width: implicitWidth
            height: implicitHeight
            mood: "idle"
            // The only skin, whatever "pet.skin" holds.
            skin: "knight"
            size: page.compact ? 70 : 100
            preferCustomPack: true
            tracksLook: false
            animates: false
            showsOnlineDot: false
            dimmed: false
            enabled: false
            Accessible.ignored: true
        }
    }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Ready; width: parent.width; symbol: "hand.draw"
        title: L10n.string("guide.ready.pet.title"); detail: L10n.string("guide.ready.pet.detail") }
    // The pet comes with a configured assistant: the way to its settings.
    CVButton {
        objectName: "usageGuide.assistantSettings"
        visible: page.step === UsageGuideState.Ready
        // Under the instruction's text, past its symbol.
        x: 37
        symbol: "gearshape"
        title: L10n.string("guide.ready.pet.settings")
        onClicked: UsageGuideState.openAssistantSettings()
    }
    UsageGuideInstruction { visible: page.step === UsageGuideState.Ready; width: parent.width; symbol: "questionmark.circle"
        title: L10n.string("guide.ready.replay.title"); detail: L10n.string("guide.ready.replay.detail") }
}
