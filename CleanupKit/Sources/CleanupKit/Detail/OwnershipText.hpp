// Small text helpers shared by the ownership rules.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane::Detail {

// A name key shorter than this never identifies an application.
inline constexpr std::size_t minimumKeyCharacters = 5;

// File suffixes after which a Library entry still names its owner, in the order they are tried.
inline constexpr std::array<std::string_view, 3> propertyListSuffixes = {".plist", ".savedstate",
                                                                         ".savedState"};

// The parts of `text` between `separator`s, empty parts dropped.
[[nodiscard]] inline std::vector<std::string_view> splitDroppingEmpty(std::string_view text,
                                                                      char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (end > start) {
      parts.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

[[nodiscard]] constexpr char asciiLowercased(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// `text` begins with the ASCII `prefix` in any letter case, compared without a lower-cased copy.
[[nodiscard]] inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t index = 0; index < prefix.size(); ++index) {
    if (asciiLowercased(text[index]) != asciiLowercased(prefix[index])) {
      return false;
    }
  }
  return true;
}

// `text` ends with the ASCII `suffix` in any letter case. For the file suffixes the rules use,
// this is the same as comparing the lower-cased text: no other character lower-cases into them.
[[nodiscard]] inline bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         startsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace corvane::Detail
