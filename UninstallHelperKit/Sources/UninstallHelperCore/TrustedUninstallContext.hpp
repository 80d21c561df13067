// The verified caller and the fixed locations with which the helper's daemon hands one move to
// the move engine. Tests build their own with temporary folders; the daemon builds the
// production one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <UninstallHelperCore/UninstallCoreFailure.hpp>

namespace corvane {

struct TrustedUninstallContext {
  // The two service names the production helper answers to.
  static constexpr std::string_view productionServiceIdentifier =
      "zir.oruziru.rod.uninstall-helper";
  static constexpr std::string_view developmentServiceIdentifier =
      "zir.oruziru.rod.dev.uninstall-helper";
  static constexpr std::string_view productionApplicationsDirectory = "/Applications";
  static constexpr std::string_view productionStagingAnchor = "/var/lib";

  std::uint32_t userUID = 0;          // the caller; owns the home folder and the Trash
  std::string homeDirectory;          // the caller's home folder, already validated
  std::string applicationsDirectory;  // the only folder a bundle may be taken from
  std::string stagingAnchor;          // the helper keeps its staging folders below it
  std::string serviceIdentifier;      // names the helper's folder under the anchor
  std::uint32_t stagingOwner = 0;     // owns the staging folders; the helper's effective user
  bool requireRootAncestors = true;   // every folder from "/" to the anchor must be root's

  // The context of one move by the caller `userUID` with home `homeDirectory`: "/Applications",
  // the anchor "/var/lib", root as staging owner and root-owned ancestors. Fails with
  // "helper_invalid_context" unless this process runs as root, the caller is not root,
  // `serviceIdentifier` is exactly one of the two service names, and the home is an absolute
  // normalized path other than "/".
  [[nodiscard]] static CoreExpected<TrustedUninstallContext> production(
      std::uint32_t userUID, std::string_view homeDirectory, std::string_view serviceIdentifier);

  friend bool operator==(const TrustedUninstallContext&, const TrustedUninstallContext&) = default;
};

}  // namespace corvane
