/*
 * Sorts a byte total into one of four size tiers and supplies the Chinese title and range label
 * shown for each. tierFor tests the thresholds from the largest down, so a total equal to
 * mediumTierBytes is medium and one byte less is light. The labels are fixed text and must be
 * changed together with the thresholds.
 */
#include <CleanupKit/Uninstall/SoftwareSizeTier.hpp>

namespace corvane {

SoftwareSizeTier tierFor(std::uint64_t totalBytes) {
  if (totalBytes >= majorTierBytes) {
    return SoftwareSizeTier::major;
  }
  if (totalBytes >= largeTierBytes) {
    return SoftwareSizeTier::large;
  }
  return totalBytes >= mediumTierBytes ? SoftwareSizeTier::medium : SoftwareSizeTier::light;
}

std::string_view title(SoftwareSizeTier tier) {
  switch (tier) {
    case SoftwareSizeTier::major:
      return "重大占用";
    case SoftwareSizeTier::large:
      return "较大";
    case SoftwareSizeTier::medium:
      return "一般";
    // Leaves the switch for the final return, which also covers a value outside the enum.
    case SoftwareSizeTier::light:
      break;
  }
  return "轻量";
}

std::string_view subtitle(SoftwareSizeTier tier) {
  switch (tier) {
    case SoftwareSizeTier::major:
      return "≥ 10 GB · 多为游戏/大包开发工具";
    case SoftwareSizeTier::large:
      return "1～10 GB";
    case SoftwareSizeTier::medium:
      return "100 MB～1 GB";
    case SoftwareSizeTier::light:
      break;
  }
  return "< 100 MB";
}

}  // namespace corvane
