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
  static constexpr std::string_view productionUnpackagedApplicationsDirectory = "/opt";
  static constexpr std::string_view productionPackageDatabaseDirectory = "/var/lib/dpkg";
  static constexpr std::string_view productionStagingAnchor = "/var/lib";

  std::uint32_t userUID = 0;          // the caller; owns the home folder and the Trash
  std::string homeDirectory;          // the caller's home folder, already validated
  std::string applicationsDirectory;  // the only folder a bundle may be taken from
  std::string stagingAnchor;          // the helper keeps its staging folders below it
  std::string serviceIdentifier;      // names the helper's folder under the anchor
  std::uint32_t stagingOwner = 0;     // owns the staging folders; the helper's effective user
  bool requireRootAncestors = true;   // every folder from "/" to the anchor must be root's
  // A second folder whose direct children may be moved: application folders that no Debian
  // package owns. Empty: none.
  std::string unpackagedApplicationsDirectory;
  // dpkg's database, whose file lists say what the packages own.
  std::string packageDatabaseDirectory;
  // The helper's folder under the anchor; empty: named by `serviceIdentifier`.
  std::string stagingFolder;

  // The name of the helper's folder under the anchor.
  [[nodiscard]] const std::string& stagingFolderName() const {
    return stagingFolder.empty() ? serviceIdentifier : stagingFolder;
  }
  // This context staging in the hidden folder ".SERVICE" of `folder`: a rename never crosses
  // mounts, so an item on another mount than the anchor stages beside itself.
  [[nodiscard]] TrustedUninstallContext stagingIn(std::string_view folder) const;

  // The context of one move by the caller `userUID` with home `homeDirectory`: "/Applications"
  // and the unpackaged folders of "/opt" by "/var/lib/dpkg", the anchor "/var/lib", root as
  // staging owner and root-owned ancestors. Fails with
  // "helper_invalid_context" unless this process runs as root, the caller is not root,
  // `serviceIdentifier` is exactly one of the two service names, and the home is an absolute
  // normalized path other than "/".
  [[nodiscard]] static CoreExpected<TrustedUninstallContext> production(
      std::uint32_t userUID, std::string_view homeDirectory, std::string_view serviceIdentifier);

  friend bool operator==(const TrustedUninstallContext&, const TrustedUninstallContext&) = default;
};

}  // namespace corvane
