/*
 * Picks a symbol by testing the synthetic flags first and the scanned node after them, so a
 * flagged entry never reaches the node tests.
 */
#include "Views/DiskMap/DiskMapEntry.hpp"

#include "Views/DiskMap/Detail/DiskMapNames.hpp"

namespace corvane {

std::string_view DiskMapEntry::symbol() const {
  if (isSystemUnaccounted) {
    return "lock.doc";
  }
  if (isMetadata) {
    return usesSmallFilesTitle ? "doc.on.doc" : "internaldrive";
  }
  // A collapsed chain is judged by its deepest folder.
  const std::optional<DiskUsageNode>& shown = collapsedTargetNode ? collapsedTargetNode : node;
  if (!shown) {
    return "square.grid.2x2";
  }
  if (shown->isSymbolicLink) {
    return "link";
  }
  if (!shown->isDirectory) {
    return "doc.fill";
  }
  return DiskMapNames::lowercasedExtension(shown->path) == "app" ? "app.fill" : "folder.fill";
}

}  // namespace corvane
