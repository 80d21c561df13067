// The orders of the software lists and what counts as a known size, shared by the software
// service, its assistant context and its scan dump. Every sort is stable.
#pragma once

#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Uninstall/SoftwareSort.hpp>

namespace corvane::Detail {

// The application's size is known, wholly or as a lower bound (`measured` or `partial`).
[[nodiscard]] bool hasKnownSize(const InstalledApp& app);

// Larger totals first; equal totals keep their order.
[[nodiscard]] std::vector<InstalledApp> largestFirst(std::vector<InstalledApp> apps);

// `sizeDesc`: larger totals first, equal totals by path in file-browser order (digit runs by
// value). `nameAsc`: by name in the user's locale ignoring case, equal names kept in order.
[[nodiscard]] std::vector<InstalledApp> sortedApps(std::vector<InstalledApp> apps,
                                                   SoftwareSort sort);

// `sizeDesc`: larger totals first, equal totals kept in order. `nameAsc`: by display name in the
// user's locale ignoring case.
[[nodiscard]] std::vector<CliTool> sortedTools(std::vector<CliTool> tools, SoftwareSort sort);

}  // namespace corvane::Detail
