// What the user sees and confirms before an application is uninstalled: the matcher's rows, with
// every sandbox or group container judged against the application's verified identity and the
// installed applications, so a container that must stay carries its reason and cannot be
// selected. Synchronous and long-running; keeps nothing between calls and never fails.
#pragma once

#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Uninstall/ResidualItem.hpp>
#include <CleanupKit/Uninstall/ResidualMatcher.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ResidualPreview {

// The matcher's rows for `app` (enhanced sensitivity), in its order. Without a container row they
// come back unchanged, and no signature is read and no application list built. Otherwise every
// container row keeps its id, path, kind, size and note, takes the identity's retention reason
// (asked with `app.canTrashAppBundle` as the preview flag) and stays selected only without one.
// `isCancelled` shortens the matcher's scan and the identity's extension scan; the installed
// applications are always listed in full, so a cancelled preview never judges a container
// against a partial list.
[[nodiscard]] std::vector<ResidualItem> findResiduals(
    const InstalledApp& app, const ResidualMatcher::CancellationCheck& isCancelled,
    const PlatformContext& context);

// The same with the signature reader the identity uses.
[[nodiscard]] std::vector<ResidualItem> findResiduals(
    const InstalledApp& app, const UninstallTargetIdentity::SignatureReader& signatureReader,
    const ResidualMatcher::CancellationCheck& isCancelled, const PlatformContext& context);

}  // namespace corvane::ResidualPreview
