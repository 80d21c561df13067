/*
 * Holds the choices for uninstalling one tool, from the preview to the result. shown() sets the
 * first choices, the setters and the select-all pair change them, and options() turns them into
 * the request that run() hands to the service. The phase goes from Preview to Working to Done, the
 * last step being taken when the outcome arrives through the work queue. For a protected tool each
 * of these choices stays off. The owner learns the outcome through the close callback.
 */
#include "Views/Software/CliUninstallSheetModel.hpp"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// stat follows symbolic links, so a link whose target is gone counts as absent, as does a path
// that cannot be reached.
bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

CliUninstallSheetModel::CliUninstallSheetModel(CliTool tool, Services services, MainQueue& queue,
                                               OnClose onClose, QObject* parent)
    : QObject(parent),
      tool_(std::move(tool)),
      services_(std::move(services)),
      onClose_(std::move(onClose)),
      work_(queue) {}

bool CliUninstallSheetModel::isHermesSensitive() const {
  // The spaces keep a match from forming across the end of one field and the start of the next.
  const std::string joined = tool_.packageId + " " + tool_.displayName + " " + tool_.detail;
  return Text::lowercased(joined).find("hermes") != std::string::npos;
}

// For the package managers a package name is enough and the disk is not looked at. The other
// channels need at least one program path that exists, tested again at each call, so the answer
// can change while the sheet is open.
bool CliUninstallSheetModel::hasProgram() const {
  switch (tool_.channel) {
    case CliToolChannel::npm:
    case CliToolChannel::brew:
    case CliToolChannel::uv:
      return !tool_.packageId.empty();
    case CliToolChannel::manual:
    case CliToolChannel::unknown:
      return std::any_of(tool_.programPaths.begin(), tool_.programPaths.end(), exists);
  }
  return false;
}

// With a chosen folder of 300 bytes, an unchosen one of 50 and a chosen program of 200, the sum is
// 500. A chosen path that is not among the tool's folders adds nothing.
std::uint64_t CliUninstallSheetModel::selectedBytes() const {
  std::uint64_t sum = 0;
  for (const CliDataDir& dir : tool_.dataDirs) {
    sum += selectedData_.contains(dir.path) ? dir.bytes : 0;
  }
  return sum + (uninstallProgram_ && hasProgram() ? tool_.programBytes : 0);
}

// Missing agents or a missing program count as selected, and an empty folder list passes too, so a
// tool with nothing to offer gives true.
bool CliUninstallSheetModel::allOptionsSelected() const {
  const bool everyData =
      std::all_of(tool_.dataDirs.begin(), tool_.dataDirs.end(),
                  [this](const CliDataDir& dir) { return selectedData_.contains(dir.path); });
  return (!hasAgents() || stopAgents_) && (!hasProgram() || uninstallProgram_) && everyData;
}

bool CliUninstallSheetModel::anythingOn() const {
  return !tool_.isProtected && (stopAgents_ || uninstallProgram_ || !selectedData_.empty());
}

bool CliUninstallSheetModel::canSelectAll() const {
  const bool nothingToSelect = !hasAgents() && !hasProgram() && tool_.dataDirs.empty();
  return !tool_.isProtected && !allOptionsSelected() && !nothingToSelect;
}

bool CliUninstallSheetModel::canUninstall() const {
  return phase_ == Preview && anythingOn();
}

CliUninstallOptions CliUninstallSheetModel::options() const {
  // Masked again here because the setters accept true even when the tool has no agents or no
  // program.
  return {.stopAgents = stopAgents_ && hasAgents(),
          .uninstallProgram = uninstallProgram_ && hasProgram(),
          .trashDataDirs = !selectedData_.empty(),
          .selectedDataPaths = {selectedData_.begin(), selectedData_.end()}};
}

// Agents and program start on where they exist, but data folders start off, so data goes only
// after an explicit choice. Calling this again discards earlier choices.
void CliUninstallSheetModel::shown() {
  selectedData_.clear();
  stopAgents_ = !tool_.isProtected && hasAgents();
  uninstallProgram_ = !tool_.isProtected && hasProgram();
  Q_EMIT changed();
}

void CliUninstallSheetModel::selectAllOptions() {
  if (tool_.isProtected) {
    return;
  }
  stopAgents_ = hasAgents();
  uninstallProgram_ = hasProgram();
  selectedData_.clear();
  for (const CliDataDir& dir : tool_.dataDirs) {
    selectedData_.insert(dir.path);
  }
  Q_EMIT changed();
}

void CliUninstallSheetModel::deselectAll() {
  if (tool_.isProtected) {
    return;
  }
  stopAgents_ = false;
  uninstallProgram_ = false;
  selectedData_.clear();
  Q_EMIT changed();
}

void CliUninstallSheetModel::setStopAgents(bool on) {
  if (!tool_.isProtected) {
    stopAgents_ = on;
    Q_EMIT changed();
  }
}

void CliUninstallSheetModel::setUninstallProgram(bool on) {
  if (!tool_.isProtected) {
    uninstallProgram_ = on;
    Q_EMIT changed();
  }
}

void CliUninstallSheetModel::setDataSelected(const QString& path, bool selected) {
  if (tool_.isProtected) {
    return;
  }
  if (selected) {
    selectedData_.insert(path.toStdString());
  } else {
    selectedData_.erase(path.toStdString());
  }
  Q_EMIT changed();
}

void CliUninstallSheetModel::requestConfirm() {
  if (canUninstall()) {
    confirm_ = true;
    Q_EMIT changed();
  }
}

void CliUninstallSheetModel::dismissConfirm() {
  confirm_ = false;
  Q_EMIT changed();
}

void CliUninstallSheetModel::run() {
  // Cleared before the test, so the confirmation closes even when nothing is run; that is why the
  // early return emits changed() too.
  confirm_ = false;
  if (phase_ != Preview || !anythingOn()) {
    Q_EMIT changed();
    return;
  }
  // Set before the service is called, so another run() fails the phase test above.
  phase_ = Working;
  errors_.clear();
  Q_EMIT changed();
  using Finished = std::pair<CliUninstallResult, std::vector<UninstallErrorText::Entry>>;
  // The runner calls back on a thread of its own, maybe after the sheet went.
  services_.run(tool_, options(), [deliver = work_.deliverer([this](const Finished& finished) {
                  // The errors and the result are in place before the phase turns to Done and
                  // changed() is emitted, so readers see all three together.
                  errors_ = finished.second;
                  result_ = finished.first;
                  phase_ = Done;
                  Q_EMIT changed();
                })](CliUninstallResult result) {
    // Must come before the result is moved into the pair, as it reads the result's errors.
    auto entries = UninstallErrorText::entries(result.errors);
    deliver(Finished{std::move(result), std::move(entries)});
  });
}

void CliUninstallSheetModel::close() {
  if (onClose_) {
    // Only a finished run hands over its result; closing earlier reports none, which is what
    // cancel() reports in any phase.
    onClose_(phase_ == Done ? result_ : std::nullopt);
  }
}

void CliUninstallSheetModel::cancel() {
  if (onClose_) {
    onClose_(std::nullopt);
  }
}

void CliUninstallSheetModel::finish() {
  close();
}

void CliUninstallSheetModel::reveal(const QString& path) const {
  if (services_.reveal) {
    services_.reveal(path.toStdString());
  }
}

bool CliUninstallSheetModel::revealIfPresent(const QString& path) const {
  if (!UninstallErrorText::existingPath(path.toStdString())) {
    return false;
  }
  reveal(path);
  return true;
}

// No result at all counts as failed, and a result without errors as succeeded. With errors it
// depends on what was done: one trashed path makes it partial, while no stopped agent, removed
// program or trashed path makes it failed.
CliUninstallSheetModel::Outcome CliUninstallSheetModel::outcome() const {
  if (!result_ || result_->errors.empty()) {
    return result_ ? Succeeded : Failed;
  }
  const bool didSomething =
      result_->agentsStopped > 0 || result_->programUninstalled || !result_->trashedPaths.empty();
  return didSomething ? Partial : Failed;
}

}  // namespace corvane
