/*
 * Computes one user's folders from a home path, finds where a folder named relative to home is
 * really kept, judges folders named from outside, and reads the assignments of user-dirs.dirs.
 * Paths are standardised before they are compared, so two spellings of one folder count as equal.
 * Parsing and judging are separate steps: parseUserDirs returns whatever the text names, and
 * isAcceptable has to be asked about each value.
 */
#include <optional>
#include <utility>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/SecretFolders.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane {
namespace {

// The value of one assignment: a double-quoted text with shell escapes, as xdg-user-dirs writes
// it, or a bare word. Nothing when the quotes do not close.
std::optional<std::string> unquoted(std::string_view value) {
  if (!value.starts_with('"')) {
    return std::string(value);
  }
  std::string text;
  for (std::size_t index = 1; index < value.size(); ++index) {
    const char character = value[index];
    if (character == '"') {
      // The closing quote must be the last character: `"a"` gives `a`, but `"a"b` gives nothing
      // instead of a shortened value.
      return index + 1 == value.size() ? std::optional<std::string>(text) : std::nullopt;
    }
    // The backslash is dropped and the next character taken as it is, so `\"` adds a quote without
    // closing the text.
    if (character == '\\' && index + 1 < value.size()) {
      ++index;
    }
    text += value[index];
  }
  return std::nullopt;
}

}  // namespace

UserFolders UserFolders::defaultsFor(std::string_view home) {
  const std::string base = Path::standardize(home);
  const auto below = [&base](std::string_view relative) {
    return Path::appendingComponent(base, relative);
  };
  return UserFolders{
      .home = base,
      .data = below(".local/share"),
      .config = below(".config"),
      .cache = below(".cache"),
      .downloads = below("Downloads"),
      .desktop = below("Desktop"),
      .documents = below("Documents"),
      .pictures = below("Pictures"),
      .music = below("Music"),
      .videos = below("Videos"),
  };
}

std::optional<std::string> UserFolders::counterpartOf(std::string_view folder) const {
  if (folder.starts_with('/')) {
    folder.remove_prefix(1);
  }
  const std::pair<std::string_view, const std::string*> kinds[] = {
      {"Downloads", &downloads}, {"Desktop", &desktop}, {"Documents", &documents},
      {"Pictures", &pictures},   {"Music", &music},     {"Movies", &videos},
      {".cache", &cache},        {".config", &config},  {".local/share", &data}};
  // The comparison is with the folder called `name` below home, not with the default: videos at
  // home/Videos is still reported for "Movies", because home/Movies is another path.
  for (const auto& [name, counterpart] : kinds) {
    if (name == folder && Path::standardize(*counterpart) !=
                              Path::appendingComponent(Path::standardize(home), name)) {
      return Path::standardize(*counterpart);
    }
  }
  return std::nullopt;
}

bool UserFolders::isAcceptable(std::string_view folder, std::string_view home,
                               std::string_view dataFolder) {
  if (!folder.starts_with('/')) {
    return false;
  }
  const std::string candidate = Path::standardize(folder);
  const std::string owner = Path::standardize(home);
  // The order of arguments matters: this asks whether the home lies at or under the candidate. For
  // home /home/u it refuses /home/u and /home, but not /home/u/Music.
  return candidate != "/" && !Path::isEqualOrUnder(owner, candidate) &&
         !SecretFolders::contains(candidate, owner, dataFolder);
}

std::map<std::string, std::string> UserFolders::parseUserDirs(std::string_view text,
                                                              std::string_view home) {
  std::map<std::string, std::string> values;
  for (const std::string& rawLine : Text::nonEmptyPieces(text, "\n")) {
    const std::string line = Text::trimmingWhitespace(rawLine);
    const std::size_t equals = line.find('=');
    // An equals sign at position 0 leaves no variable name to store under.
    if (line.starts_with('#') || equals == std::string::npos || equals == 0) {
      continue;
    }
    std::optional<std::string> value = unquoted(std::string_view(line).substr(equals + 1));
    if (!value) {
      continue;
    }
    if (*value == "$HOME" || value->starts_with("$HOME/")) {
      // Skipping the 5 characters of "$HOME" keeps the slash: "$HOME/Music" becomes
      // "/home/u/Music" for home "/home/u". A name that merely begins alike, such as "$HOMES/x",
      // fails both tests above and is left out as not absolute.
      value = std::string(home) + value->substr(5);
    } else if (!value->starts_with('/')) {
      continue;
    }
    values.insert_or_assign(line.substr(0, equals), std::move(*value));
  }
  return values;
}

}  // namespace corvane
