// Interface texts of disk map entries: a scanned entry's title comes from its path, a synthetic
// entry's from the string tables. Pure apart from the lookup; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "Foundation/Localization/L10n.hpp"
#include "Views/DiskMap/DiskMapEntry.hpp"

namespace corvane::DiskMapEntryL10n {

// The chain title, else "/" or the node's last component, else the text of the unaccounted,
// small-files, metadata or grouping entry.
[[nodiscard]] std::string title(const DiskMapEntry& entry,
                                Localizer& localizer = Localizer::shared());

// The grouping entry's title for `count` grouped children.
[[nodiscard]] std::string otherTitle(std::int64_t count,
                                     Localizer& localizer = Localizer::shared());

}  // namespace corvane::DiskMapEntryL10n
