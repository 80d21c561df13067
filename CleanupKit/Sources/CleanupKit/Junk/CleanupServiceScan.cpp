// The life of a scan: starting it, forwarding the scanner's groups and progress to the main
// thread, preparing the preview off it, and publishing the preview when the scan is still the
// current one.
#include <utility>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Junk/JunkScanCategories.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {
namespace {

const std::string preparingToken = "preparing";

// Stages are named by the raw values of the categories, which lets startScan turn completed stage
// names back into categories when it resumes.
std::vector<std::string> journeyStageIDs() {
  std::vector<std::string> ids;
  for (const CleanupCategory category : cleanupScanCategories) {
    ids.emplace_back(rawValue(category));
  }
  return ids;
}

// The first non-empty part of a progress token split once at "|": the category of a detail.
std::string_view tokenHead(std::string_view hint) {
  // Leading bars are dropped first: "||a|b" gives "a", "a" gives itself, and "||" gives an empty
  // view. The result points into the caller's string and must not outlive it.
  const std::size_t start = hint.find_first_not_of('|');
  if (start == std::string_view::npos) {
    return {};
  }
  hint.remove_prefix(start);
  return hint.substr(0, hint.find('|'));
}

std::uint64_t itemBytes(const CleanupCategoryGroup& group) {
  std::uint64_t bytes = 0;
  for (const CleanableItem& item : group.items) {
    bytes += item.bytes;
  }
  return bytes;
}

}  // namespace

// What the scan thread needs, taken on the main thread when the scan starts.
struct CleanupService::ScanRun {
  ScanFunction scan;
  MainThreadHandle main;
  // Sent along with each report, so the main thread can tell this scan's results from those of a
  // later one.
  std::int64_t generation = 0;
  // Groups received before a stopped scan, empty unless this one resumes it; skipping names the
  // categories that scan had completed.
  std::vector<CleanupCategoryGroup> carried;
  std::set<CleanupCategory> skipping;
  CleanupPreviewIndex::SelectionIdentities preserving;
  Completion completion;
};

// Collects the recorded identities of the selected, still selectable items, for prepare to carry
// the selection into the next preview. Items without a recorded identity are left out.
CleanupPreviewIndex::SelectionIdentities CleanupService::selectedIdentities() const {
  CleanupPreviewIndex::SelectionIdentities identities;
  for (const CleanupCategoryGroup& group : groups_) {
    for (const CleanableItem& item : group.items) {
      if (!selection_.contains(item.id) || !CleanupSelection::isSelectable(item)) {
        continue;
      }
      if (const auto found = previewIndex_.identities().find(item.id);
          found != previewIndex_.identities().end()) {
        identities.insert(found->second);
      }
    }
  }
  return identities;
}

// Returns false just when a destructive operation is busy; true means a fresh preview is reused or
// a scan was started. In the first two cases the completion runs before this returns.
bool CleanupService::startScan(ScanOptions options, Completion completion) {
  if (isDestructiveBusy()) {
    if (completion) {
      completion();
    }
    return false;
  }
  if (!options.force && hasFreshPreview()) {
    if (completion) {
      completion();
    }
    return true;
  }
  // Has to be read before dropPreview below, while groups, selection and index still describe the
  // old preview.
  CleanupPreviewIndex::SelectionIdentities preserving =
      options.preservingSelection ? selectedIdentities()
                                  : CleanupPreviewIndex::SelectionIdentities();
  // A stop request does not wait for the old task, which may still post reports; the raised
  // generation below makes the service ignore them.
  if (scanTask_) {
    scanTask_->request_stop();
  }
  const std::int64_t generation = ++scanGeneration_;
  activeAIToken_.reset();

  dropPreview(CleanupPhase::Scanning{0, preparingToken});
  setLastScanCompletedAt(std::nullopt);
  setAINarrative(std::nullopt);
  setLastAIError(std::nullopt);
  assign(usedAI_, false, Property::usedAI);
  assign(isAIEnriching_, false, Property::isAIEnriching);
  assign(scanHint_, preparingToken, Property::scanHint);

  // Resuming takes effect just for a stopped journey; otherwise nothing is carried or skipped and
  // the scan starts from the beginning.
  const bool resumes = options.resuming && scanJourney_.status() == ScanJourney::Status::stopped;
  std::vector<CleanupCategoryGroup> carried;
  std::set<CleanupCategory> skipping;
  if (resumes) {
    carried = scanPartialGroups_;
    for (const std::string& id : scanJourney_.completedIDs()) {
      if (const std::optional<CleanupCategory> category = fromRaw<CleanupCategory>(id)) {
        skipping.insert(*category);
      }
    }
  }
  // Seeds the received groups, so a resumed scan shows the carried categories beside the new ones
  // as soon as applyScanGroup publishes again.
  scanPartialGroups_ = carried;
  resourcesChangedDuringScan_.clear();
  updateJourney([&](ScanJourney& journey) {
    journey.begin(journeyStageIDs(), resumes, context_.clock->now());
  });

  ScanRun run{scan_,
              handle(),
              generation,
              std::move(carried),
              std::move(skipping),
              std::move(preserving),
              std::move(completion)};
  scanTask_ = tasks_->start([run = std::move(run)](std::stop_token stop) { runScan(run, stop); });
  return true;
}

// Forces the scan so that a fresh preview does not end it early.
void CleanupService::continueScan(Completion completion) {
  (void)startScan({.force = true, .resuming = true}, std::move(completion));
}

// Runs on the background task and works from the run's own copies; whatever concerns the service
// is posted to the main thread.
void CleanupService::runScan(const ScanRun& run, const std::stop_token& stop) {
  const MainThreadHandle main = run.main;
  const std::int64_t generation = run.generation;
  const GroupCallback onGroup = [main, generation](CleanupCategoryGroup group) {
    main.post([group = std::move(group), generation](CleanupService& service) mutable {
      service.applyScanGroup(std::move(group), generation);
    });
  };
  const ProgressCallback onProgress = [main, generation](double progress, std::string hint) {
    main.post([progress, hint = std::move(hint), generation](CleanupService& service) {
      service.applyScanProgress(progress, hint, generation);
    });
  };

  // The carried groups go in first and the scanner's are appended, so the preview of a resumed
  // scan covers both: 2 carried and 3 newly scanned groups make 5.
  std::vector<CleanupCategoryGroup> merged = run.carried;
  for (CleanupCategoryGroup& group :
       run.scan(JunkScanProfile::cleanupFull, run.skipping, onGroup, onProgress, stop)) {
    merged.push_back(std::move(group));
  }
  std::optional<CleanupPreviewIndex::Prepared> prepared =
      CleanupPreviewIndex::prepare(merged, run.preserving, stop);
  // The completion follows finishScan, so its caller sees the published state. It runs even when
  // finishScan turns the result down.
  main.post([prepared = std::move(prepared), generation, stop,
             completion = run.completion](CleanupService& service) mutable {
    service.finishScan(std::move(prepared), generation, stop);
    if (completion) {
      completion();
    }
  });
}

void CleanupService::finishScan(std::optional<CleanupPreviewIndex::Prepared> prepared,
                                std::int64_t generation, const std::stop_token& stop) {
  // Must return before touching scanTask_: for an outdated generation that member may already hold
  // the newer scan's task.
  if (!prepared || generation != scanGeneration_ || isDestructiveBusy() || stop.stop_requested()) {
    return;
  }
  scanTask_.reset();
  // A resource reported changed during the scan may have been read before the change, so the
  // result is not published. The phase becomes Preview first, the phase in which discardPreview is
  // called elsewhere too.
  if (prepared->index.overlapsResources(resourcesChangedDuringScan_)) {
    setPhase(CleanupPhase::Preview{});
    discardPreview(CleanupPreparationFailure::changedTargets);
    return;
  }
  resourcesChangedDuringScan_.clear();
  // Index and groups are both replaced before refreshByteSummaries, which takes the selection from
  // the groups and the byte counts from the index.
  previewIndex_ = std::move(prepared->index);
  setGroups(std::move(prepared->groups));
  refreshByteSummaries();
  setPhase(CleanupPhase::Preview{});

  bool anyPartial = false;
  updateJourney([&](ScanJourney& journey) {
    // Goes through the full category list, not just the groups, so that a category without a group
    // is also completed, with zero items and bytes.
    for (const CleanupCategory category : cleanupScanCategories) {
      const auto group = std::find_if(
          groups_.begin(), groups_.end(),
          [&](const CleanupCategoryGroup& candidate) { return candidate.id() == category; });
      if (group == groups_.end()) {
        journey.complete(rawValue(category), 0, 0, false);
      } else {
        journey.complete(rawValue(category), static_cast<std::int64_t>(group->items.size()),
                         itemBytes(*group), group->isPartial);
      }
    }
    for (const CleanupCategoryGroup& group : groups_) {
      anyPartial = anyPartial || group.isPartial;
    }
    // A single partial group makes the whole journey finish as partial.
    journey.finish(anyPartial);
  });
  setLastScanCompletedAt(context_.clock->now());
  scanStore_.save(groups_, cachedSelectedBytes_, selection_.count(), std::nullopt, false,
                  std::nullopt);
}

// Besides the generation it requires the Scanning phase, so a late report cannot replace a
// published preview with partial groups.
bool CleanupService::acceptsScanReport(std::int64_t generation) const {
  return generation == scanGeneration_ && phase_.as<CleanupPhase::Scanning>() != nullptr &&
         !isDestructiveBusy();
}

void CleanupService::applyScanGroup(CleanupCategoryGroup group, std::int64_t generation) {
  if (!acceptsScanReport(generation)) {
    return;
  }
  // Category, count, bytes and partial flag are read now because the group is moved away before
  // the journey needs them.
  const CleanupCategory category = group.id();
  const auto count = static_cast<std::int64_t>(group.items.size());
  const std::uint64_t bytes = itemBytes(group);
  const bool partial = group.isPartial;
  // A category reported again replaces its earlier group, so its items are not listed twice.
  std::erase_if(scanPartialGroups_,
                [&](const CleanupCategoryGroup& received) { return received.id() == category; });
  scanPartialGroups_.push_back(std::move(group));
  // Empty groups stay in scanPartialGroups_ but are hidden, unless partial: the page can then
  // still tell that the category was not fully read.
  std::vector<CleanupCategoryGroup> visible;
  for (const CleanupCategoryGroup& received : scanPartialGroups_) {
    if (!received.items.empty() || received.isPartial) {
      visible.push_back(received);
    }
  }
  setGroups(std::move(visible));
  updateJourney(
      [&](ScanJourney& journey) { journey.complete(rawValue(category), count, bytes, partial); });
}

void CleanupService::applyScanProgress(double progress, const std::string& hint,
                                       std::int64_t generation) {
  if (!acceptsScanReport(generation)) {
    return;
  }
  const CleanupPhase next = CleanupPhase::Scanning{progress, hint};
  if (phase_ != next) {
    setPhase(next);
  }
  if (scanHint_ != hint) {
    assign(scanHint_, hint, Property::scanHint);
  }
  // A hint "x|y" starts stage x when x is a category's raw value; other hints leave the journey as
  // it is.
  if (const auto category = fromRaw<CleanupCategory>(tokenHead(hint))) {
    updateJourney([&](ScanJourney& journey) { journey.start(rawValue(*category)); });
  }
}

}  // namespace corvane
