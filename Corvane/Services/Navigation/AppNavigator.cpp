/*
 * Keeps the navigation fields and turns requests from pages and panels into ordered assignments,
 * each announced at once through assign(). The open and focus operations write the target's
 * details first and the route last, so an observer of the route finds the details in place.
 * Selection and scan requests stay in their fields until a consume function takes and clears them.
 * Whether a scan request still counts is decided by previewReady() when it is taken.
 */
#include "Services/Navigation/AppNavigator.hpp"

#include <CleanupKit/Junk/CleanupService.hpp>

namespace corvane {

CleanupPreviewFacts CleanupPreviewFacts::of(const CleanupService& service) {
  return {.phase = service.phase(),
          .isAIEnriching = service.isAIEnriching(),
          .hasFreshPreview = service.hasFreshPreview(),
          .hasGroups = !service.groups().empty()};
}

// A preview phase without groups does not count: with nothing else set the answer is false and a
// scan may start. Groups outside the preview phase do not count either.
bool cleanupPreviewReady(const CleanupPreviewFacts& facts) {
  if (facts.phase.isBusy() || facts.isAIEnriching || facts.hasFreshPreview) {
    return true;
  }
  return facts.phase.as<CleanupPhase::Preview>() != nullptr && facts.hasGroups;
}

AppNavigator::AppNavigator() : quitSupport_(QuitSupport::machine()) {}

AppNavigator& AppNavigator::shared() {
  static AppNavigator navigator;
  return navigator;
}

void AppNavigator::setRoute(AppRoute route) {
  assign(route_, route, Property::route);
}

void AppNavigator::setMonitorTab(MonitorTab tab) {
  assign(monitorTab_, tab, Property::monitorTab);
}

void AppNavigator::setAssistantPanelOpen(bool open) {
  assign(assistantPanelOpen_, open, Property::assistantPanelOpen);
}

void AppNavigator::setMonitorFocusPID(std::optional<std::int64_t> pid) {
  assign(monitorFocusPID_, pid, Property::monitorFocusPID);
}

void AppNavigator::setMonitorFocusName(std::optional<std::string> name) {
  assign(monitorFocusName_, std::move(name), Property::monitorFocusName);
}

void AppNavigator::setSettingsFocusSection(std::optional<std::string> section) {
  assign(settingsFocusSection_, std::move(section), Property::settingsFocusSection);
}

void AppNavigator::setCleanupFocusCategory(std::optional<CleanupCategory> category) {
  assign(cleanupFocusCategory_, category, Property::cleanupFocusCategory);
}

void AppNavigator::setShouldStartCleanupScan(bool start) {
  assign(shouldStartCleanupScan_, start, Property::shouldStartCleanupScan);
}

// Without a finding both focus fields are cleared, so no highlight from an earlier call survives.
void AppNavigator::openMonitor(const std::optional<DiagnosticFinding>& focus) {
  setMonitorFocusPID(focus ? focus->processPID : std::nullopt);
  setMonitorFocusName(focus ? focus->processName : std::nullopt);
  setMonitorTab(monitorTab(focus));
  setRoute(AppRoute::monitor);
}

void AppNavigator::openCleanup(const std::optional<DiagnosticFinding>& focus) {
  // Any other finding clears a category left by an earlier request.
  const bool trash = focus && focus->id == "trash-bin";
  setCleanupFocusCategory(trash ? std::optional(CleanupCategory::trash) : std::nullopt);
  setShouldStartCleanupScan(false);
  setRoute(AppRoute::cleanup);
}

void AppNavigator::focusSoftware(std::optional<std::string> path,
                                 std::optional<std::string> bundleID,
                                 std::optional<std::string> name) {
  // All three parts are overwritten, absent ones too, so a new path is never paired with the
  // bundle ID of an earlier request.
  assign(softwareFocusPath_, std::move(path), Property::softwareFocusPath);
  assign(softwareFocusBundleID_, std::move(bundleID), Property::softwareFocusBundleID);
  assign(softwareFocusName_, std::move(name), Property::softwareFocusName);
  setRoute(AppRoute::software);
}

std::optional<AppNavigator::SoftwareFocus> AppNavigator::consumeSoftwareFocus() {
  if (!softwareFocusPath_ && !softwareFocusBundleID_ && !softwareFocusName_) {
    return std::nullopt;
  }
  // Copied before the fields are cleared; the empty braces below become an empty optional of the
  // field's type.
  SoftwareFocus focus{softwareFocusPath_, softwareFocusBundleID_, softwareFocusName_};
  assign(softwareFocusPath_, {}, Property::softwareFocusPath);
  assign(softwareFocusBundleID_, {}, Property::softwareFocusBundleID);
  assign(softwareFocusName_, {}, Property::softwareFocusName);
  return focus;
}

void AppNavigator::clearPendingUninstall() {
  assign(pendingUninstallPath_, {}, Property::pendingUninstallPath);
  assign(pendingUninstallBundleID_, {}, Property::pendingUninstallBundleID);
  assign(pendingUninstallName_, {}, Property::pendingUninstallName);
}

bool AppNavigator::consumeCleanupScanFlag() {
  if (!shouldStartCleanupScan_) {
    return false;
  }
  // Readiness is read before the flag falls, because the setter runs observers at once. The flag
  // falls in either case: a request that meets a ready preview returns false, and so does the next
  // call.
  const bool ready = previewReady();
  setShouldStartCleanupScan(false);
  return !ready;
}

MonitorTab AppNavigator::monitorTab(const std::optional<DiagnosticFinding>& finding) {
  if (!finding) {
    return MonitorTab::dashboard;
  }
  const std::string& id = finding->id;
  // The tests run in order and the first match wins: a finding "ram-high" with a process goes to
  // cpu, without one to ram, and "disk-network" goes to disk.
  if (finding->processPID || id.starts_with("cpu") || id.starts_with("proc-")) {
    return MonitorTab::cpu;
  }
  if (id.starts_with("ram")) {
    return MonitorTab::ram;
  }
  if (id.starts_with("disk") || id == "storage-incomplete") {
    return MonitorTab::disk;
  }
  if (id.find("network") != std::string::npos) {
    return MonitorTab::network;
  }
  return MonitorTab::dashboard;
}

}  // namespace corvane
