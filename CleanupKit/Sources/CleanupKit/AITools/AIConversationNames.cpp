/*
 * Recognises session files by name alone and extracts the UUID that groups them. The store walks
 * call these checks on single path components, and a name that fits no pattern gives nothing or
 * false. The disk is not touched.
 */
#include <algorithm>

#include <CleanupKit/AITools/Detail/AIConversationNames.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::AIConversationInventory::Detail {
namespace {

constexpr std::size_t uuidLength = 36;
constexpr std::size_t safeTokenLimit = 128;
constexpr std::string_view rolloutPrefix = "rollout-";
// "rollout-" and a UUID, the hyphen of the prefix serving as the separator.
constexpr std::size_t shortestRolloutStem = 44;

bool isASCIIDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

bool isASCIILetter(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

}  // namespace

bool uuid(std::string_view text) {
  return text.size() == uuidLength && UUID::fromString(text).has_value();
}

bool digits(std::string_view text, std::size_t count) {
  return text.size() == count && std::all_of(text.begin(), text.end(), isASCIIDigit);
}

// Neither a dot nor a slash passes, so an accepted token cannot be a hidden name, a parent
// reference or a longer path.
bool safeToken(std::string_view text) {
  return !text.empty() && text.size() <= safeTokenLimit &&
         std::all_of(text.begin(), text.end(), [](char byte) {
           return isASCIILetter(byte) || isASCIIDigit(byte) || byte == '_' || byte == '-';
         });
}

std::optional<std::string> transcriptID(std::string_view name,
                                        std::initializer_list<std::string_view> extensions) {
  for (const std::string_view extension : extensions) {
    // The size test comes first so the index of the dot cannot wrap below zero: the bare name
    // "jsonl" stops here, and ".jsonl" fails later because nothing is left for the UUID.
    if (name.size() > extension.size() && name.ends_with(extension) &&
        name[name.size() - extension.size() - 1] == '.') {
      const std::string_view rest = name.substr(0, name.size() - extension.size() - 1);
      if (uuid(rest)) {
        return std::string(rest);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> rolloutID(std::string_view name) {
  std::string_view stem;
  if (name.ends_with(".jsonl.zst")) {
    stem = name.substr(0, name.size() - 10);
  } else if (name.ends_with(".jsonl")) {
    stem = name.substr(0, name.size() - 6);
  } else {
    return std::nullopt;
  }
  // Counted in characters as shown: a mark combining with a hyphen makes it another character.
  if (Text::characterPrefix(stem, rolloutPrefix.size()) != rolloutPrefix ||
      Text::characterCount(stem) < shortestRolloutStem) {
    return std::nullopt;
  }
  // One character more than the UUID is taken to see its separator: with U for a UUID,
  // "rollout-x-U" gives "-U" and passes, while "rollout-xU" gives "xU" and fails.
  const std::string tail = Text::characterSuffix(stem, uuidLength + 1);
  const std::string id = Text::characterSuffix(stem, uuidLength);
  if (Text::characterPrefix(tail, 1) != "-" || !uuid(id)) {
    return std::nullopt;
  }
  return id;
}

}  // namespace corvane::AIConversationInventory::Detail
