// Whether a launch agent belongs to a tool, judged by the texts of both, and whether an agent that
// no tool claims becomes a tool of its own.
#include <algorithm>
#include <vector>

#include <CleanupKit/CliTools/CliLaunchAgents.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

// The character just before `position` (when `before`) or starting at it is a letter or digit.
// Bytes that do not decode count as letters, so that they never make a word boundary.
bool isAlphanumericAround(std::string_view text, std::size_t position, bool before) {
  std::size_t begin = position;
  std::size_t end = position;
  if (before) {
    // Needs a position above 0, which the caller checks. Stepping back over UTF-8 continuation
    // bytes finds the start of the character: for "é" (C3 A9) it goes from A9 to C3.
    begin = position - 1;
    while (begin > 0 && position - begin < 4 &&
           (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
  } else {
    const auto lead = static_cast<unsigned char>(text[position]);
    // The lead byte tells the character's length, such as 2 for C3. Capping the end at the text's
    // size keeps a cut-off character from being read past the end.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    end = std::min(text.size(), position + length);
  }
  const std::optional<std::u32string> scalars = Text::scalars(text.substr(begin, end - begin));
  return !scalars || scalars->size() != 1 || Text::isAlphanumeric(scalars->front());
}

// A rejected hit does not end the search: in "mycodex codex" the hit at 2 follows a letter, but
// the one at 8 stands alone and matches.
bool containsWord(std::string_view text, std::string_view word) {
  for (std::size_t position = text.find(word); position != std::string_view::npos;
       position = text.find(word, position + 1)) {
    const std::size_t after = position + word.size();
    if ((position == 0 || !isAlphanumericAround(text, position, true)) &&
        (after == text.size() || !isAlphanumericAround(text, after, false))) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> result;
  std::string word;
  for (const char character : text) {
    if (std::string_view(" /-_.@").find(character) != std::string_view::npos) {
      if (!word.empty()) {
        result.push_back(std::move(word));
      }
      // A moved-from string has unspecified content, so it is emptied before reuse.
      word.clear();
    } else {
      word += character;
    }
  }
  if (!word.empty()) {
    result.push_back(std::move(word));
  }
  return result;
}

std::string withoutHome(std::string_view path, std::string_view home) {
  // `home` must be standardized, so that the cut leaves the slash in place: "/home/u/bin/x" under
  // "/home/u" becomes "~/bin/x". With "/" as home, the cut would take the path's own leading
  // slash.
  if (!home.empty() && home != "/" && Path::isEqualOrUnder(path, home)) {
    return "~" + std::string(path.substr(home.size()));
  }
  return std::string(path);
}

}  // namespace

std::string agentText(std::string_view label, const std::optional<std::string>& program,
                      std::string_view filePath, std::string_view home) {
  const std::string standardizedHome = Path::standardize(home);
  return Text::lowercased(std::string(label) + " " +
                          (program ? withoutHome(*program, standardizedHome) : std::string()) +
                          " " + withoutHome(filePath, standardizedHome));
}

bool matchesAgent(std::string_view hay, std::string_view toolHay, std::string_view packageId) {
  const std::string id = Text::lowercased(packageId);
  const std::string text = Text::lowercased(hay);
  // An empty word would match wherever no letter or digit is adjacent, so an empty id must not
  // reach the search.
  if (!id.empty() && containsWord(text, id)) {
    return true;
  }
  // On the tool's side only the package id is searched for a token, not its display name or
  // commands.
  for (const std::string_view token : agentProductTokens) {
    if (id.find(token) != std::string::npos && text.find(token) != std::string::npos) {
      return true;
    }
  }
  const std::size_t slash = id.rfind('/');
  const std::string lastPiece = slash == std::string::npos ? id : id.substr(slash + 1);
  if (Text::characterCount(lastPiece) >= 8 && text.find(lastPiece) != std::string::npos) {
    return true;
  }
  // Words are compared as substrings, and the length limit keeps short common ones out:
  // "@anthropic-ai/claude-code" splits into "anthropic", "ai", "claude" and "code", of which only
  // "anthropic" is long enough.
  return std::ranges::any_of(words(Text::lowercased(toolHay)), [&](const std::string& word) {
    return Text::characterCount(word) >= 8 && text.find(word) != std::string::npos;
  });
}

bool shouldSurfaceOrphanAgent(std::string_view label, const std::optional<std::string>&) {
  const std::string lowered = Text::lowercased(label);
  const auto mentions = [&](std::string_view part) {
    return lowered.find(part) != std::string::npos;
  };
  // Refusals come before acceptances: "homebrew.mxcl.ollama" is turned down here although it
  // mentions "ollama".
  if (lowered.starts_with("com.apple.") || lowered.starts_with("homebrew.mxcl.")) {
    return false;
  }
  if (mentions("google.keystone") || mentions("googleupdater") || mentions("adobe") ||
      mentions("steam")) {
    return false;
  }
  if (mentions("openclaw") || mentions("hermes") || mentions("codex") || mentions("claude") ||
      mentions("gateway")) {
    return true;
  }
  return mentions("ollama");
}

}  // namespace corvane::CliToolInventory
