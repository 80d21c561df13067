// The pieces the AI tool cleanup scanner's steps share: the measurement of a folder with its
// metadata digest, the capture of a measured resource, the scan's memo of tool activity and the
// candidates of one versioned program.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>

namespace corvane::AIToolCleanupScanner::Detail {

// Between a tool's name and what of it a title names: a space, U+00B7 MIDDLE DOT and a space.
inline constexpr std::string_view titleSeparator = " · ";

// The metadata key of the measured digest.
inline constexpr std::string_view metadataDigestKey = "metadataSHA256";

struct Measurement {
  // Allocated bytes of the tree as the size sum counted them; a lower bound when incomplete.
  std::uint64_t bytes = 0;
  // SHA-256 over the tree's record lines in path order, 64 lowercase hexadecimal digits.
  std::string digest;
  bool isComplete = false;
};

// Measures the physical file or tree at `path`: its size (5,000 entries, depth 64, 0.5 s) and the
// digest of one record line per entry examined by a second walk within the same limits. Nothing
// when the path is not physical or cannot be examined. Limits, cancellation, entries that cannot
// be read, changed folders and other volumes leave it incomplete.
[[nodiscard]] std::optional<Measurement> measure(std::string_view path,
                                                 const CancellationPoll& isCancelled);

// One entry's record line: path|device|inode|mode|owner|size|mtime s:ns|ctime s:ns and a line
// feed, every number in decimal.
[[nodiscard]] std::string recordLine(std::string_view path, const struct stat& status);

struct MeasuredResource {
  AIResource resource;
  Measurement measurement;
};

// The physical item at `path`, measured and captured with the measured bytes, when it belongs to
// the current user; nothing otherwise.
[[nodiscard]] std::optional<MeasuredResource> measuredResource(std::string_view path,
                                                               const CancellationPoll& isCancelled);

// What each tool is doing, probed at most once per scan.
class ActivityMemo {
 public:
  explicit ActivityMemo(AIToolCleanupGuard::ProcessState probe) : probe_(std::move(probe)) {}

  [[nodiscard]] AIToolCleanupActivity of(AITool tool);

 private:
  AIToolCleanupGuard::ProcessState probe_;
  std::map<AITool, AIToolCleanupActivity> answers_;
};

// The candidates of one versioned program for its tool's `activity`, in version order; the one
// partial candidate when its folder cannot be listed completely; none when it is not physical.
[[nodiscard]] std::vector<AICleanupCandidate> versionCandidates(
    const VersionTarget& target, AIToolCleanupActivity activity,
    const CancellationPoll& isCancelled);

}  // namespace corvane::AIToolCleanupScanner::Detail
