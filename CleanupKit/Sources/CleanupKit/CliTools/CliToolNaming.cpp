/*
 * Turns package, formula, file and agent names into display names and yes-or-no verdicts by
 * matching them against fixed tables. It runs no command and keeps no state between calls. The
 * display name and Homebrew checks lower-case their input before the lookup, so their table
 * entries must be in lower case, while file suffixes and agent labels are compared exactly as
 * written.
 */
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

// Compared with whole words, so "app" is dropped from "my-app" but "apple" is kept.
constexpr std::array<std::string_view, 10> noiseWords = {"ai", "app",  "bin", "core", "js",
                                                         "ts", "node", "npm", "pkg",  "package"};

// Plain capitalising would give "Cli" and "Mcp", hence the fixed spellings.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> suffixWords = {{
    {"cli", "CLI"},
    {"code", "Code"},
    {"mcp", "MCP"},
    {"server", "Server"},
    {"gateway", "Gateway"},
}};

constexpr std::string_view protectedPackageId = "corvane";
// The product's name, and its identifier, which a renamed copy of the product still carries.
constexpr std::array<std::string_view, 2> protectedNameHints = {"corvane",
                                                                PlatformContext::bundleIdentifier};

// Matched at the start of the name, so versioned and related formulae are caught too: "openssl@3"
// through "openssl", "glib-networking" through "glib".
constexpr std::array<std::string_view, 14> brewNoisePrefixes = {
    "lib",  "python@", "node@", "openssl", "ca-certificates", "icu4c", "readline", "sqlite", "xz",
    "zlib", "gettext", "pcre",  "glib",    "gnutls"};

// Matched as whole names: "git" is filtered, "git-lfs" is not. A versioned name needs an entry of
// its own, as "postgresql@15" has.
constexpr std::array<std::string_view, 37> brewNoiseNames = {
    "pkgconf", "pkg-config", "m4",     "autoconf", "automake",   "cmake",         "ninja",
    "git",     "curl",       "wget",   "bash",     "zsh",        "coreutils",     "findutils",
    "gawk",    "gnu-sed",    "grep",   "make",     "gcc",        "llvm",          "ruby",
    "perl",    "pipx",       "redis",  "mysql",    "mysql@8.4",  "postgresql@15", "postgresql",
    "sqlite",  "brotli",     "c-ares", "libuv",    "libnghttp2", "libnghttp3",    "simdjson",
    "simdutf", "uvwasi"};

constexpr std::array<std::string_view, 7> brewInterestingNames = {
    "gh", "fd", "jq", "aider", "ffmpeg", "ripgrep", "ollama"};

constexpr std::array<std::string_view, 15> brewInterestingTokens = {
    "claude", "codex", "gemini", "whisper", "yt-dlp",   "ytdlp",        "imagemagick", "openclaw",
    "hermes", "kimi",  "openai", "llm",     "opencode", "cursor-agent", "copilot"};

constexpr std::array<std::string_view, 5> architectureSuffixes = {
    "-aarch64-apple-darwin", "-arm64-apple-darwin", "-x86_64-apple-darwin",
    "-x86_64-unknown-linux-gnu", "-aarch64-unknown-linux-gnu"};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& table) {
  return std::find(table.begin(), table.end(), text) != table.end();
}

// Lower case, with the first character upper-cased in words of more than two characters.
std::string capitalized(std::string_view word) {
  const std::string lowered = Text::lowercased(word);
  if (Text::characterCount(lowered) <= 2) {
    return lowered;
  }
  const auto lead = static_cast<unsigned char>(lowered.front());
  // The lead byte of a UTF-8 sequence tells its length: below 0x80 one byte, below 0xE0 two, below
  // 0xF0 three, otherwise four. A leading "é" (0xC3 0xA9) is thus upper-cased whole instead of
  // being cut in half. The minimum on the next line keeps a truncated sequence inside the string.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const std::size_t first = std::min(length, lowered.size());
  return Text::uppercased(std::string_view(lowered).substr(0, first)) + lowered.substr(first);
}

// Joins the first `count` words with single spaces; `count` must not exceed the number of words.
// friendlyName passes one less than the size to leave out a last word that it spells itself.
std::string joined(const std::vector<std::string>& words, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) {
      text += ' ';
    }
    text += words[index];
  }
  return text;
}

}  // namespace

// Traced for "@google/gemini-cli": the last piece is "gemini-cli", its words are "gemini" and
// "cli", neither is noise, and the known last word turns "Gemini Cli" into "Gemini CLI".
std::string friendlyName(std::string_view name) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(name);
  const std::vector<std::string> pieces = Text::nonEmptyPieces(trimmed, "/");
  // A view into `pieces` or `trimmed`, both of which must outlive it. There are no pieces when the
  // text is empty or consists of slashes only.
  std::string_view last = pieces.empty() ? std::string_view(trimmed) : pieces.back();
  if (last.starts_with('@')) {
    last.remove_prefix(1);
  }
  std::vector<std::string> words = Text::nonEmptyPieces(last, "-_.");
  if (words.empty()) {
    return std::string(name);
  }
  std::vector<std::string> meaningful;
  for (const std::string& word : words) {
    if (!isOneOf(Text::lowercased(word), noiseWords)) {
      meaningful.push_back(word);
    }
  }
  // When every word is noise the full list stays: "node-app" becomes "Node App" rather than an
  // empty name.
  if (!meaningful.empty()) {
    words = std::move(meaningful);
  }
  std::vector<std::string> capitalisedWords;
  capitalisedWords.reserve(words.size());
  for (const std::string& word : words) {
    capitalisedWords.push_back(capitalized(word));
  }
  // The special spelling needs a word in front of it. "node-cli" has only "cli" left after the
  // noise filter and therefore comes out as "Cli".
  if (words.size() >= 2) {
    const std::string lastWord = Text::lowercased(words.back());
    for (const auto& [suffix, display] : suffixWords) {
      if (lastWord == suffix) {
        return joined(capitalisedWords, capitalisedWords.size() - 1) + " " + std::string(display);
      }
    }
  }
  return joined(capitalisedWords, capitalisedWords.size());
}

bool isProtected(std::string_view packageId, std::string_view displayName) {
  const std::string id = Text::lowercased(packageId);
  const std::string name = Text::lowercased(displayName);
  if (id == protectedPackageId) {
    return true;
  }
  // A substring is enough, so a name such as "corvane-helper" is protected as well.
  return std::ranges::any_of(protectedNameHints, [&](std::string_view hint) {
    return contains(id, hint) || contains(name, hint);
  });
}

bool isNoisyBrewFormula(std::string_view formula) {
  const std::string name = Text::lowercased(formula);
  return std::ranges::any_of(brewNoisePrefixes,
                             [&](std::string_view prefix) { return name.starts_with(prefix); }) ||
         isOneOf(name, brewNoiseNames);
}

bool isInterestingBrewFormula(std::string_view formula) {
  const std::string name = Text::lowercased(formula);
  // These prefixes are ruled out before the tables because the token match below is loose:
  // "libwhisper" would otherwise pass through "whisper".
  if (name.starts_with("lib") || name.starts_with("python@") || name.starts_with("node@")) {
    return false;
  }
  if (isOneOf(name, brewInterestingNames)) {
    return true;
  }
  return std::ranges::any_of(brewInterestingTokens, [&](std::string_view token) {
    const std::string word(token);
    // A token must equal the name or touch a "-" or a leading "@" boundary, as in "whisper-cpp".
    // Tokens of five or more characters may also sit inside a word, so "whisperkit" matches, while
    // the three-letter "llm" does not match "fullmoon".
    return name == word || name.starts_with(word + "-") || name.starts_with(word + "@") ||
           contains(name, "-" + word) || contains(name, word + "-") ||
           (word.size() >= 5 && contains(name, word));
  });
}

std::string standaloneCommandName(std::string_view fileName) {
  for (const std::string_view suffix : architectureSuffixes) {
    // The strict size comparison keeps a name that is nothing but a suffix from becoming empty.
    // "tool-arm64-apple-darwin" has 23 characters and its suffix 19, which leaves the 4 of "tool".
    if (fileName.size() > suffix.size() && fileName.ends_with(suffix)) {
      return std::string(fileName.substr(0, fileName.size() - suffix.size()));
    }
  }
  return std::string(fileName);
}

std::string shortAgentName(std::string_view label) {
  // The prefixes are tested before the "codex" substring, so "ai.openclaw.codex" is named after
  // OpenClaw.
  if (label.starts_with("ai.openclaw")) {
    return "OpenClaw Gateway";
  }
  if (label.starts_with("ai.hermes")) {
    return "Hermes Gateway";
  }
  if (contains(label, "codex")) {
    return "Codex helper";
  }
  return std::string(label);
}

}  // namespace corvane::CliToolInventory
