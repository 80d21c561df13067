// The staged scan: five inventories and a final activity check, each result merged on the main
// thread while the scan's generation is current; a stopped scan resumes at its first unfinished
// stage.
#include <algorithm>
#include <utility>

#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane {
namespace {

// Runs the scan as a chain of stages, one at a time. startScan() takes a new generation and posts
// the first runStage(); each stage works in the background, posts its result back, and the merge
// calls runStage() for the next index until completeScan() opens the preview. The token handed
// along the chain is checked before a result is merged, so one from a replaced or stopped scan is
// dropped. The order of these values must match scanStageIDs(), because a stage's index is cast
// straight to this type.
enum class Stage { appData, cliData, conversations, models, worktrees, verify };

using Work = std::function<AICleanupInventory(const AIToolCleanupService::CancellationPoll&)>;

}  // namespace

bool AIToolCleanupService::isCurrentScan(std::int64_t token) const {
  // All three parts are needed: the generation rules out a replaced scan, the stop request a
  // cancelled one, and the empty task_ one that has already completed.
  return generation_ == token && task_.has_value() && !task_->stop_requested();
}

Clock::WallTime AIToolCleanupService::scanNow() const {
  // Stages share the journey's start time where it has one, so ages do not depend on how long
  // earlier stages took.
  return scanJourney_.startedAt().value_or(now());
}

void AIToolCleanupService::startScan(bool resuming) {
  if (phase_ == Phase::cleaning) {
    return;
  }
  // Read before cancelScan(), so the decision rests on the status the previous scan left behind.
  // Asking to resume a journey that is not stopped gives a fresh scan.
  const bool resume = resuming && scanJourney_.status() == ScanJourney::Status::stopped;
  cancelScan();
  const std::int64_t token = ++generation_;
  // A resumed scan keeps the candidates and issues already merged, because runStage() skips the
  // completed stages and would not collect them again.
  if (!resume) {
    candidates_.clear();
    assign(groups_, {}, Property::groups);
    assign(issues_, {}, Property::issues);
    scanDate_.reset();
    assign(cleanedIDs_, {}, Property::cleanedIDs);
  }
  ownMutationPaths_.clear();
  setPhase(Phase::scanning);
  // Stays set until completeScan() clears it, so a scan that ends early leaves nothing that
  // editable() would accept.
  setRequiresRescan(true);
  assign(lastResult_, std::optional<CleanupResult>(), Property::lastResult);
  setSelectedIDs({});
  refreshSelection();
  updateJourney([&](ScanJourney& journey) { journey.begin(scanStageIDs(), resume, now()); });
  task_.emplace();
  handle().post([token](AIToolCleanupService& service) { service.runStage(0, token); });
}

void AIToolCleanupService::runStage(std::size_t index, std::int64_t token) {
  const std::vector<std::string> ids = scanStageIDs();
  const std::set<std::string> completed = scanJourney_.completedIDs();
  // With the first two stages completed, a resumed scan starts here at index 0 and moves on to
  // index 2. If every stage is complete, it goes straight to completeScan().
  while (index < ids.size() && completed.contains(ids[index])) {
    ++index;
  }
  if (index == ids.size()) {
    completeScan(token);
    return;
  }
  if (!isCurrentScan(token)) {
    return;
  }
  assign(scanHint_, ids[index], Property::scanHint);
  const auto stage = static_cast<Stage>(index);
  // These two are marked started here because they work outside a permit first or throughout: one
  // refreshes the tool list, the other probes. The remaining stages are marked once their permit
  // is granted, so waiting for it does not show as started.
  if (stage == Stage::verify || stage == Stage::cliData) {
    updateJourney([&](ScanJourney& journey) { journey.start(ids[index]); });
  }
  if (stage == Stage::verify) {
    runVerifyStage(index, token);
  } else if (stage == Stage::cliData) {
    // The refresh must finish before runSectionStage() reads cliTools(), or the stage would use
    // the old list. The scan may have been stopped meanwhile, so the token is checked again after
    // the post.
    collaborators_.refreshCLI([main = handle(), index, token] {
      main.post([index, token](AIToolCleanupService& service) {
        if (service.isCurrentScan(token)) {
          service.runSectionStage(index, token);
        }
      });
    });
  } else {
    runSectionStage(index, token);
  }
}

void AIToolCleanupService::runSectionStage(std::size_t index, std::int64_t token) {
  const std::vector<CliTool> tools = collaborators_.cliTools();
  const Clock::WallTime scanTime = scanNow();
  const std::string& home = collaborators_.home;
  Work work;
  switch (static_cast<Stage>(index)) {
    case Stage::appData:
    case Stage::cliData: {
      const bool cli = static_cast<Stage>(index) == Stage::cliData;
      // Everything is captured by value because the work runs on a background task, apart from the
      // service's own members.
      work = [scan = collaborators_.scanSection, home, tools, scanTime, cli](const auto& poll) {
        AICleanupInventory inventory = scan(
            home, tools, scanTime, cli ? AIDataSection::cliData : AIDataSection::appData, poll);
        // The installed tools join the inventory of this stage, so they are merged, counted and
        // checked for repeated ids like scanned candidates.
        if (cli) {
          for (AICleanupCandidate& candidate : toolCandidates(tools)) {
            inventory.candidates.push_back(std::move(candidate));
          }
        }
        return inventory;
      };
      break;
    }
    case Stage::conversations:
      work = [scan = collaborators_.scanConversations, home, scanTime](const auto& poll) {
        return scan(home, scanTime, poll);
      };
      break;
    case Stage::models:
      work = [scan = collaborators_.scanModels, home, scanTime](const auto& poll) {
        return scan(home, scanTime, poll);
      };
      break;
    // Only worktrees arrive here, since runStage() sends verify to runVerifyStage().
    default:
      work = [scan = collaborators_.scanWorktrees, home, scanTime](const auto& poll) {
        return scan(home, scanTime, poll);
      };
      break;
  }
  const std::string id = scanStageIDs()[index];
  tasks_->start([work = std::move(work), permits = collaborators_.permits, main = handle(),
                 cancel = task_->get_token(), id, index, token](std::stop_token stop) {
    // Either the scan's own token or the background task's can stop the work. The references stay
    // valid because the poll is used only while this task's function is running.
    const CancellationPoll poll = [&] { return cancel.stop_requested() || stop.stop_requested(); };
    std::optional<AICleanupInventory> inventory =
        permits->withPermit(false, cancel, [&]() -> AICleanupInventory {
          main.post([id, token](AIToolCleanupService& service) {
            if (service.generation_ == token && service.phase_ == Phase::scanning) {
              service.updateJourney([&](ScanJourney& journey) { journey.start(id); });
            }
          });
          return work(poll);
        });
    // With no inventory, or after a stop request, nothing is posted: the stage stays incomplete
    // and the chain ends here.
    if (!inventory || stop.stop_requested()) {
      return;
    }
    main.post([inventory = std::move(*inventory), index, token](AIToolCleanupService& service) {
      service.mergeStage(index, token, inventory);
    });
  });
}

void AIToolCleanupService::mergeStage(std::size_t index, std::int64_t token,
                                      AICleanupInventory inventory) {
  if (!isCurrentScan(token)) {
    return;
  }
  std::set<std::string> known;
  for (const AICleanupCandidate& candidate : candidates_) {
    known.insert(candidate.id);
  }
  std::vector<AIResource> resources;
  // Resources are copied before the candidate is moved away. The first candidate with an id wins;
  // a later one is not added to the list, yet its resources and its place in the count still go
  // into this stage's journey figures.
  for (AICleanupCandidate& candidate : inventory.candidates) {
    resources.insert(resources.end(), candidate.resources.begin(), candidate.resources.end());
    if (known.insert(candidate.id).second) {
      candidates_.push_back(std::move(candidate));
    }
  }
  // Passing through a set removes repeated issues and leaves them sorted, whichever stage reported
  // them.
  std::set<std::string> issues(issues_.begin(), issues_.end());
  issues.insert(inventory.issues.begin(), inventory.issues.end());
  assign(issues_, std::vector<std::string>(issues.begin(), issues.end()), Property::issues);
  const std::string id = scanStageIDs()[index];
  updateJourney([&](ScanJourney& journey) {
    // Moving candidates out does not shrink the inventory's vector, so its size is still the
    // number the stage found.
    journey.complete(id, static_cast<std::int64_t>(inventory.candidates.size()),
                     AIResourceTotals::bytes(resources), !inventory.issues.empty());
  });
  rebuildGroups();
  runStage(index + 1, token);
}

void AIToolCleanupService::runVerifyStage(std::size_t index, std::int64_t token) {
  // No cancellation reaches a probe that has started; its result is dropped when stale.
  tasks_->start([candidates = candidates_, collaborators = collaborators_, main = handle(), index,
                 token](std::stop_token) mutable {
    std::vector<AICleanupCandidate> probed = probeActivity(std::move(candidates), collaborators);
    main.post([probed = std::move(probed), index, token](AIToolCleanupService& service) {
      if (!service.isCurrentScan(token)) {
        return;
      }
      // The probed copy replaces the whole list. This relies on verify running after the inventory
      // stages, so that no merge adds candidates while the probe works on its copy.
      service.candidates_ = probed;
      const std::string id = scanStageIDs()[index];
      service.updateJourney([&](ScanJourney& journey) {
        journey.complete(id, static_cast<std::int64_t>(probed.size()), std::nullopt, false);
      });
      service.runStage(index + 1, token);
    });
  });
}

void AIToolCleanupService::completeScan(std::int64_t token) {
  if (!isCurrentScan(token)) {
    return;
  }
  // Set before rebuildGroups(), which measures ages from it.
  scanDate_ = scanJourney_.startedAt().value_or(now());
  setRequiresRescan(false);
  setPhase(Phase::preview);
  // From here isCurrentScan() is false for this token, so anything still posted for the scan is
  // ignored. The check at the top must therefore come first.
  task_.reset();
  updateJourney([&](ScanJourney& journey) { journey.finish(!issues_.empty()); });
  rebuildGroups();
  scheduleExpiry();
}

std::vector<AICleanupCandidate> AIToolCleanupService::probeActivity(
    std::vector<AICleanupCandidate> candidates, const Collaborators& collaborators) {
  // Each tool's process state is asked for at most once: ten ready candidates of one tool cost one
  // probe.
  std::map<AITool, AIToolCleanupActivity> memo;
  const std::optional<std::set<std::string>> openFiles = collaborators.captureOpenFilePaths();
  for (AICleanupCandidate& candidate : candidates) {
    if (candidate.state != AICandidateState::ready) {
      continue;
    }
    // These models are judged file by file through open files, not by whether the tool's process
    // is running, so one model can be in use while another stays ready.
    if (candidate.kind == AIDataKind::model && candidate.tool == AITool::ollama) {
      markOpenFiles(candidate, openFiles, collaborators);
      continue;
    }
    auto found = memo.find(candidate.tool);
    if (found == memo.end()) {
      found = memo.emplace(candidate.tool, collaborators.processState(candidate.tool)).first;
    }
    if (found->second == AIToolCleanupActivity::inUse) {
      candidate.state = AICandidateState::inUse;
      candidate.reason = "in_use";
    } else if (found->second == AIToolCleanupActivity::unknown) {
      candidate.state = AICandidateState::unknown;
      candidate.reason = "probe_unknown";
    }
  }
  return candidates;
}

void AIToolCleanupService::markOpenFiles(AICleanupCandidate& candidate,
                                         const std::optional<std::set<std::string>>& openFiles,
                                         const Collaborators& collaborators) {
  bool inUse = false;
  bool unknown = false;
  for (const AIResource& resource : candidate.resources) {
    const AIToolCleanupActivity activity = collaborators.openFileActivity(resource.path, openFiles);
    inUse = inUse || activity == AIToolCleanupActivity::inUse;
    unknown = unknown || activity == AIToolCleanupActivity::unknown;
  }
  // In use outranks unknown: of two resources, one unknown and one in use, the candidate becomes
  // in use. If neither applies, or there are no resources, its state is left as it was.
  if (inUse) {
    candidate.state = AICandidateState::inUse;
    candidate.reason = "open_files";
  } else if (unknown) {
    candidate.state = AICandidateState::unknown;
    candidate.reason = "probe_unknown";
  }
}

}  // namespace corvane
