// The folders under the home folder where known applications and model runtimes keep large
// data. Anything inside them belongs to the large app-data inventory; the path gate and the
// large-file scanner leave it alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::AppDataLocations {

// The thirteen folders, each the context's home folder followed by a fixed suffix, built afresh
// on every call.
[[nodiscard]] std::vector<std::string> allowedRoots(const PlatformContext& context);

// The canonical form of `path`, the form every comparison here uses: standardised with its
// symbolic links resolved, also along the part that exists when its end does not.
[[nodiscard]] std::string normalize(std::string_view path);

// The canonical form of `path` equals the canonical form of an allowed root or lies inside it.
// Exact case; a sibling that merely begins with a root's name is outside.
[[nodiscard]] bool isUnderAllowedRoot(std::string_view path, const PlatformContext& context);

}  // namespace corvane::AppDataLocations
