// One file or folder of an AI tool cleanup candidate, with the identity it had when an inventory
// found it. Later checks compare against this record, so nothing moves that was swapped, touched
// or re-linked since the scan.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIResourceError {
  // The path names a symbolic link; a resource is always the item itself.
  invalidPath,
};

template <>
struct RawValues<AIResourceError> {
  static constexpr std::array<std::string_view, 1> values = {"invalidPath"};
};

// Why a capture failed: the file boundary refused the path or could not examine it or its folder
// (its failure as it reported it), the item's status could not be read, or the item is a link.
using AIResourceCaptureFailure =
    std::variant<UninstallFileBoundary::Failure, PlatformError, AIResourceError>;

struct AIResource {
  // Absolute and standardised: no trailing "/", no "." or ".." parts.
  std::string path;
  // The size the inventory measured (for a folder, its tree as that inventory measures it).
  std::uint64_t bytes = 0;
  // The content modification time at capture; `CleanupReusePolicy::distantPast` when none.
  Clock::WallTime modifiedAt = CleanupReusePolicy::distantPast;
  // "device:inode:kind" in decimal, the kind being the file-type bits of the mode.
  std::string identity;
  // The item and its folder as the file boundary recorded them at capture.
  UninstallFileBoundary::Snapshot boundary;

  // Resources are identified by their captured identity.
  [[nodiscard]] const std::string& id() const { return identity; }

  // Records the item at `path` (its path standardised, links in the folder part resolved by the
  // boundary) with the given byte count. Fails with the boundary's failure when it refuses the
  // path or cannot examine the item or its folder, with a status read error, and with
  // `invalidPath` when the item is a symbolic link. An item replaced between the boundary's
  // snapshot and the status read fails as changed, so the record always describes one item.
  [[nodiscard]] static Expected<AIResource, AIResourceCaptureFailure> capture(std::string_view path,
                                                                              std::uint64_t bytes);

  // The item at the recorded path still has the recorded folder and item identity (the file
  // boundary validates `boundary`). Every failure answers false.
  [[nodiscard]] bool stillMatches() const;

  friend bool operator==(const AIResource&, const AIResource&) = default;
};

}  // namespace corvane
