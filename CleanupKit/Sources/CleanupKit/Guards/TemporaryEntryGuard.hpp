// Keeps live entries of the shared temporary folders (/tmp, /var/tmp and the user's own) out of
// a cleanup. Such a folder holds the working trees of running programs next to real leftovers,
// and age alone cannot tell them apart: an entry is offered only when it belongs to this user,
// nothing in it changed for a day, and no running program holds it open, maps it or works in it
// (sockets and pipes are left out before they get here). The process table is read once per
// guard, on the first entry that gets that far (or handed in by a caller that read it earlier),
// so a scan step pays for one reading however many entries it judges.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

class TemporaryEntryGuard {
 public:
  // How long an entry must have stayed unchanged: modification, status change and, except for
  // folders, access times.
  static constexpr std::chrono::hours quietPeriod{24};

  enum class Verdict {
    offer,
    // Another user's entry.
    notOurs,
    // Something in it changed within the quiet period.
    changedRecently,
    // A running program holds it open, maps it or works in it.
    held,
    // It could not all be examined, or the process table could not be read.
    unknown,
  };

  struct Settings {
    std::string procRoot = "/proc";
    // What the processes hold in the guard's folders, when the caller reads it itself (asked once,
    // on the first entry that needs it); else it is read from `procRoot`. Nothing: the table
    // could not be read.
    std::function<std::optional<ProcessHoldings>()> holdings;
    // The user whose entries may be offered.
    uid_t user = 0;
    // Now, on the wall clock.
    std::chrono::system_clock::time_point now;
    // How much of a folder is examined for recent changes.
    DiskScanBudget budget{50'000, 64, 2.0};
    std::function<bool()> isCancelled;
  };

  // The shared temporary folders of `context` as the junk scan lists them, in order: "/tmp",
  // "/var/tmp" (both under its system root) and its temporary folder.
  [[nodiscard]] static std::vector<std::string> folders(const PlatformContext& context);

  // Judges entries of `folders` (each in resolved form, as the kernel names paths).
  TemporaryEntryGuard(std::vector<std::string> folders, Settings settings);

  // The verdict on `path`, an entry of one of the folders; its resolved form is `resolved`.
  [[nodiscard]] Verdict judge(const std::string& path, std::string_view resolved);

  // Only the process table's part of `judge`: `held`, `unknown` when the table cannot be read,
  // else `offer`.
  [[nodiscard]] Verdict holdingVerdict(std::string_view resolved);

 private:
  std::vector<std::string> folders_;
  Settings settings_;
  // Read on first use; an inner nothing when the table could not be read.
  std::optional<std::optional<ProcessHoldings>> holdings_;
};

}  // namespace corvane
