// The capabilities the helper's service unit leaves the root helper (its CapabilityBoundingSet=),
// so a test can run the daemon with just those and see that they serve a move.
#pragma once

#include <string>
#include <vector>

namespace corvane::testing {

// The names on the unit template's CapabilityBoundingSet= line ("CAP_CHOWN", ...); empty when it
// has none.
[[nodiscard]] std::vector<std::string> serviceCapabilities();

// Leaves the calling process (root) only `names`, as systemd starts a root service with that
// bounding set: dropped from the bounding set and from its own sets. An empty text, or what failed
// (a name this kernel does not know among them).
[[nodiscard]] std::string keepOnlyCapabilities(const std::vector<std::string>& names);

}  // namespace corvane::testing
