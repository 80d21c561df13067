// The text keys through which every ownership rule compares an application's name or identifier
// with a folder name, a container identifier or a name the user typed, so that a name written
// with spaces, hyphens, underscores or dots, in any case, is seen alike everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace corvane {

// The matching key: the text lower-cased (full Unicode, no locale), with every " ", "-", "_" and
// "." removed. Other white space and punctuation stay.
[[nodiscard]] std::string cvNormalizedForMatching(std::string_view text);

// The text without a trailing version number: white space, digits and dot-separated digit groups
// at the very end ("Foo 2.0.1  " gives "Foo"), then trimmed of spaces and tabs at both ends. A
// number not set off by white space ("Foo15", "Foo v2") or followed by anything but white space
// stays.
[[nodiscard]] std::string cvStrippingTrailingVersion(std::string_view text);

// For a helper-like identifier of at least four dot-separated parts (empty parts count) whose
// last part is one of the helper words (helper, agent, daemon, service, xpc, launcher, updater,
// installer, uninstaller, login, extension, plugin; any case): the identifier without that part.
// Nothing otherwise.
[[nodiscard]] std::optional<std::string> cvBaseBundleIdentifier(std::string_view identifier);

namespace MatchingSegments {

// The 24 lower-case words too common in application names to identify one application.
[[nodiscard]] const std::unordered_set<std::string>& stopwords();

}  // namespace MatchingSegments

}  // namespace corvane
