/*
 * Sums the sizes of one tier's applications and renders the sum as text; both are worked out
 * afresh on each call.
 */
#include <limits>

#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>

namespace corvane {

std::uint64_t SoftwareTierGroup::totalBytes() const {
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (const InstalledApp& app : apps) {
    const std::uint64_t bytes = app.totalBytes();
    // Comparing against the room left avoids computing a sum that could already have wrapped.
    total = bytes > largest - total ? largest : total + bytes;
  }
  return total;
}

std::string SoftwareTierGroup::formattedTotal() const {
  return ByteCountFormatter::clampedString(totalBytes(), ByteCountFormatter::CountStyle::file);
}

}  // namespace corvane
