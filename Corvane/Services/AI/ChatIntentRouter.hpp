// Sends each chat line to the health, cleanup or software module or to free chat, from the line's
// text alone: four fixed keyword lists, mixed Chinese and English, tested in a fixed order, and
// one length rule that keeps long lines away from the short, vague health phrases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class ChatModuleIntent { diagnostic, cleanup, software, freeChat };

namespace ChatIntentRouter {

// A line longer than this (in user-perceived characters) skips the short health phrases.
inline constexpr std::size_t shortLineLimit = 24;

// Cleanup before software before health; a blank line is free chat.
[[nodiscard]] ChatModuleIntent resolve(std::string_view text);

struct ExamplePhrase {
  std::string label;
  std::string text;
  bool operator==(const ExamplePhrase&) const = default;
};
// The four example chips in the interface language of the moment.
[[nodiscard]] std::vector<ExamplePhrase> examplePhrases();

}  // namespace ChatIntentRouter
}  // namespace corvane
