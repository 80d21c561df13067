pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// The update download control over a stand-in controller: what it shows in each of the 13
// stages, its texts in both languages, its two actions, its place in the navigation bar, and
// pictures of it in both languages and appearances.
ComponentTestCase {
    id: testCase
    name: "UpdateDownloadControl"
    width: 1200
    height: 200

    QtObject {
        id: fakeUpdates
        property int stage: AppUpdate.Idle
        property int percent: -1
        property string version: ""
        property string errorDetail: ""
        property int downloads: 0
        property int cancels: 0
        function downloadAndInstall() { downloads += 1 }
        function cancel() { cancels += 1 }
    }

    Component {
        id: controlComponent
        UpdateDownloadControl {
            updates: fakeUpdates
            reduceMotion: true
        }
    }

    Component {
        id: barComponent
        Rectangle {
            property alias bar: navigationBar
            width: 1200
            height: 48
            color: CVTheme.content
            NavigationBar {
                id: navigationBar
                anchors.fill: parent
                updates: fakeUpdates
                reduceMotion: true
            }
        }
    }

    function init() {
        fakeUpdates.stage = AppUpdate.Idle
        fakeUpdates.percent = -1
        fakeUpdates.version = ""
        fakeUpdates.errorDetail = ""
        fakeUpdates.downloads = 0
        fakeUpdates.cancels = 0
        verify(TestEnvironment.setDefault("app.language", "en"))
        verify(TestEnvironment.setDefault("app.appearance", "light"))
    }

    // A shown parent, so the control's parts report their own visibility.
    function host() {
        return testCase.Window.window ? testCase.Window.window.contentItem : testCase
    }

    function child(parent, name) {
        const found = findChild(parent, name)
        verify(found, name)
        return found
    }

    function test_eachStageShowsItsButtonStatusAndCancel_data() {
        return [
            {tag: "available", stage: AppUpdate.Available, percent: -1, shown: true, enabled: true,
             status: "", cancel: false, arc: false, spinner: false},
            {tag: "downloading", stage: AppUpdate.Downloading, percent: -1, shown: true, enabled: false,
             status: "Downloading", cancel: true, arc: false, spinner: true},
            {tag: "downloading 40", stage: AppUpdate.Downloading, percent: 40, shown: true,
             enabled: false, status: "Downloading 40%", cancel: true, arc: true, spinner: false},
            {tag: "preparing", stage: AppUpdate.Preparing, percent: -1, shown: true, enabled: false,
             status: "Preparing", cancel: false, arc: false, spinner: true},
            {tag: "preparing 7", stage: AppUpdate.Preparing, percent: 7, shown: true, enabled: false,
             status: "Preparing 7%", cancel: false, arc: true, spinner: false},
            {tag: "idle", stage: AppUpdate.Idle, percent: -1, shown: false},
            {tag: "probing", stage: AppUpdate.Probing, percent: -1, shown: false},
            {tag: "checking", stage: AppUpdate.Checking, percent: -1, shown: true, enabled: false,
             status: "Connecting", cancel: true, arc: false, spinner: true},
            {tag: "waitingToInstall", stage: AppUpdate.WaitingToInstall, percent: -1, shown: true,
             enabled: false, status: "Waiting to install", cancel: true, arc: false,
             spinner: true},
            {tag: "installing", stage: AppUpdate.Installing, percent: -1, shown: true, enabled: false,
             status: "Installing", cancel: false, arc: false, spinner: true},
            {tag: "current", stage: AppUpdate.Current, percent: -1, shown: false},
            {tag: "unavailable", stage: AppUpdate.Unavailable, percent: -1, shown: false},
            {tag: "failed", stage: AppUpdate.Failed, percent: -1, shown: true, enabled: true,
             status: "Update failed", cancel: false, arc: false, spinner: false},
            {tag: "cancelled", stage: AppUpdate.Cancelled, percent: -1, shown: false},
            {tag: "development", stage: AppUpdate.Development, percent: -1, shown: false},
        ]
    }

    function test_eachStageShowsItsButtonStatusAndCancel(data) {
        const control = createTemporaryObject(controlComponent, host())
        fakeUpdates.stage = data.stage
        fakeUpdates.percent = data.percent
        compare(control.shown, data.shown)
        if (!data.shown) {
            compare(control.implicitWidth, 0)
            return
        }
        verify(control.implicitWidth >= 34)
        const button = child(control, "app.downloadUpdate")
        compare(button.enabled, data.enabled)
        compare(control.status, data.status)
        compare(child(control, "updateStatus").visible, data.status !== "")
        compare(child(control, "app.cancelUpdate").visible, data.cancel)
        compare(child(control, "updateProgressArc").visible, data.arc)
        compare(child(control, "updateSpinner").visible, data.spinner)
        compare(child(control, "updateIdleSymbol").visible, data.enabled)
        compare(child(control, "updateIdleSymbol").symbol,
                data.stage === AppUpdate.Failed ? "arrow.clockwise" : "arrow.down.to.line")
        compare(Qt.colorEqual(control.tint, data.stage === AppUpdate.Failed ? CVTheme.warning
                                                                    : CVTheme.accent), true)
    }

    function test_theArcNeverDrawsLessThanAnTwentieth() {
        const control = createTemporaryObject(controlComponent, host())
        fakeUpdates.stage = AppUpdate.Downloading
        for (const percent of [0, 3]) {
            fakeUpdates.percent = percent
            compare(control.arcFraction, 0.05)
            compare(control.status, "Downloading " + percent + "%")
        }
        fakeUpdates.percent = 60
        compare(control.arcFraction, 0.6)
    }

    function test_tooltipsAndLabels() {
        const control = createTemporaryObject(controlComponent, host())
        fakeUpdates.stage = AppUpdate.Available
        fakeUpdates.version = "2.1"
        compare(control.helpText, "Version 2.1 is available. Click to download and install it.")
        compare(control.accessibilityLabelText, "Download and install version 2.1")
        fakeUpdates.stage = AppUpdate.Failed
        compare(control.helpText, "Update failed")
        compare(control.accessibilityLabelText, "Download and install update")
        fakeUpdates.errorDetail = "The update could not be downloaded."
        compare(control.helpText, "The update could not be downloaded.")
    }

    function test_aLanguageChangeRetranslatesEveryText() {
        const control = createTemporaryObject(controlComponent, host())
        fakeUpdates.stage = AppUpdate.Downloading
        fakeUpdates.percent = 3
        compare(control.status, "Downloading 3%")
        verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
        tryCompare(control, "status", "正在下载 3%")
        compare(child(control, "app.cancelUpdate").Accessible.name, "取消更新")
        fakeUpdates.stage = AppUpdate.Available
        fakeUpdates.version = "2.1"
        compare(control.accessibilityLabelText, "下载并安装 2.1 版本")
        verify(TestEnvironment.setDefault("app.language", "en"))
        tryCompare(control, "accessibilityLabelText", "Download and install version 2.1")
    }

    function test_theButtonsCallTheController() {
        const control = createTemporaryObject(controlComponent, host())
        fakeUpdates.stage = AppUpdate.Available
        waitForRendering(control)
        mouseClick(child(control, "app.downloadUpdate"))
        compare(fakeUpdates.downloads, 1)
        fakeUpdates.stage = AppUpdate.Downloading
        waitForRendering(control)
        mouseClick(child(control, "app.downloadUpdate"))
        compare(fakeUpdates.downloads, 1)
        mouseClick(child(control, "app.cancelUpdate"))
        compare(fakeUpdates.cancels, 1)
    }

    // The bar turns to the scrolling layout at the width where the reserve, the pill and a
    // showing control no longer fit; the control follows the pill and never meets the menu.
    function test_theBarMakesRoomForTheControl() {
        const holder = createTemporaryObject(barComponent, host())
        const bar = holder.bar
        const pill = child(holder, "workbench.navigation")
        const control = child(holder, "updateDownloadControl")
        const menu = child(holder, "windowMenuButton")
        const without = bar.trailingGroupWidth
        fakeUpdates.stage = AppUpdate.Downloading
        fakeUpdates.percent = 40
        tryVerify(() => control.implicitWidth > 34)
        compare(bar.trailingGroupWidth, without + control.implicitWidth + 14)
        const fits = bar.leadingReserve + pill.implicitWidth + bar.trailingGroupWidth
        holder.width = Math.ceil(fits)
        tryVerify(() => bar.centred)
        verify(control.x >= pill.mapToItem(bar, pill.width, 0).x + 8 - 0.5)
        verify(control.x + control.width + 14 <= menu.x + 0.5)
        holder.width = Math.ceil(fits) - 2
        tryVerify(() => !bar.centred)
        const scroller = child(holder, "tabScroller")
        verify(Math.abs(control.x - (scroller.x + scroller.width + 8)) < 0.5)
        verify(control.x + control.width + 14 <= menu.x + 0.5)
        // Nothing to show: the control takes no room and the pill fits again.
        fakeUpdates.stage = AppUpdate.Current
        tryVerify(() => bar.centred)
    }

    function test_snapshots() {
        const holder = createTemporaryObject(barComponent, host())
        const sizes = [{name: "640", width: 640}, {name: "1200", width: 1200}]
        inEachLook({sizes: sizes, resize: size => { holder.width = size.width }}, look => {
            for (const state of [{name: "available", stage: AppUpdate.Available, percent: -1,
                                  version: "2.1"},
                                 {name: "downloading", stage: AppUpdate.Downloading,
                                  percent: 40, version: ""},
                                 {name: "failed", stage: AppUpdate.Failed, percent: -1,
                                  version: ""}]) {
                fakeUpdates.stage = state.stage
                fakeUpdates.percent = state.percent
                fakeUpdates.version = state.version
                waitForRendering(holder)
                const path = TestEnvironment.snapshotPath(
                    "update-control-" + state.name + "-" + look.label + ".png")
                grabImage(holder).save(path)
                verify(TestEnvironment.isNonEmptyFile(path), path)
                compare(TestEnvironment.languageProblems(holder, look.language), [],
                        path + ": texts not in the interface language")
            }
        })
    }
}
