/*
 * Runs a small state machine: only `begin` enters the running state, and `finish` or `stop` leaves
 * it. In between, `start`, `advance` and `complete` find their stage through `firstStage` and
 * change it in place. The active stage is held by id, not by pointer, so replacing the stage list
 * leaves nothing dangling.
 */
#include <algorithm>

#include <CleanupKit/Model/ScanJourney.hpp>

namespace corvane {
namespace {

std::vector<ScanJourney::Stage> freshStages(const std::vector<std::string>& stageIDs) {
  std::vector<ScanJourney::Stage> stages;
  stages.reserve(stageIDs.size());
  for (const std::string& id : stageIDs) {
    stages.push_back({.id = id});
  }
  return stages;
}

}  // namespace

ScanJourney::ScanJourney(const std::vector<std::string>& stageIDs)
    : stages_(freshStages(stageIDs)) {}

std::set<std::string> ScanJourney::completedIDs() const {
  std::set<std::string> ids;
  for (const Stage& stage : stages_) {
    if (stage.completed) {
      ids.insert(stage.id);
    }
  }
  return ids;
}

void ScanJourney::begin(const std::vector<std::string>& stageIDs, bool resuming,
                        Clock::WallTime now) {
  // The comparison covers length and order too, so "a", "b" matches neither "a" alone nor "b",
  // "a".
  const bool sameStages = std::ranges::equal(
      stages_, stageIDs, [](const Stage& stage, const std::string& id) { return stage.id == id; });
  if (!resuming || !sameStages) {
    stages_ = freshStages(stageIDs);
    startedAt_ = now;
  }
  status_ = Status::running;
  activeID_.reset();
}

void ScanJourney::start(std::string_view id) {
  if (status_ == Status::running && firstStage(id) != nullptr) {
    // Unlike `advance`, this leaves the previously active stage uncompleted.
    activeID_ = std::string(id);
  }
}

void ScanJourney::advance(std::string_view id) {
  if (status_ != Status::running) {
    return;
  }
  // With "a" active, advancing to "b" completes "a"; repeating the call for "b" completes nothing.
  if (activeID_ && *activeID_ != id) {
    if (Stage* active = firstStage(*activeID_)) {
      active->completed = true;
      active->partial = false;
      active->count.reset();
      active->bytes.reset();
    }
    activeID_.reset();
  }
  if (firstStage(id) != nullptr) {
    activeID_ = std::string(id);
  }
}

void ScanJourney::complete(std::string_view id, std::optional<std::int64_t> count,
                           std::optional<std::uint64_t> bytes, bool partial) {
  if (status_ != Status::running) {
    return;
  }
  Stage* stage = firstStage(id);
  if (stage == nullptr) {
    return;
  }
  // The stage need not be active, so results may arrive for another one without disturbing
  // `activeID_`.
  stage->completed = true;
  stage->partial = partial;
  stage->count = count;
  stage->bytes = bytes;
  if (activeID_ == id) {
    activeID_.reset();
  }
}

void ScanJourney::finish(bool partial) {
  if (status_ != Status::running) {
    return;
  }
  activeID_.reset();
  const bool allClean = std::ranges::all_of(
      stages_, [](const Stage& stage) { return stage.completed && !stage.partial; });
  status_ = partial || !allClean ? Status::partial : Status::complete;
}

void ScanJourney::stop() {
  if (status_ != Status::running) {
    return;
  }
  status_ = Status::stopped;
  // The interrupted stage stays uncompleted, so a resumed run does not find it in
  // `completedIDs()`.
  activeID_.reset();
}

ScanJourney::Stage* ScanJourney::firstStage(std::string_view id) {
  const auto found =
      std::ranges::find_if(stages_, [id](const Stage& stage) { return stage.id == id; });
  // The pointer is valid only until `begin` replaces the stages.
  return found == stages_.end() ? nullptr : &*found;
}

}  // namespace corvane
