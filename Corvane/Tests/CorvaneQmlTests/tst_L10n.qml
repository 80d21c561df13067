import QtQuick
import QtTest
import Corvane
import CorvaneTest

TestCase {
    name: "L10n"

    Text {
        id: label
        text: L10n.string("window.close")
    }

    Text {
        id: formatted
        text: L10n.format("format.hours_mins", [2, 5])
    }

    function cleanup() {
        TestEnvironment.removeDefault("app.language")
    }

    function test_textsFollowALanguageSwitchAtOnce() {
        verify(TestEnvironment.setDefault("app.language", "en"))
        compare(L10n.language, "en")
        compare(label.text, "Close")
        compare(formatted.text, "2 h 5 min")

        verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
        compare(L10n.language, "zh-Hans")
        compare(label.text, "关闭")
        compare(formatted.text, "2 小时 5 分钟")
    }

    function test_aMissingKeyShowsItself() {
        verify(TestEnvironment.setDefault("app.language", "en"))
        compare(L10n.string("no.such.key"), "no.such.key")
    }
}
