// The cleanup preview's list, which hands its rows the page model along with their roles.
import QtQuick
import Corvane

ListView {
    property CleanupPageModel pageModel: null
}
