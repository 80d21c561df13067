// What the cleanup page shows, decided from the cleanup service's published state: which content
// fills the scan workbench, how a confirmed selection splits into items moved to the Trash and
// items removed for good, and the figures of the summary after a cleanup. Pure; main thread only
// because the service lives there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupFailure.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane::CleanupPageRules {

// The content of the scan workbench, in the order in which the page decides it.
enum class Content { scanning, cleaning, done, failed, rescan, preview, stopped, idle };

[[nodiscard]] Content content(const CleanupService& service);

// The action bar under the workbench: a fresh preview with a selection.
[[nodiscard]] bool showsActionBar(const CleanupService& service);

// The selection as the confirmation sheet lists it. Items of risk skip are in neither list;
// selected Trash items are permanent, every other selected item goes to the Trash.
struct Confirmation {
  std::vector<CleanableItem> revocableItems;
  std::vector<CleanableItem> permanentItems;
  // Each item's preview paths, concatenated in item order.
  std::vector<std::string> revocablePaths;
  std::vector<std::string> permanentPaths;

  [[nodiscard]] std::uint64_t revocableBytes() const;
  [[nodiscard]] std::uint64_t permanentBytes() const;
  // "cleanup.confirm.trash_title", ".empty_title" or ".mixed_title".
  [[nodiscard]] std::string titleKey() const;
  // "cleanup.confirm.trash_action", ".empty_action" or ".mixed_action".
  [[nodiscard]] std::string actionKey() const;
  [[nodiscard]] bool canConfirm() const {
    return !revocableItems.empty() || !permanentItems.empty();
  }
};

[[nodiscard]] Confirmation confirmation(const CleanupService& service);

// Whether cleaning the selection would remove something for good.
[[nodiscard]] bool selectedIncludesTrashEmpty(const CleanupService& service);

// The summary after a Trash run, from the done phase's payload and the service's last result.
struct DoneSummary {
  struct FailureGroup {
    CleanupFailureKind kind = CleanupFailureKind::unknown;
    std::vector<CleanupFailure> failures;
  };

  std::uint64_t freed = 0;
  std::uint64_t moved = 0;
  std::int64_t succeeded = 0;
  std::int64_t failureCount = 0;
  bool canReview = false;
  // "cleanup.done.title", ".partial" or ".incomplete".
  std::string titleKey;
  // The summary line's format key ("cleanup.done.compact_*"), or "cleanup.none" when nothing was
  // cleaned and nothing failed, or empty when no line is shown.
  std::string summaryKey;
  // Failures by kind in the kind's declaration order; kinds without failures left out.
  std::vector<FailureGroup> failureGroups;
  std::vector<std::string> errors;
};

[[nodiscard]] DoneSummary doneSummary(const CleanupPhase::Done& done,
                                      const std::optional<CleanupResult>& lastResult,
                                      bool hasGroups);

// The format key of the summary line for freed and moved bytes (count first, then the byte
// texts that are above zero, freed before moved).
[[nodiscard]] std::string completionSummaryKey(std::uint64_t freed, std::uint64_t moved);

// Whether the step list shows the stage of `category`. Xcode's data and the original platform's
// wallpaper downloads cannot exist on this desktop, so their stages are listed only once they
// found something (or could not finish), as controls for a facility this platform lacks are left
// out; every other stage always is. `stage` is the journey's, absent before a scan.
[[nodiscard]] bool listsStage(CleanupCategory category,
                              const std::optional<ScanJourney::Stage>& stage);

}  // namespace corvane::CleanupPageRules

namespace corvane {

template <>
struct RawValues<CleanupPageRules::Content> {
  static constexpr std::array<std::string_view, 8> values = {
      "scanning", "cleaning", "done", "failed", "rescan", "preview", "stopped", "idle"};
};

}  // namespace corvane
