// Text lookup for QML: `L10n.string("route.cleanup")`, `L10n.format("format.minutes", [5])`.
// Both read `language`, so every binding that shows a text follows a language switch at once.
pragma Singleton
import QtQml
import Corvane

QtObject {
    readonly property string language: L10nService.language

    function string(key) {
        void language
        return L10nService.string(key)
    }

    function format(key, values) {
        void language
        return L10nService.format(key, values)
    }
}
