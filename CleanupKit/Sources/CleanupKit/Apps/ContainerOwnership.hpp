// The ownership verdict of one sandbox or group container, with the evidence behind it. Only
// `verifiedOrphan` lets a container be cleaned as a leftover; an uninstall also accepts
// `installedOwner` when the identifiers match the application being removed. Every verdict
// carries its evidence as short texts so the interface and the logs can say why a container was
// kept.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// The raw value is the case name.
enum class ContainerOwnershipConfidence {
  verifiedOrphan,  // the owner is proven gone: its recorded location is missing, nobody claims it
  installedOwner,  // an installed or still present application owns the container
  ambiguous,       // the evidence is missing, contradictory or not verifiable
  protected_,      // a system container or one of this product's own; never touched
  unreadable,      // shared vocabulary; the scanner never produces it
};

template <>
struct RawValues<ContainerOwnershipConfidence> {
  static constexpr std::array<std::string_view, 5> values = {
      "verifiedOrphan", "installedOwner", "ambiguous", "protected", "unreadable"};
};

struct ContainerOwnership {
  // The container folder in resolved form; in the verdict on a link, the path as given.
  std::string path;
  // The owner's identifier as far as known.
  std::optional<std::string> bundleID;
  // The first signing identifier, team identifier and original application location found in
  // the container's metadata (first in plain text order).
  std::optional<std::string> signingIdentifier;
  std::optional<std::string> teamIdentifier;
  std::optional<std::string> applicationBundlePath;
  ContainerOwnershipConfidence confidence = ContainerOwnershipConfidence::ambiguous;
  // The evidence lines, then one verdict text.
  std::vector<std::string> evidence;
  // Every original application location and every team identifier found.
  std::vector<std::string> applicationBundlePaths;
  std::vector<std::string> teamIdentifiers;
  // The paths that prove a living owner (only for `installedOwner`).
  std::vector<std::string> liveOwnerPaths;
  // Every recorded application location is a bundle in a standard application place.
  bool hasVerifiableApplicationPaths = false;

  ContainerOwnership() = default;
  // The three lists become sorted and duplicate-free (plain text order); the first two also take
  // in `applicationBundlePath` and `teamIdentifier` when present.
  ContainerOwnership(std::string path, std::optional<std::string> bundleID,
                     std::optional<std::string> signingIdentifier,
                     std::optional<std::string> teamIdentifier,
                     std::optional<std::string> applicationBundlePath,
                     ContainerOwnershipConfidence confidence, std::vector<std::string> evidence,
                     std::vector<std::string> applicationBundlePaths,
                     std::vector<std::string> teamIdentifiers,
                     std::vector<std::string> liveOwnerPaths, bool hasVerifiableApplicationPaths);

  friend bool operator==(const ContainerOwnership&, const ContainerOwnership&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::ContainerOwnership> {
  std::size_t operator()(const corvane::ContainerOwnership& ownership) const noexcept;
};
