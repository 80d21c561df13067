// The selection operations and the cleaning run, with the marks it leaves on the preview.
#include <algorithm>
#include <utility>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane {

// Edits the set of selected candidate ids and runs the cleaning of that set. Operations that add
// ids go through this check first, so a preview that needs a rescan takes no new selection.
// cleanSelected() compares the request with the current generation and selection, enters the
// cleaning phase and starts a background task, which reaches the service only by posting back to
// it. applyCleanResult() then marks the candidates, returns to the preview and weighs the changes
// kept during the run. The generation number ties the two halves together: a result posted under
// an older one is dropped.
bool AIToolCleanupService::editable() const {
  return phase_ == Phase::preview && !requiresRescan_;
}

void AIToolCleanupService::toggle(const AICleanupCandidate& candidate) {
  if (!editable() || !candidate.canSelect() || cleanedIDs_.contains(candidate.id)) {
    return;
  }
  std::set<std::string> ids = selectedIDs_;
  // erase() returns 0 when the id was not selected, and only then is it inserted, so one call
  // flips the state either way.
  if (!ids.erase(candidate.id)) {
    ids.insert(candidate.id);
  }
  setSelectedIDs(std::move(ids));
  refreshSelection();
}

void AIToolCleanupService::toggleGroup(const AIToolCleanupGroup& group) {
  const std::vector<AICleanupCandidate> selectable = group.selectable();
  if (!editable() || selectable.empty()) {
    return;
  }
  // A partly selected group is completed, not cleared: with 2 of 3 selected the first call selects
  // all 3, and the next removes all 3. The empty case has to return above, because all_of is true
  // for an empty range.
  const bool allSelected = std::all_of(selectable.begin(), selectable.end(), [this](const auto& c) {
    return selectedIDs_.contains(c.id);
  });
  std::set<std::string> ids = selectedIDs_;
  for (const AICleanupCandidate& candidate : selectable) {
    if (allSelected) {
      ids.erase(candidate.id);
    } else {
      ids.insert(candidate.id);
    }
  }
  setSelectedIDs(std::move(ids));
  refreshSelection();
}

void AIToolCleanupService::selectLowRiskOnly() {
  if (!editable()) {
    return;
  }
  // Starts from an empty set, so the result replaces the earlier selection instead of adding to
  // it; a conversation selected before is dropped here.
  std::set<std::string> ids;
  for (const AICleanupCandidate& candidate : visibleCandidates()) {
    if (candidate.canSelect() && !cleanedIDs_.contains(candidate.id) &&
        (candidate.kind == AIDataKind::cache || candidate.kind == AIDataKind::oldVersion)) {
      ids.insert(candidate.id);
    }
  }
  setSelectedIDs(std::move(ids));
  refreshSelection();
}

void AIToolCleanupService::selectAllEligible() {
  if (!editable()) {
    return;
  }
  std::set<std::string> ids;
  for (const AICleanupCandidate& candidate : visibleCandidates()) {
    if (candidate.canSelect() && !cleanedIDs_.contains(candidate.id)) {
      ids.insert(candidate.id);
    }
  }
  setSelectedIDs(std::move(ids));
  refreshSelection();
}

void AIToolCleanupService::deselectAll() {
  setSelectedIDs({});
  refreshSelection();
}

// Refused during cleaning because rebuildGroups() can shrink the selection: candidates that the
// new age hides lose their place in it.
void AIToolCleanupService::setAge(AIConversationAge age, AITool tool) {
  if (phase_ == Phase::cleaning) {
    return;
  }
  ages_[tool] = age;
  emit(Property::ages);
  rebuildGroups();
}

AIConversationAge AIToolCleanupService::age(AITool tool) const {
  const auto found = ages_.find(tool);
  return found == ages_.end() ? AIConversationAge::all : found->second;
}

void AIToolCleanupService::markCLIToolCleaned(const CliTool& tool) {
  // Must be built exactly as toolCandidates() builds it, or the lookup below finds nothing. The id
  // is recorded as cleaned even when no candidate carries it. applyCleanResult() cannot set this
  // mark, since toolCandidates() gives its candidates no resources.
  const std::string id = "cli:" + tool.id;
  std::set<std::string> cleaned = cleanedIDs_;
  cleaned.insert(id);
  assign(cleanedIDs_, std::move(cleaned), Property::cleanedIDs);
  const auto found = std::find_if(candidates_.begin(), candidates_.end(),
                                  [&id](const AICleanupCandidate& c) { return c.id == id; });
  if (found != candidates_.end()) {
    found->reason = "cleaned";
    rebuildGroups();
  }
}

void AIToolCleanupService::cleanSelected(const std::vector<AICleanupCandidate>& items,
                                         std::int64_t revision) {
  std::set<std::string> itemIDs;
  for (const AICleanupCandidate& item : items) {
    itemIDs.insert(item.id);
  }
  // The request must describe the state as it is now. With generation_ at 7, a request carrying 6,
  // or one whose ids differ from the selection by a single entry, drops the selection and asks for
  // a rescan.
  if (revision != generation_ || itemIDs != selectedIDs_) {
    setRequiresRescan(true);
    setSelectedIDs({});
    refreshSelection();
    return;
  }
  if (!canClean() || !withinValidity()) {
    setRequiresRescan(true);
    return;
  }
  // The set comparison above collapses repeated ids, while items.size() still counts them, so the
  // sizes are compared as well. Nothing has changed state at this point, and the return leaves the
  // selection as it was.
  if (items.empty() ||
      AICleanupSelection::approved(selectedIDs_, visibleCandidates()).size() != items.size()) {
    return;
  }
  // Taking a new generation makes results posted under the old one stale. A revision of 7 becomes
  // token 8, so another request still carrying 7 no longer matches.
  const std::int64_t token = ++generation_;
  setPhase(Phase::cleaning);
  assign(progress_, 0.0, Property::progress);
  bool hasModel = false;
  for (const AICleanupCandidate& item : items) {
    hasModel = hasModel || item.kind == AIDataKind::model;
    for (const AIResource& resource : item.resources) {
      // Recorded before the task starts, so that applyCleanResult() can tell the run's own changes
      // from others. Paths are normalized because they are later compared as exact strings.
      ownMutationPaths_.insert(PathGate::normalize(resource.path));
    }
  }
  changesDuringCleaning_.clear();
  // The task works on copies of the items and collaborators and never touches the service
  // directly; progress and result both go through main.post().
  tasks_->start([items, collaborators = collaborators_, main = handle(), token,
                 hasModel](std::stop_token) {
    const CleanupResult result =
        collaborators.execute(items, collaborators.home, [main, token](double fraction) {
          main.post([fraction, token](AIToolCleanupService& service) {
            if (service.generation_ == token && service.phase_ == Phase::cleaning) {
              service.assign(service.progress_, fraction, Property::progress);
            }
          });
        });
    std::map<std::string, AICleanupCandidate> refreshed;
    // Models are scanned again only if the run held one and something was cleaned. Otherwise
    // refreshed stays empty and applyCleanResult() falls through to its other branches.
    if (hasModel && result.cleanedCount > 0) {
      AICleanupInventory models = collaborators.scanModels(
          collaborators.home, collaborators.clock->now(), [] { return false; });
      const std::optional<std::set<std::string>> openFiles = collaborators.captureOpenFilePaths();
      for (AICleanupCandidate& candidate : models.candidates) {
        if (candidate.state == AICandidateState::ready) {
          markOpenFiles(candidate, openFiles, collaborators);
        }
        refreshed.insert_or_assign(candidate.id, std::move(candidate));
      }
    }
    main.post([token, result, refreshed = std::move(refreshed)](AIToolCleanupService& service) {
      service.applyCleanResult(token, result, refreshed);
    });
  });
}

void AIToolCleanupService::applyCleanResult(std::int64_t token, CleanupResult result,
                                            std::map<std::string, AICleanupCandidate> refreshed) {
  if (generation_ != token) {
    return;
  }
  const std::set<std::string> succeeded(result.succeededPaths.begin(), result.succeededPaths.end());
  assign(lastResult_, std::optional<CleanupResult>(std::move(result)), Property::lastResult);
  std::set<std::string> cleaned = cleanedIDs_;
  for (AICleanupCandidate& candidate : candidates_) {
    const auto moved = [&succeeded](const AIResource& r) { return succeeded.contains(r.path); };
    // The empty check matters: all_of is true for no resources, so such a candidate would
    // otherwise be marked cleaned after any run.
    if (!candidate.resources.empty() &&
        std::all_of(candidate.resources.begin(), candidate.resources.end(), moved)) {
      cleaned.insert(candidate.id);
      candidate.state = AICandidateState::retained;
      candidate.reason = "cleaned";
    } else if (const auto found = refreshed.find(candidate.id);
               candidate.kind == AIDataKind::model && found != refreshed.end()) {
      candidate = found->second;
    } else if (std::any_of(candidate.resources.begin(), candidate.resources.end(), moved)) {
      candidate.state = AICandidateState::unknown;
      candidate.reason = "changed";
    }
  }
  assign(cleanedIDs_, std::move(cleaned), Property::cleanedIDs);
  setSelectedIDs({});
  // Validity is tested again because it may have run out while the cleaning was under way.
  setRequiresRescan(!withinValidity());
  setPhase(Phase::preview);
  rebuildGroups();

  // Changes that arrived during the run: the run's own are settled, any other is weighed
  // against the preview with the run's own paths left out.
  std::vector<std::set<std::string>> kept = std::move(changesDuringCleaning_);
  changesDuringCleaning_.clear();
  const std::set<std::string> own = std::move(ownMutationPaths_);
  ownMutationPaths_.clear();
  for (const std::set<std::string>& changed : kept) {
    std::set<std::string> foreign;
    std::set_difference(changed.begin(), changed.end(), own.begin(), own.end(),
                        std::inserter(foreign, foreign.end()));
    // An empty change set names no path to compare, so it invalidates the preview by itself.
    // Otherwise only foreign paths count: changed {a, b} with own {a} leaves {b} for
    // touchesPreview(), while changed {a} leaves nothing and is passed over.
    if (changed.empty() || (!foreign.empty() && touchesPreview(foreign))) {
      invalidate();
      break;
    }
  }
}

}  // namespace corvane
