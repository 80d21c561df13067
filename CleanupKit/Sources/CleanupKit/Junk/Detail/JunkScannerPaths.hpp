// Name and path helpers of the junk scanner's shared operations.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::Detail {

// The owning application of an entry name: the last non-empty piece of a reverse-domain name
// ("com.", "org.", "net."), nothing when it has none; any other name itself.
[[nodiscard]] std::optional<std::string> friendlyAppName(std::string_view name);

// True when `resolved`, a path whose links are already resolved, equals one of `roots` or lies
// under one; the roots are compared as given (callers resolve them beforehand).
[[nodiscard]] bool isUnderAnyExcluded(std::string_view resolved,
                                      const std::set<std::string>& roots);

}  // namespace corvane::Detail
