/*
 * Chooses an entry's title by the first source that applies: the chain title, the node's path,
 * then the text for its synthetic kind.
 */
#include "Views/DiskMap/DiskMapEntryL10n.hpp"

#include "Views/DiskMap/Detail/DiskMapNames.hpp"

namespace corvane::DiskMapEntryL10n {

std::string title(const DiskMapEntry& entry, Localizer& localizer) {
  if (entry.displayTitle) {
    return *entry.displayTitle;
  }
  if (entry.node) {
    return DiskMapNames::title(entry.node->path);
  }
  // Unaccounted space is tested before metadata, so it wins if both flags are set.
  if (entry.isSystemUnaccounted) {
    return localizer.string("diskmap.unaccounted_space");
  }
  if (entry.isMetadata) {
    return entry.usesSmallFilesTitle ? localizer.string("diskmap.small_files_aggregate")
                                     : localizer.string("diskmap.metadata");
  }
  // Reached without a title, node or flag.
  return otherTitle(entry.groupedCount, localizer);
}

std::string otherTitle(std::int64_t count, Localizer& localizer) {
  return localizer.formatCounted("diskmap.other", count, {count});
}

}  // namespace corvane::DiskMapEntryL10n
