/*
 * Tracks which application and tool are up for removal and keeps one sheet model for each in step
 * with them. The methods that change a target leave the sheets alone, so `syncSheets` has to run
 * afterwards. A sheet that closes itself clears its target, passes its result to the service and
 * then reports through `sheetClosed_`. A deep link's request stays in the navigator until a target
 * is taken from it, the picker is cancelled or the application sheet closes.
 */
#include "Views/Software/SoftwareUninstallHandOff.hpp"

#include <algorithm>
#include <utility>

#include "Foundation/Localization/QtText.hpp"

namespace corvane {

SoftwareUninstallHandOff::SoftwareUninstallHandOff(SoftwareService& service,
                                                   AppNavigator& navigator, MainQueue& queue,
                                                   QObject& sheetParent,
                                                   std::function<void()> sheetClosed)
    : service_(service),
      navigator_(navigator),
      queue_(queue),
      sheetParent_(sheetParent),
      sheetClosed_(std::move(sheetClosed)) {}

// Existing sheet models survive this call; the next `syncSheets` drops them because their targets
// are gone.
void SoftwareUninstallHandOff::reset() {
  target_.reset();
  cliTarget_.reset();
  candidates_.clear();
  showDeepLinkPicker_ = false;
}

SoftwareAppTargetValue SoftwareUninstallHandOff::appTarget() const {
  if (!target_) {
    return {};
  }
  return {qtText(target_->name), qtText(target_->path), qtText(target_->bundleIdentifier)};
}

SoftwareToolTargetValue SoftwareUninstallHandOff::toolTarget() const {
  if (!cliTarget_) {
    return {};
  }
  return {qtText(cliTarget_->displayName), qtText(cliTarget_->id)};
}

QStringList SoftwareUninstallHandOff::candidateLabels() const {
  QStringList labels;
  for (const InstalledApp& app : candidates_) {
    labels.push_back(qtText(app.name + " · " + app.bundleIdentifier));
  }
  return labels;
}

void SoftwareUninstallHandOff::present(InstalledApp app) {
  target_ = std::move(app);
  navigator_.clearPendingUninstall();
}

// The pending request is left in the navigator because `cancelPicker` still needs the name or
// identifier from it.
void SoftwareUninstallHandOff::offer(std::vector<InstalledApp> candidates) {
  candidates_ = std::move(candidates);
  showDeepLinkPicker_ = true;
}

bool SoftwareUninstallHandOff::openPreview(const std::string& path) {
  const auto& apps = service_.apps();
  const auto found =
      std::ranges::find_if(apps, [&path](const InstalledApp& app) { return app.path == path; });
  if (found == apps.end()) {
    return false;
  }
  // The target is a copy, so it does not depend on the service's list staying as it is.
  target_ = *found;
  return true;
}

bool SoftwareUninstallHandOff::requestCliUninstall(const std::string& toolID) {
  for (const CliTool& tool : service_.cliTools()) {
    if (tool.id == toolID && !tool.isProtected) {
      cliTarget_ = tool;
      return true;
    }
  }
  return false;
}

bool SoftwareUninstallHandOff::pickCandidate(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= candidates_.size()) {
    return false;
  }
  // Copied out before the candidates are cleared below.
  target_ = candidates_[static_cast<std::size_t>(index)];
  navigator_.clearPendingUninstall();
  candidates_.clear();
  showDeepLinkPicker_ = false;
  return true;
}

void SoftwareUninstallHandOff::cancelPicker() {
  // The search text has to be read before the request is cleared. The name wins over the
  // identifier; with neither, the current search stays.
  if (const auto& name = navigator_.pendingUninstallName()) {
    service_.setQuery(*name);
  } else if (const auto& bundleID = navigator_.pendingUninstallBundleID()) {
    service_.setQuery(*bundleID);
  }
  navigator_.clearPendingUninstall();
  candidates_.clear();
  showDeepLinkPicker_ = false;
}

// Hides the picker and tells whether it was open, so a second call returns false. Candidates and
// the pending request stay.
bool SoftwareUninstallHandOff::pickerDismissed() {
  return std::exchange(showDeepLinkPicker_, false);
}

void SoftwareUninstallHandOff::closeAppSheet(const std::optional<CleanupResult>& result) {
  // The target is taken out first, so anything that runs during the service call already sees
  // none. A result without a target is dropped.
  const std::optional<InstalledApp> app = std::exchange(target_, std::nullopt);
  navigator_.clearPendingUninstall();
  if (result && app) {
    service_.markAppCleaned(*app, *result);
  }
}

void SoftwareUninstallHandOff::closeCliSheet(const std::optional<CliUninstallResult>& result) {
  const std::optional<CliTool> tool = std::exchange(cliTarget_, std::nullopt);
  if (result && tool) {
    service_.markCLIToolCleaned(*tool, *result);
  }
}

void SoftwareUninstallHandOff::syncSheets() {
  const bool appStale =
      appSheet_ && (!target_ || appSheet_->appPath().toStdString() != target_->path);
  if (appStale) {
    // Deferred deletion lets a sheet whose own callback led here finish that call first.
    appSheet_->deleteLater();
    appSheet_.clear();
  }
  // Runs after the stale check, so a target that moved from one path to another gets its new sheet
  // in the same call.
  if (target_ && !appSheet_ && sheetServices_) {
    appSheet_ = new UninstallSheetModel(
        *target_, sheetServices_->app, queue_,
        [this](const std::optional<CleanupResult>& result) {
          closeAppSheet(result);
          sheetClosed_();
        },
        &sheetParent_);
  }
  // The sheet is compared through the tool ID stored when it was made.
  const bool cliStale = cliSheet_ && (!cliTarget_ || cliSheetToolID_ != cliTarget_->id);
  if (cliStale) {
    cliSheet_->deleteLater();
    cliSheet_.clear();
  }
  if (cliTarget_ && !cliSheet_ && sheetServices_) {
    cliSheetToolID_ = cliTarget_->id;
    cliSheet_ = new CliUninstallSheetModel(
        *cliTarget_, sheetServices_->cli, queue_,
        [this](const std::optional<CliUninstallResult>& result) {
          closeCliSheet(result);
          sheetClosed_();
        },
        &sheetParent_);
  }
}

}  // namespace corvane
