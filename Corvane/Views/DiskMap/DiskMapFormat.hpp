// Byte counts and shares as the disk map shows them: sizes in the file count style, with a
// lower-bound form for partial scans, and shares of a total as percentages in the user's own
// locale (the system's, not the interface language's). Pure.
#pragma once

#include <cstdint>
#include <string>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::DiskMapFormat {

// Not-finite counts and counts of 2^63 or more print as the largest signed 64-bit count, negative
// ones as zero.
[[nodiscard]] std::string size(double bytes, bool partial, Localizer& localizer);
[[nodiscard]] std::string size(double bytes, bool partial);

// `bytes` of `total` in `localeIdentifier`'s percent format: one fractional digit below 1 %, none
// otherwise, clamped to 0...100 %; an em dash for a total of zero.
[[nodiscard]] std::string percent(double bytes, std::uint64_t total,
                                  const std::string& localeIdentifier);
// The same in the system locale.
[[nodiscard]] std::string percent(double bytes, std::uint64_t total);

}  // namespace corvane::DiskMapFormat
