// Reads a chat line in which the user asks, in Chinese or English, to uninstall one application,
// takes the application's name out of it and ranks the installed applications against that
// name. A table of aliases joins the Chinese and English names of widely used applications, so
// a query in one language also finds a bundle named in the other. Stateless and reentrant.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>

namespace corvane::AppQueryMatcher {

// The 29 alias entries: a key and the names that stand for the same application.
using AliasTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
[[nodiscard]] const AliasTable& aliases();

// The line holds an uninstall verb ("卸载", "remove", ...) and names an application.
[[nodiscard]] bool looksLikeTargetedUninstall(std::string_view text);

// The application name the line names, in its own letter case: the line without politeness
// words, verbs, "app"/"软件" words, quotes and brackets and modal particles (removed wherever
// they occur, also inside a word), white space collapsed. Nothing when less than two characters
// remain or what remains names the machine or its junk ("电脑", "mac", "缓存", ...).
[[nodiscard]] std::optional<std::string> extractQuery(std::string_view text);

// At most `limit` applications that the query or one of its aliases names, best first: exact
// names score above names that contain it, then bundle file names, then identifiers; equal
// scores put the larger application first and then keep the given order. A blank query finds
// nothing.
[[nodiscard]] std::vector<InstalledApp> findMatches(std::string_view query,
                                                    const std::vector<InstalledApp>& apps,
                                                    std::size_t limit);

// The query followed by every alias its entries share with it, each lower-case form once.
[[nodiscard]] std::vector<std::string> matchTokens(std::string_view query);

}  // namespace corvane::AppQueryMatcher
