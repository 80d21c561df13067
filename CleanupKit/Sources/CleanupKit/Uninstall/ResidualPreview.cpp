/*
 * Turns the matcher's rows into the preview by judging the Library's containers. When at least one
 * row is such a container, the target identity, the installed list and the locator are built once
 * and shared by all verdicts. Rows are updated in place, so their order and ids survive.
 */
#include <algorithm>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppLocator.hpp>
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/ResidualPreview.hpp>

namespace corvane::ResidualPreview {
namespace {

constexpr std::string_view groupContainersFragment = "/Library/Group Containers/";

}  // namespace

std::vector<ResidualItem> findResiduals(const InstalledApp& app,
                                        const ResidualMatcher::CancellationCheck& isCancelled,
                                        const PlatformContext& context) {
  return findResiduals(app, &UninstallTargetIdentity::validSignature, isCancelled, context);
}

std::vector<ResidualItem> findResiduals(
    const InstalledApp& app, const UninstallTargetIdentity::SignatureReader& signatureReader,
    const ResidualMatcher::CancellationCheck& isCancelled, const PlatformContext& context) {
  std::vector<ResidualItem> rows =
      ResidualMatcher::findResiduals(app, ResidualMatchSensitivity::enhanced, isCancelled, context);
  // Sandbox containers of the Library; a Flatpak's or a snap's own data folder is its
  // application's by name and needs no ownership verdict.
  const auto isContainer = [&context](const ResidualItem& row) {
    return row.kind == ResidualKind::containers && PathGate::isContainerPath(row.path, context);
  };
  if (std::none_of(rows.begin(), rows.end(), isContainer)) {
    return rows;
  }
  std::vector<std::string> paths;
  paths.reserve(rows.size());
  for (const ResidualItem& row : rows) {
    paths.push_back(row.path);
  }
  // The identity receives the paths of all rows, not just the containers.
  const UninstallTargetIdentity target(app, paths, signatureReader, isCancelled);
  const std::vector<InstalledApp> installed =
      AppInventory::fetchInstalledApps(true, false, {}, {}, context);
  AppLocator locator(context);
  for (ResidualItem& row : rows) {
    if (!isContainer(row)) {
      continue;
    }
    // Tells the ownership scanner whether this is a group container or an application's own
    // sandbox.
    const bool isGroup = row.path.find(groupContainersFragment) != std::string::npos;
    const ContainerOwnership ownership =
        ContainerOwnershipScanner::inspect(row.path, isGroup, installed, locator, context);
    // Assigning the field does not run the constructor's selection rule, so the next line applies
    // it by hand. It can only clear a selection: a row that was unselected stays so even without a
    // reason.
    row.retentionReason = target.containerRetentionReason(ownership, app.canTrashAppBundle);
    row.isSelected = row.isSelected && !row.retentionReason;
  }
  return rows;
}

}  // namespace corvane::ResidualPreview
