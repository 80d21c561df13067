// Text lookup for QML: `L10n.string("route.cleanup")`, `L10n.format("format.minutes", [5])`,
// `L10n.spokenList([title, value])`. All read `language`, so every binding that shows a text
// follows a language switch at once.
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

    // The texts of `parts` that are not empty as one phrase for a screen reader, joined by the
    // language's list separator.
    function spokenList(parts) {
        return parts.filter(part => part !== undefined && part !== null && part !== "")
            .join(string("a11y.separator"))
    }
}
