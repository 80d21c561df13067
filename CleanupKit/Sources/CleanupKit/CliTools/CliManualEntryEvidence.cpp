/*
 * Builds the identity record of one command entry from two looks at the same path and keeps it
 * only if they agree. The file boundary's snapshot comes first, then an lstat supplies size, mode
 * and times, and the snapshot is validated last. Matching later repeats that whole capture and
 * compares the results, so nothing is remembered between calls.
 */
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/CliTools/CliManualEntryEvidence.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Hashing.hpp>

namespace corvane {

std::optional<CliManualEntryEvidence> CliManualEntryEvidence::capture(std::string_view path) {
  const UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> snapshot =
      UninstallFileBoundary::snapshot(path);
  if (!snapshot) {
    return std::nullopt;
  }
  const UninstallFileBoundary::Identity& item = snapshot->item;
  // getuid gives the real user, so the owner must be the user who started the process even if the
  // effective user differs.
  if (item.owner != ::getuid() || (item.kind != S_IFREG && item.kind != S_IFLNK)) {
    return std::nullopt;
  }
  const std::string entryPath(path);
  struct stat status {};
  if (::lstat(entryPath.c_str(), &status) != 0) {
    return std::nullopt;
  }
  // Catches an entry replaced between the two reads; otherwise the new file's size and times would
  // be stored beside the old file's identity.
  if (UninstallFileBoundary::Identity::of(status) != item) {
    return std::nullopt;
  }
  // The lstat above went through the path again; only a still valid snapshot ties it to the
  // descriptor-based record.
  if (!UninstallFileBoundary::validate(*snapshot)) {
    return std::nullopt;
  }
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: mode
  // 0100755 is stored as 0755.
  return CliManualEntryEvidence{*snapshot,
                                PathGate::normalize(entryPath),
                                static_cast<std::int64_t>(status.st_size),
                                static_cast<std::uint16_t>(status.st_mode & 07777),
                                static_cast<std::int64_t>(status.st_mtim.tv_sec),
                                static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

bool CliManualEntryEvidence::stillMatches() const {
  // A capture that fails, for instance because the entry is gone, counts as no match.
  const std::optional<CliManualEntryEvidence> fresh = capture(source.path);
  return fresh && *fresh == *this;
}

}  // namespace corvane

std::size_t std::hash<corvane::CliManualEntryEvidence>::operator()(
    const corvane::CliManualEntryEvidence& evidence) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, evidence.source);
  corvane::hashCombine(seed, evidence.resolvedPath);
  corvane::hashCombine(seed, evidence.size);
  corvane::hashCombine(seed, evidence.permissions);
  corvane::hashCombine(seed, evidence.modifiedSeconds);
  corvane::hashCombine(seed, evidence.modifiedNanoseconds);
  return seed;
}
