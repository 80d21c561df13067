// The software list of the applications, with the assistant's lines above its rows. Its header
// is made outside the list's own file: a view cannot make a header bound to another context.
import Corvane

SoftwareList {
    listKind: SoftwareListChoice.Apps
    header: SoftwareAssistantLines {}
}
