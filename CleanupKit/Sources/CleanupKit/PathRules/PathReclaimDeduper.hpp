// Reduces a cleanup selection to the outermost locations, so that nothing is moved twice, and
// defines the one key under which every execution unit is compared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::PathReclaimDeduper {

// The key of the location that a move of `path` acts on. A path that is itself a symbolic link
// is moved as the link, so it is keyed as its resolved folder plus its own name; any other path
// by its resolved form (`PathGate::normalize`). A link and its target are therefore two units.
// Every place that compares execution units (de-duplication, preview index, execution) uses it.
[[nodiscard]] std::string unitKey(std::string_view path);

// The keys of `paths` without duplicates and without every key that lies under another one, in
// component order: component lists compared one whole component at a time, so a folder is
// directly followed by its contents ("/a", "/a/c", "/a b"). "/" absorbs every other path.
[[nodiscard]] std::vector<std::string> nonOverlappingPaths(const std::vector<std::string>& paths);

}  // namespace corvane::PathReclaimDeduper
