// The single authority on whether a path may be scanned, moved to the Trash or removed, and the
// two forms in which the engines compare paths: the lexical form, which only tidies the text, and
// the resolved form, which also follows symbolic links, even for paths that do not exist yet.
// Nothing is cached: every call asks the file system, so checks at execution time see its
// current state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::PathGate {

// The lexical form: absolute, standardised, links untouched.
[[nodiscard]] std::string standardizeOnly(std::string_view path);

// The resolved form: the lexical form with every symbolic link resolved. For a path that does not
// exist, links are resolved one component at a time along the part that does, and the rest is
// appended as written.
[[nodiscard]] std::string normalize(std::string_view path);

// Case-insensitive: `path` (taken as given, not standardised) equals one of the standardised
// `prefixes` or lies under it ("/a/bc" is not under "/a/b").
[[nodiscard]] bool isUnderComponentPrefixes(std::string_view path,
                                            const std::vector<std::string>& prefixes);

// The path lies inside the user's Trash folder T of `home` (absent: the context's home), both
// sides resolved and compared in exact case. T itself, its parent and the Trash's info folder are
// not inside: only the entries below T are items in the Trash.
[[nodiscard]] bool isUnderUserTrash(std::string_view path,
                                    const std::optional<std::string>& home = std::nullopt,
                                    const PlatformContext& context = PlatformContext::shared());

}  // namespace corvane::PathGate
