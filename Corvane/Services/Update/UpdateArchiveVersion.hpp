// The version an unpacked update carries inside its signed archive: the first release of its
// AppStream metadata, which `cmake --install` writes with the program. The feed's version is
// not signed, so an older signed archive could otherwise be offered as a newer release.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::UpdateArchiveVersion {

// Where the metadata lies in an install folder.
inline constexpr std::string_view metadataPath = "share/metainfo/zir.oruziru.rod.metainfo.xml";

// The version of the first release of `installTree`'s metadata; nothing when the file is missing,
// not a regular file, too large or names no release.
[[nodiscard]] std::optional<std::string> read(const std::string& installTree);

// The unpacked update at `installTree` is the release the feed offered as `offeredVersion` and
// newer than the running `currentVersion`.
[[nodiscard]] bool mayReplace(const std::string& installTree, std::string_view offeredVersion,
                              std::string_view currentVersion);

}  // namespace corvane::UpdateArchiveVersion
