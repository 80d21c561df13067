/*
 * Sits between the AI tool cleanup page and its service. Operations on scans and selection go to
 * the service, whose change signal leads back to publish(); operations on the page's own state
 * call publish() themselves. publish() compares the values with those last announced and emits
 * signals for the groups that differ. A cleaning run starts in two steps: requestConfirmation()
 * freezes the selection, and confirm() passes on that frozen copy only while it still matches the
 * service.
 */
#include "Views/AITools/AIToolCleanupPageModel.hpp"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/AITools/AIToolCleanupCopy.hpp"
#include "Views/Cleanup/CleanupFilePreview.hpp"

namespace corvane {

AIToolCleanupPageModel::AIToolCleanupPageModel(AIToolCleanupService& service, Hooks hooks,
                                               MainQueue& queue, QObject* parent)
    : QObject(parent), service_(service), hooks_(std::move(hooks)), queue_(queue) {
  // Whichever property changed, everything is compared again; the filtering happens in publish().
  serviceObserver_ =
      service_.changed().connect([this](AIToolCleanupService::Property) { publish(); });
  // Records the starting values, so later calls have something to compare with.
  publish();
}

AIToolCleanupPageModel::~AIToolCleanupPageModel() = default;

void AIToolCleanupPageModel::publish() {
  // All groups are compared and stored before the first signal goes out, so a handler that leads
  // back into publish() finds the stored values already up to date.
  const bool phase =
      replaceIfChanged(shownPhase_, PhaseValues{card(), cardTitle(), cardDetail(), cardCompact(),
                                                journey(), showsPreview(), showsScanActivity(),
                                                isCleaning(), canChoose(), isPreviewPhase()});
  const bool result = replaceIfChanged(
      shownResult_, ResultValues{showsResultHeader(), summaryTitle(), inUseLine(), hasResult(),
                                 resultTitle(), resultHasErrors(), failuresTitle(), failures()});
  const bool preview = replaceIfChanged(
      shownPreview_, PreviewValues{hasPreview(), canSelectLowRisk(), canSelectAll(), pageIssues(),
                                   sections(), showsNoResults()});
  const bool selection = replaceIfChanged(
      shownSelection_,
      SelectionValues{showsFooter(), selectedCount(), selectedBytesText(), canClean(), progress()});
  const bool confirmation = replaceIfChanged(
      shownConfirmation_,
      ConfirmationValues{confirming(), confirmBody(), confirmResources(), confirmEnabled()});
  // The stored raw pointer serves only for this comparison and is never dereferenced.
  const bool sheet = std::exchange(shownCliSheet_, cliSheet_.data()) != cliSheet_.data();
  const bool quickLook =
      replaceIfChanged(shownQuickLook_, QuickLookValues{quickLookPath_, quickLook_});
  if (phase) {
    Q_EMIT phaseChanged();
  }
  if (result) {
    Q_EMIT resultChanged();
  }
  if (preview) {
    Q_EMIT previewChanged();
  }
  if (selection) {
    Q_EMIT selectionChanged();
  }
  if (confirmation) {
    Q_EMIT confirmationChanged();
  }
  if (sheet) {
    Q_EMIT cliSheetChanged();
  }
  if (quickLook) {
    Q_EMIT quickLookChanged();
  }
}

// MARK: Scans

void AIToolCleanupPageModel::startNewScan() {
  // Open groups and row limits belong to the old result. A resumed scan skips this and keeps them.
  expanded_.clear();
  limits_.clear();
  service_.startScan(false);
  publish();
}

void AIToolCleanupPageModel::resumeScan() {
  service_.startScan(true);
}

void AIToolCleanupPageModel::cancelScan() {
  service_.cancelScan();
}

void AIToolCleanupPageModel::refresh() {
  const auto phase = service_.phase();
  if (phase != AIToolCleanupService::Phase::scanning &&
      phase != AIToolCleanupService::Phase::cleaning) {
    startNewScan();
  }
}

// MARK: Preview

const AIToolCleanupGroup* AIToolCleanupPageModel::group(const QString& groupID) const {
  // The pointer leads into the service's own list, so it holds only until the service replaces
  // that list. An id that no longer exists gives null, which callers treat as nothing to do.
  const std::string wanted = groupID.toStdString();
  for (const AIToolCleanupGroup& each : service_.groups()) {
    if (each.id == wanted) {
      return &each;
    }
  }
  return nullptr;
}

const AICleanupCandidate* AIToolCleanupPageModel::candidate(const QString& candidateID) const {
  const std::string wanted = candidateID.toStdString();
  for (const AICleanupCandidate& each : service_.candidates()) {
    if (each.id == wanted) {
      return &each;
    }
  }
  return nullptr;
}

void AIToolCleanupPageModel::toggleExpanded(const QString& groupID) {
  const std::string id = groupID.toStdString();
  // erase() returns 0 when the group wasn't open, and only then is it added.
  if (!expanded_.erase(id)) {
    expanded_.insert(id);
  }
  publish();
}

void AIToolCleanupPageModel::showMore(const QString& groupID) {
  const std::string id = groupID.toStdString();
  const auto found = limits_.find(id);
  // A group without an entry already shows rowsPerPage rows, so the first call stores 40 + 40 = 80
  // and the next 120.
  limits_[id] = (found != limits_.end() ? found->second : rowsPerPage) + rowsPerPage;
  publish();
}

void AIToolCleanupPageModel::toggleGroup(const QString& groupID) {
  if (const AIToolCleanupGroup* found = group(groupID)) {
    // The service replaces its groups; the group is copied before they go.
    const AIToolCleanupGroup copy = *found;
    service_.toggleGroup(copy);
  }
}

void AIToolCleanupPageModel::toggleCandidate(const QString& candidateID) {
  if (const AICleanupCandidate* found = candidate(candidateID)) {
    // Copied for the same reason as the group above: the call may change the list that `found`
    // points into.
    const AICleanupCandidate copy = *found;
    service_.toggle(copy);
  }
}

void AIToolCleanupPageModel::setAge(const QString& groupID, const QString& age) {
  const AIToolCleanupGroup* found = group(groupID);
  const std::optional<AIConversationAge> parsed = fromRaw<AIConversationAge>(age.toStdString());
  // An unknown group, a group without an owner or an age text that doesn't parse changes nothing.
  if (!found || !found->owner || !parsed) {
    return;
  }
  // Taken before setAge(), after which `found` may point to a group that is gone.
  const std::string id = found->id;
  service_.setAge(*parsed, *found->owner);
  // Picking an age that lists conversations opens the group to show them; dontList leaves it open
  // or closed as it was.
  if (*parsed != AIConversationAge::dontList) {
    expanded_.insert(id);
  }
  publish();
}

void AIToolCleanupPageModel::openCliList() {
  // Each hook is tested before use, because calling an empty std::function throws.
  if (!isCleaning() && hooks_.openCliList) {
    hooks_.openCliList();
  }
}

// MARK: Confirmation

void AIToolCleanupPageModel::requestConfirmation() {
  if (!service_.canClean()) {
    return;
  }
  Confirmation made;
  made.revision = service_.generation();
  // Items, resources and revision are copies from this moment, so the sheet goes on showing what
  // was asked even if the service moves on.
  made.items = AICleanupSelection::approved(service_.selectedIDs(), service_.visibleCandidates());
  made.resources = AICleanupSelection::resources(made.items);
  for (const AICleanupCandidate& item : made.items) {
    // The ids come from the approved items, not from the selection. If approval left a selected
    // item out, the two sets differ and confirmEnabled() stays false.
    made.ids.insert(item.id);
  }
  confirmation_ = std::move(made);
  publish();
}

void AIToolCleanupPageModel::cancelConfirmation() {
  confirmation_.reset();
  publish();
}

void AIToolCleanupPageModel::confirm() {
  if (!confirmation_ || !confirmEnabled()) {
    return;
  }
  // Taken out before cleaning starts, so a second call finds no confirmation and returns, and
  // publish() closes the sheet first.
  const Confirmation taken = *std::exchange(confirmation_, std::nullopt);
  publish();
  service_.cleanSelected(taken.items, taken.revision);
}

bool AIToolCleanupPageModel::confirmEnabled() const {
  // Publishing after each service change reads this again, so altering the selection disables the
  // button while the sheet is open. Restoring the same ids enables it again, provided the
  // generation has not moved.
  return confirmation_ && service_.canClean() && service_.selectedIDs() == confirmation_->ids &&
         service_.generation() == confirmation_->revision;
}

// MARK: Rows

bool AIToolCleanupPageModel::toolCleaned(const AICleanupCandidate& candidate) const {
  return candidate.cliTool && hooks_.isCLIToolCleaned &&
         hooks_.isCLIToolCleaned(*candidate.cliTool);
}

void AIToolCleanupPageModel::manage(const QString& candidateID) {
  const AICleanupCandidate* found = candidate(candidateID);
  // No sheet opens during a cleaning run or for a tool already cleaned, whether the service or the
  // software side recorded it.
  if (!found || !found->cliTool || isCleaning() || service_.cleanedIDs().contains(found->id) ||
      toolCleaned(*found)) {
    return;
  }
  cliTarget_ = *found->cliTool;
  syncCliSheet();
  publish();
}

// Brings the sheet in line with cliTarget_: first drops one that has no target or belongs to
// another tool, then creates one if it is missing. A sheet for the same tool stays, with its
// progress.
void AIToolCleanupPageModel::syncCliSheet() {
  if (cliSheet_ && (!cliTarget_ || cliSheetToolID_ != cliTarget_->id)) {
    // Closing comes from the sheet's own callback, so deleting it at once would destroy an object
    // whose code is still running. The pointer is cleared by hand because it would stay set until
    // the deletion, and no new sheet would be made below.
    cliSheet_->deleteLater();
    cliSheet_.clear();
  }
  if (cliTarget_ && !cliSheet_ && hooks_.cliSheet) {
    cliSheetToolID_ = cliTarget_->id;
    cliSheet_ = new CliUninstallSheetModel(
        *cliTarget_, *hooks_.cliSheet, queue_,
        [this](const std::optional<CliUninstallResult>& result) { closeCliSheet(result); }, this);
  }
}

void AIToolCleanupPageModel::closeCliSheet(const std::optional<CliUninstallResult>& result) {
  // Clearing the target makes syncCliSheet() drop the sheet, while the copy in `tool` is still
  // needed for the marks.
  const std::optional<CliTool> tool = std::exchange(cliTarget_, std::nullopt);
  syncCliSheet();
  if (result && tool) {
    if (hooks_.markCLIToolCleaned) {
      hooks_.markCLIToolCleaned(*tool, *result);
    }
    // Asked only after the result was handed over, since the answer may depend on it. The service
    // marks the tool only if the software side now counts it as cleaned; a sheet closed without a
    // result marks nothing.
    if (hooks_.isCLIToolCleaned && hooks_.isCLIToolCleaned(*tool)) {
      service_.markCLIToolCleaned(*tool);
    }
  }
  publish();
}

void AIToolCleanupPageModel::reveal(const QString& path) {
  if (hooks_.reveal) {
    hooks_.reveal(path.toStdString());
  }
}

void AIToolCleanupPageModel::showQuickLook(const QString& path) {
  quickLookPath_ = path;
  // Read once on opening; the page then shows this stored value until another file is chosen or
  // the panel closes.
  quickLook_ = CleanupQuickLookValue::of(CleanupFilePreview::read(path));
  publish();
}

void AIToolCleanupPageModel::closeQuickLook() {
  quickLookPath_.clear();
  quickLook_ = {};
  publish();
}

bool AIToolCleanupPageModel::pathExists(const QString& path) {
  struct stat status {};
  // lstat() looks at the entry itself, so a symbolic link whose target is gone still counts as
  // existing. Any failure, such as a folder that may not be searched, gives false.
  return !path.isEmpty() && ::lstat(path.toStdString().c_str(), &status) == 0;
}

}  // namespace corvane
