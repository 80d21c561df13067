// Helpers shared by the file boundary's snapshot and move steps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>

namespace corvane::UninstallFileBoundary::Detail {

// "uninstall_identity_changed" for `path`, without an errno.
[[nodiscard]] Failure identityChanged(std::string_view path,
                                      std::optional<std::string> operation = std::nullopt);

// `realpath` of `path`; its failure names `path` unresolved ("realpath").
[[nodiscard]] Outcome<std::string> realPath(const std::string& path);

}  // namespace corvane::UninstallFileBoundary::Detail
