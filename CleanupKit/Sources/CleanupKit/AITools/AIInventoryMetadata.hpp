// The context of one conversation or worktree inventory scan of a home folder: every listing,
// folder test and file capture of the scan goes through it. Folders are reached one component at
// a time from "/" without following any link and checked against identity snapshots, so a link
// planted on a path or a folder swapped during the scan makes the access fail instead of leading
// the scan elsewhere. Failures never throw: they give an empty answer and, where worth telling,
// an issue code. One scan, one thread at a time; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AIInventoryScanLimits.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

class AIInventoryMetadata {
 public:
  using CancellationPoll = std::function<bool()>;

  // The issue codes the context records; the worktree inventory reports them with
  // "conversation_" replaced by "worktree_".
  static constexpr std::string_view cancelledIssue = "conversation_scan_cancelled";
  static constexpr std::string_view partialIssue = "conversation_scan_partial";
  static constexpr std::string_view inaccessibleIssue = "conversation_scan_inaccessible";

  // Starts the scan's clock (`clock`, the system's when absent). Never fails: a home that is not
  // absolute, holds a NUL byte or a ".." component, or cannot be opened as a folder without
  // following a link shows as `validHome` false. An absent `isCancelled` never cancels.
  AIInventoryMetadata(std::string_view home, AIInventoryScanLimits limits,
                      CancellationPoll isCancelled, std::shared_ptr<const Clock> clock = nullptr);

  // The given home, standardised.
  [[nodiscard]] const std::string& home() const { return home_; }
  [[nodiscard]] bool validHome() const { return validHome_; }
  // The codes recorded so far, each once.
  [[nodiscard]] const std::set<std::string>& issues() const { return issues_; }

  // True when the scan must not go on: cancelled ("conversation_scan_cancelled"), or the entry,
  // file or time budget used up ("conversation_scan_partial").
  [[nodiscard]] bool stopped();

  // The paths (`path`, "/" and the name) of the folder's entries without "." and "..", sorted by
  // their canonically composed bytes. Empty once stopped, for a missing path, a link or another
  // non-folder (no issue), and for a folder that cannot be opened along a link-free path, does not
  // match its snapshot or changed while it was listed ("conversation_scan_inaccessible"). A budget
  // reached during the listing keeps the entries read so far, as does a failed read (which is
  // recorded as inaccessible).
  [[nodiscard]] std::vector<std::string> children(std::string_view path);

  // The path is a folder that opens without following a link. A refusal for lack of permission
  // records "conversation_scan_inaccessible". Ignores the budget and answers after a stop.
  [[nodiscard]] bool isDirectory(std::string_view path);

  // The regular file at `path`, reached without links, captured with its allocated size (blocks
  // × 512) and checked against the status read here. Nothing once stopped, for anything else, and
  // when its folder refuses access (which records "conversation_scan_inaccessible").
  [[nodiscard]] std::optional<AIResource> resource(std::string_view path);

  // Adds a code that an inventory's own step found, so later checks of `issues` see it.
  void record(std::string_view issue);

  // The path with the platform's top-level links spelled out. Linux has none, so this is the
  // standardised path: "/tmp" opens as it is.
  [[nodiscard]] static std::string canonicalPath(std::string_view path);

  // Opens the folder at `path` component by component from "/", read-only and never following a
  // link. A path that is not absolute, holds a NUL byte or a ".." component fails without an
  // error number; any other failure carries the failed open's error number.
  [[nodiscard]] static UninstallFileBoundary::Outcome<UniqueFd> directoryFD(std::string_view path);

 private:
  [[nodiscard]] bool budgetUsedUp() const;
  [[nodiscard]] bool cancelled() const { return isCancelled_ && isCancelled_(); }
  void recordWhenRefused(const UninstallFileBoundary::Failure& failure);

  std::string home_;
  bool validHome_ = false;
  std::set<std::string> issues_;
  AIInventoryScanLimits limits_;
  CancellationPoll isCancelled_;
  std::shared_ptr<const Clock> clock_;
  Clock::Instant started_;
  std::int64_t entries_ = 0;
  std::int64_t files_ = 0;
};

}  // namespace corvane
