/*
 * Turns names and identifiers into keys that can be compared as plain strings. The functions keep
 * no state beyond two constants built on first use, the version expression and the stopword set,
 * and each result is a new string or nothing.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <CleanupKit/Apps/MatchingString.hpp>
#include <PlatformKit/RegularExpression.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Kept in lower case, because the last part of an identifier is lower-cased before it is looked up
// here.
constexpr std::array<std::string_view, 12> helperWords = {
    "helper",  "agent",     "daemon",      "service", "xpc",       "launcher",
    "updater", "installer", "uninstaller", "login",   "extension", "plugin"};

const RegularExpression& trailingVersion() {
  // A function-local static, so the expression is compiled once, on the first call, and then
  // shared.
  static const RegularExpression expression =
      RegularExpression::make(R"(\s+\d+(\.\d+)*\s*$)").value();
  return expression;
}

// Cuts at each separator and keeps empty parts, so "a..b" gives "a", "" and "b", and an empty text
// gives one empty part. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string cvNormalizedForMatching(std::string_view text) {
  std::string key = Text::lowercased(text);
  // Removing single bytes cannot damage UTF-8 text: these four ASCII values never occur inside a
  // multi-byte character.
  std::erase_if(key,
                [](char byte) { return byte == ' ' || byte == '-' || byte == '_' || byte == '.'; });
  return key;
}

std::string cvStrippingTrailingVersion(std::string_view text) {
  return Text::trimmingWhitespace(trailingVersion().replacingMatches(text, ""));
}

std::optional<std::string> cvBaseBundleIdentifier(std::string_view identifier) {
  const std::vector<std::string_view> parts = splitKeepingEmpty(identifier, '.');
  // With three parts, as in "com.acme.helper", dropping the last would leave just "com.acme",
  // which names a vendor rather than one application.
  if (parts.size() < 4) {
    return std::nullopt;
  }
  const std::string last = Text::lowercased(parts.back());
  if (std::find(helperWords.begin(), helperWords.end(), last) == helperWords.end()) {
    return std::nullopt;
  }
  // Cuts from the original text, so its case survives. "com.acme.Notes.Helper" has 21 characters:
  // less 6 for "Helper" and 1 for the dot, the first 14 remain, "com.acme.Notes".
  return std::string(identifier.substr(0, identifier.size() - parts.back().size() - 1));
}

namespace MatchingSegments {

const std::unordered_set<std::string>& stopwords() {
  static const std::unordered_set<std::string> words = {
      "password", "passwords", "craft", "app",    "apps",    "soft",  "software", "data",
      "manager",  "helper",    "agent", "client", "desktop", "mac",   "macos",    "osx",
      "pro",      "lite",      "free",  "tool",   "tools",   "utils", "system",   "service"};
  return words;
}

}  // namespace MatchingSegments

}  // namespace corvane
