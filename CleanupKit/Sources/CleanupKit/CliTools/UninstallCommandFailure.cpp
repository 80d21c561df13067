/*
 * Sorts the error text and exit status of a failed command into a fixed code. The text is cut,
 * trimmed and lower-cased once, then run through rules whose order matters, as the first match
 * returns. Short errno names are searched as whole words and longer phrases as substrings, so both
 * must be written in lower case.
 */
#include <algorithm>
#include <initializer_list>

#include <CleanupKit/CliTools/UninstallCommandFailure.hpp>
#include <PlatformKit/RegularExpression.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::UninstallCommandFailure {
namespace {

using Phrases = std::initializer_list<std::string_view>;

// A whole-word search: the token neither preceded nor followed by a letter, digit or "_".
bool token(const std::string& text, std::string_view word) {
  // `word` enters the pattern unescaped, so it must hold plain letters or digits. "error: eperm,
  // unlink" contains the token "eperm", "xeperm" does not. A pattern that fails to compile counts
  // as no match.
  const Result<RegularExpression> expression =
      RegularExpression::make("(^|[^a-z0-9_])" + std::string(word) + "($|[^a-z0-9_])");
  return expression && expression->containsMatch(text);
}

bool contains(const std::string& text, Phrases phrases) {
  return std::any_of(phrases.begin(), phrases.end(), [&](std::string_view phrase) {
    return text.find(phrase) != std::string::npos;
  });
}

bool anyToken(const std::string& text, Phrases words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return token(text, word); });
}

}  // namespace

std::string code(std::string_view stderrText, std::int32_t exitCode) {
  const std::string t = Text::lowercased(
      Text::trimmingWhitespaceAndNewlines(Text::characterPrefix(stderrText, examinedCharacters)));
  for (const std::string_view marker : {"timeout", "cancelled", "output_limit"}) {
    // The whole text must equal the marker: "timeout" passes through, "connection timeout" goes on
    // to the rules below.
    if (t == marker) {
      return t;
    }
  }
  if (t == "launch_failed") {
    return "command_launch_failed";
  }
  if (anyToken(t, {"erofs"}) || contains(t, {"read-only file system", "read only file system"})) {
    return "command_read_only";
  }
  if (anyToken(t, {"enospc", "edquot"}) ||
      contains(t, {"no space left on device", "disk quota exceeded"})) {
    return "command_disk_full";
  }
  if (anyToken(t, {"ebusy", "etxtbsy"}) ||
      contains(t, {"resource busy", "text file busy", "file is locked"})) {
    return "command_locked";
  }
  // Stands before the permission rule, so "permission denied: must be run as root" asks for
  // authorization.
  if (contains(t, {"a terminal is required", "no tty present", "a password is required",
                   "must be run as root", "must be root", "requires root privileges",
                   "requires administrator privileges"})) {
    return "command_authorization_required";
  }
  if (anyToken(t, {"eacces"}) || contains(t, {"permission denied"})) {
    return "command_permission_denied";
  }
  if (anyToken(t, {"eperm"}) || contains(t, {"operation not permitted"})) {
    return "command_operation_not_permitted";
  }
  // Needs a refusal and a dependency reason together; "cannot uninstall" alone falls through.
  if (contains(t, {"refusing to uninstall", "cannot uninstall", "can't uninstall"}) &&
      contains(t, {"required by", "depends on", "dependency", "dependencies"})) {
    return "command_dependencies_blocked";
  }
  // "env: node: no such file or directory" means a missing interpreter, while the same message
  // without "env:" may concern any file.
  if (exitCode == 127 || contains(t, {"command not found"}) ||
      (contains(t, {"env:"}) && contains(t, {"no such file or directory"}))) {
    return "command_not_found";
  }
  if (exitCode == 126) {
    return "command_not_executable";
  }
  return "command_failed";
}

}  // namespace corvane::UninstallCommandFailure
