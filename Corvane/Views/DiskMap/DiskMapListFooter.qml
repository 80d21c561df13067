// Below the list mode's rows: the space no child accounts for, the note of an empty folder and
// "more" while rows are held back.
import QtQuick
import Corvane

Column {
    id: footer

    readonly property DiskMapListView view: footer.ListView.view as DiskMapListView

    width: footer.view ? footer.view.width : 0
    spacing: CVTheme.spacingCompact

    Row {
        objectName: "diskmap.unaccountedRow"
        visible: footer.view !== null && footer.view.pageModel.listExtras.showsUnaccounted
        height: visible ? 30 : 0
        x: 6
        spacing: CVTheme.spacingMedium
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 24
            radius: CVTheme.radiusBar
            color: footer.view ? footer.view.pageModel.listExtras.unaccountedSwatch : "transparent"
        }
        CVSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "lock.doc"
            size: 12
            color: CVTheme.secondary
        }
        CVPlainButton {
            objectName: "diskmap.unaccountedInfo"
            anchors.verticalCenter: parent.verticalCenter
            width: unaccountedTitle.implicitWidth
            height: 24
            title: unaccountedTitle.text
            help: L10n.string("diskmap.about")
            onClicked: footer.view.pageModel.showsInfo = true
            Text {
                id: unaccountedTitle
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string("diskmap.unaccounted_space")
                color: CVTheme.label
                font.pixelSize: CVTheme.fontBody
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: footer.view ? footer.view.pageModel.listExtras.unaccountedText : ""
            color: CVTheme.secondary
            font.pixelSize: CVTheme.fontCallout
        }
    }
    Text {
        textFormat: Text.PlainText
        visible: text !== ""
        x: 6
        text: footer.view ? footer.view.pageModel.listExtras.emptyText : ""
        color: CVTheme.secondary
        font.pixelSize: CVTheme.fontCallout
    }
    CVButton {
        objectName: "diskmap.more"
        visible: footer.view !== null && footer.view.pageModel.listExtras.showsMore
        x: 6
        title: L10n.string("diskmap.more")
        onClicked: footer.view.pageModel.showMore()
    }
}
