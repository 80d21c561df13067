// The cleanup page's decisions over the cleanup service's state.
#include "Views/Cleanup/CleanupPageRules.hpp"

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane::CleanupPageRules {

namespace {

// An empty optional equals neither value, so no failure gives false. The cause noEligibleItems is
// left out as well and does not lead to the rescan content.
bool isStaleCause(std::optional<CleanupPreparationFailure> failure) {
  return failure == CleanupPreparationFailure::expiredPreview ||
         failure == CleanupPreparationFailure::changedTargets;
}

std::uint64_t sumOfBytes(const std::vector<CleanableItem>& items) {
  std::uint64_t total = 0;
  for (const CleanableItem& item : items) {
    total += item.bytes;
  }
  return total;
}

}  // namespace

// The phase decides first. The preparation failure and the journey's status are consulted only
// when none of the five phases tested here is current, so an old failure cannot cover a running
// scan or a finished cleanup.
Content content(const CleanupService& service) {
  const CleanupPhase& phase = service.phase();
  if (phase.as<CleanupPhase::Scanning>() != nullptr) {
    return Content::scanning;
  }
  if (phase.as<CleanupPhase::Cleaning>() != nullptr) {
    return Content::cleaning;
  }
  if (phase.as<CleanupPhase::Done>() != nullptr) {
    return Content::done;
  }
  if (phase.as<CleanupPhase::Failed>() != nullptr) {
    return Content::failed;
  }
  if (phase.as<CleanupPhase::Preview>() != nullptr) {
    return service.hasStalePreview() ? Content::rescan : Content::preview;
  }
  // Tested before the stopped journey, so when both hold, the page asks for a new scan.
  if (isStaleCause(service.preparationFailure())) {
    return Content::rescan;
  }
  if (service.scanJourney().status() == ScanJourney::Status::stopped) {
    return Content::stopped;
  }
  return Content::idle;
}

bool showsActionBar(const CleanupService& service) {
  return service.phase().as<CleanupPhase::Preview>() != nullptr && service.hasFreshPreview() &&
         service.selectedCount() > 0;
}

std::uint64_t Confirmation::revocableBytes() const {
  return sumOfBytes(revocableItems);
}

std::uint64_t Confirmation::permanentBytes() const {
  return sumOfBytes(permanentItems);
}

// With both lists empty this still returns the Trash title; canConfirm() is what tells that there
// is nothing to confirm.
std::string Confirmation::titleKey() const {
  if (permanentItems.empty()) {
    return "cleanup.confirm.trash_title";
  }
  return revocableItems.empty() ? "cleanup.confirm.empty_title" : "cleanup.confirm.mixed_title";
}

// Branches exactly as titleKey() does, so the button and the title name the same kind of action;
// keep the two in step.
std::string Confirmation::actionKey() const {
  if (permanentItems.empty()) {
    return "cleanup.confirm.trash_action";
  }
  return revocableItems.empty() ? "cleanup.confirm.empty_action" : "cleanup.confirm.mixed_action";
}

Confirmation confirmation(const CleanupService& service) {
  Confirmation split;
  for (const CleanableItem& item : service.allItems()) {
    // The risk is tested as well as the flag, so a skip item stays out of both lists even when it
    // is marked as selected.
    if (!item.isSelected || item.risk == CleanupRisk::skip) {
      continue;
    }
    const bool permanent = item.category == CleanupCategory::trash;
    auto& paths = permanent ? split.permanentPaths : split.revocablePaths;
    // Paths are flattened into one list per side, so an item with several paths adds several
    // entries and the path lists can be longer than the item lists.
    for (std::string& path : service.previewPaths(item)) {
      paths.push_back(std::move(path));
    }
    (permanent ? split.permanentItems : split.revocableItems).push_back(item);
  }
  return split;
}

bool selectedIncludesTrashEmpty(const CleanupService& service) {
  for (const CleanupCategoryGroup& group : service.groups()) {
    if (group.category != CleanupCategory::trash) {
      continue;
    }
    for (const CleanableItem& item : group.items) {
      if (item.isSelected) {
        return true;
      }
    }
  }
  return false;
}

// The key also fixes which arguments the caller must pass: freed 500 and moved 0 give
// "cleanup.done.compact_freed", which takes the count and the freed text.
std::string completionSummaryKey(std::uint64_t freed, std::uint64_t moved) {
  if (freed > 0) {
    return moved > 0 ? "cleanup.done.compact_mixed" : "cleanup.done.compact_freed";
  }
  return moved > 0 ? "cleanup.done.compact_moved" : "cleanup.done.compact_count";
}

DoneSummary doneSummary(const CleanupPhase::Done& done,
                        const std::optional<CleanupResult>& lastResult, bool hasGroups) {
  DoneSummary summary;
  summary.freed = done.freed;
  summary.errors = done.errors;
  // The moved bytes come only from the last result; without one they are 0, and the mixed and
  // moved summary lines cannot occur.
  summary.moved = lastResult ? lastResult->movedToTrashBytes : 0;
  summary.succeeded =
      lastResult ? static_cast<std::int64_t>(lastResult->succeededPaths.size()) : done.count;
  // Failed paths take precedence over error messages: 2 failed paths and 5 errors give a
  // failureCount of 2. In the fallback to errors, canReview stays false even if groups exist.
  if (lastResult && !lastResult->failedPaths.empty()) {
    summary.failureCount = static_cast<std::int64_t>(lastResult->failedPaths.size());
    summary.canReview = hasGroups;
  } else {
    summary.failureCount = static_cast<std::int64_t>(done.errors.size());
  }
  if (summary.failureCount == 0) {
    summary.titleKey = "cleanup.done.title";
  } else {
    // Four successes with one failure give "partial"; one failure without a success gives
    // "incomplete".
    summary.titleKey = summary.succeeded > 0 ? "cleanup.done.partial" : "cleanup.done.incomplete";
  }
  // With no success but some failures neither branch applies, and the key stays empty so that no
  // summary line is shown.
  if (summary.succeeded >= 1) {
    summary.summaryKey = completionSummaryKey(summary.freed, summary.moved);
  } else if (summary.failureCount == 0) {
    summary.summaryKey = "cleanup.none";
  }
  if (lastResult) {
    // Looping over the kinds outside and the failures inside yields the groups in declaration
    // order and keeps the failures of each group in their original order.
    for (const CleanupFailureKind kind : allCases<CleanupFailureKind>()) {
      DoneSummary::FailureGroup group{kind, {}};
      for (const CleanupFailure& failure : lastResult->failures) {
        if (failure.kind == kind) {
          group.failures.push_back(failure);
        }
      }
      if (!group.failures.empty()) {
        summary.failureGroups.push_back(std::move(group));
      }
    }
  }
  return summary;
}

bool listsStage(CleanupCategory category, const std::optional<ScanJourney::Stage>& stage) {
  if (category != CleanupCategory::xcode && category != CleanupCategory::wallpaper) {
    return true;
  }
  // For these two categories an absent stage gives false and a missing count is taken as 0. A
  // finished stage with count 0 is hidden, while a partial one is listed even without a count.
  return stage && (stage->count.value_or(0) > 0 || stage->partial);
}

}  // namespace corvane::CleanupPageRules
