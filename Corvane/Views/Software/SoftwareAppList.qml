// The software list of the applications, with the assistant's lines above its rows. The header
// is declared here rather than in the list's file, whose components are bound: a list view of
// Qt 6.4 makes no header from a bound component.
import Corvane

SoftwareList {
    listKind: SoftwareListChoice.Apps
    header: SoftwareAssistantLines {}
}
