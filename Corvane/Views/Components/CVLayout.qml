// Layout arithmetic the shared containers have in common.
pragma Singleton
import QtQml

QtObject {
    // The widest implicit width among `items` (a container's children), 0 for none. Read from a
    // binding, it follows every child's implicit width.
    function widestImplicitWidth(items) {
        let widest = 0
        for (let index = 0; index < items.length; ++index)
            widest = Math.max(widest, items[index].implicitWidth)
        return widest
    }
}
