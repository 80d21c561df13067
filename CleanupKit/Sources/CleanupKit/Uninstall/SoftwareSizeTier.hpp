// The four size classes of an installed application by its total bytes, largest class first, so
// `major` < `large` < `medium` < `light`. The raw value is the case name; the titles are the
// engine's built-in Chinese, which the assistant's context uses (the page shows its own
// localized texts).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class SoftwareSizeTier {
  major,   // 10 GiB or more
  large,   // 1 GiB up to 10 GiB
  medium,  // 100 MiB up to 1 GiB
  light,   // under 100 MiB
};

template <>
struct RawValues<SoftwareSizeTier> {
  static constexpr std::array<std::string_view, 4> values = {"major", "large", "medium", "light"};
};

// The lower limits of the first three tiers. The subtitles say "GB" and "MB" for them.
inline constexpr std::uint64_t majorTierBytes = 10'737'418'240;
inline constexpr std::uint64_t largeTierBytes = 1'073'741'824;
inline constexpr std::uint64_t mediumTierBytes = 104'857'600;

// The tier of an application whose total is `totalBytes`; a saturated total is `major`.
[[nodiscard]] SoftwareSizeTier tierFor(std::uint64_t totalBytes);

// "重大占用", "较大", "一般", "轻量".
[[nodiscard]] std::string_view title(SoftwareSizeTier tier);
// "≥ 10 GB · 多为游戏/大包开发工具", "1～10 GB", "100 MB～1 GB", "< 100 MB".
[[nodiscard]] std::string_view subtitle(SoftwareSizeTier tier);

}  // namespace corvane
