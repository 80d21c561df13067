import QtQuick
import QtTest
import Corvane
import CorvaneTest

TestCase {
    name: "NotificationListener"

    NotificationListener {
        id: refresh
        name: "Corvane.RefreshCurrentRoute"
    }

    SignalSpy {
        id: refreshed
        target: refresh
        signalName: "posted"
    }

    function test_onlyAnEnabledListenerHearsItsName() {
        TestEnvironment.post("Corvane.FocusSearch")
        compare(refreshed.count, 0)
        TestEnvironment.post("Corvane.RefreshCurrentRoute")
        compare(refreshed.count, 1)
        refresh.enabled = false
        TestEnvironment.post("Corvane.RefreshCurrentRoute")
        compare(refreshed.count, 1)
        refresh.enabled = true
        TestEnvironment.post("Corvane.RefreshCurrentRoute")
        compare(refreshed.count, 2)
    }
}
