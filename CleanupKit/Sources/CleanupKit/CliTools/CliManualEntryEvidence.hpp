// The identity evidence of one hand-installed command entry (a file or a link in a personal
// command folder, or the file it points to), taken when the entry is found and taken again before
// anything acts on it: an entry that changed in any way no longer counts as the tool's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>

namespace corvane {

struct CliManualEntryEvidence {
  // The entry and its folder as the file boundary recorded them (a link recorded as the link).
  UninstallFileBoundary::Snapshot source;
  // The entry's path with every link resolved.
  std::string resolvedPath;
  // lstat values: for a link, those of the link itself.
  std::int64_t size = 0;
  std::uint16_t permissions = 0;  // st_mode & 07777
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const CliManualEntryEvidence&, const CliManualEntryEvidence&) = default;

  // The evidence of the entry at `path`; nothing when it is not a regular file or a symbolic link
  // of the current user, or when it changed while it was being read.
  [[nodiscard]] static std::optional<CliManualEntryEvidence> capture(std::string_view path);

  // A fresh capture of `source.path` equals this record in every field: same entry and folder,
  // same link destination, size, permission bits and modification time to the nanosecond.
  [[nodiscard]] bool stillMatches() const;
};

}  // namespace corvane

template <>
struct std::hash<corvane::CliManualEntryEvidence> {
  std::size_t operator()(const corvane::CliManualEntryEvidence& evidence) const noexcept;
};
